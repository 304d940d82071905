#pragma once
// The actions chosen on a notification: "reply" sends the typed text to the conversation and
// "read" marks it read, each as one chat action sent straight to the chat server by a short-lived
// HTTP client of its own (8 s to connect, 12 s to receive), so they work without the rest of the
// application running. The bearer token is the session's, else the one in the keychain. After the
// server accepted the action the conversation's notification is removed; a refusal or a failure
// writes one console line and leaves it.
#include "app_export.h"
#include "desktop/notification_service.h"

#include <QCoro/QCoroTask>

namespace quilta {

struct QUILTA_APP_EXPORT NotificationActionTimeouts {
    static constexpr int kConnectMs = 8000;
    static constexpr int kReceiveMs = 12000;
};

// Handles "reply" and "read"; any other action is ignored. Never fails.
QUILTA_APP_EXPORT QCoro::Task<void> handleNotificationAction(NotificationResponse response);
// The same, started and left to run (the entry point of the notification service).
QUILTA_APP_EXPORT void notificationActionBackground(NotificationResponse response);
// "notif-" followed by the current time in microseconds since the epoch.
QUILTA_APP_EXPORT QString notificationClientMessageId();

}  // namespace quilta
