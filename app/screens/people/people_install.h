#pragma once
// Installs the person page as the builder of the route kind "user" (PageArgs.id: the user id,
// onOpenConversation: what "Message" leads to).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installPeoplePages();

}  // namespace quilta
