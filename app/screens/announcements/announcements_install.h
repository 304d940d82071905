#pragma once
// Installs the announcements page into the shell: the page builder of the route kind
// "announcements" (PageArgs.label: the menu entry's label).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installAnnouncementsPage();

}  // namespace quilta
