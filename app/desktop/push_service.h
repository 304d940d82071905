#pragma once
// Open requests from outside the home shell: a click on a desktop notification, or the root view
// after a sign-in that followed a session expiry, asks for a conversation to be opened. The home
// shell takes the request when it is on screen and sets it back to none, so a request made while
// the shell is being rebuilt waits for the new one. The push operations of the phone builds (token
// registration, background messages) have no work on the desktop.
#include "app_export.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT PushService : public QObject {
    Q_OBJECT
public:
    static PushService& I();
    static void resetForTest();

    // {"conversation_id": id}; the phone builds also carry calls, stories and addresses.
    Observable<std::optional<QJsonObject>>& openRequest() { return openRequest_; }
    // Asks the home shell to open a conversation (ids below 1 are ignored).
    void requestConversation(qint64 conversationId);

    // The sign-out step: no push token is registered on the desktop.
    static QCoro::Task<void> signOut();
    // Push messages that arrive while no window runs: none on the desktop.
    static void onBackgroundMessage(const QJsonObject& message);

private:
    PushService() = default;
    Observable<std::optional<QJsonObject>> openRequest_;
};

}  // namespace quilta
