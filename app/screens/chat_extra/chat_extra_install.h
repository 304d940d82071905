#pragma once
// Installs the information page ("chat_info"), the group editor ("group_settings",
// "create_group") and the contact picker ("contact_picker") as their routes' builders
// (PageArgs.id: the conversation id; onOpenConversation: what opening a conversation does).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installChatExtraPages();

}  // namespace quilta
