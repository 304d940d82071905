#pragma once
// Removing the desktop notification of one conversation. The engine calls this when a conversation
// is opened, when another of the user's own clients read it, and when the server deleted it. The
// desktop notifier installs the remover when it starts; until then (and on builds without desktop
// notifications) the call does nothing.
#include "app_export.h"

#include <QtCore/QtGlobal>

#include <functional>

namespace quilta {

QUILTA_APP_EXPORT void cancelConversationNotification(qint64 conversationId);

// Installs the remover (an empty function uninstalls it).
QUILTA_APP_EXPORT void setConversationNotificationCanceller(std::function<void(qint64 conversationId)> cancel);

}  // namespace quilta
