#pragma once
// LiveShareNotifier: while this device sends a live location, a lasting desktop notification says
// so, as the send-location sheet promises: the conversation, until when, and a Stop action. One
// notification per running share, kept up to date as shares start, move and end, and removed when
// the share ends (here, on another device or by expiry). A click opens the conversation.
#include "app_export.h"
#include "core/location/location_records.h"
#include "desktop/notification_service.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT LiveShareNotifier : public QObject {
    Q_OBJECT
public:
    static LiveShareNotifier& I();
    static void resetForTest();

    // Follows the live shares and shows their notifications through `service` (not owned; a
    // service that goes detaches itself); `conversationName` names a conversation (may be empty).
    void init(NotificationService* service, std::function<QString(qint64 conversationId)> conversationName = {});
    // Shows, updates and removes the notifications for the shares running now.
    void sync();

    // The key of a share's notification (apart from the conversations' keys).
    static qint64 keyFor(qint64 shareId) { return -shareId; }
    // The notification of a running share.
    static LocalNotification notificationFor(const LiveShare& share, const QString& conversationName);
    // The shares with a notification shown now.
    QList<qint64> shown() const { return shown_.keys(); }

private:
    void onAction(const NotificationResponse& response);

    QPointer<NotificationService> service_;
    std::function<QString(qint64)> conversationName_;
    QHash<qint64, LocalNotification> shown_;
    QTimer tick_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace quilta
