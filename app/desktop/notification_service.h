#pragma once
// The small layer between the desktop notifier and the system's notification service. The
// notifier hands it what to show, one notification per conversation (a newer one takes the place
// of the older), and asks it to remove a conversation's notification; the service reports clicks
// and the actions the user chose. The Linux implementation talks to the freedesktop notification
// server over D-Bus (freedesktop_notifications.h); tests run it against a stand-in server on a
// private bus.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPair>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace quilta {

struct QUILTA_APP_EXPORT LocalNotification {
    qint64 conversationId = 0;  // one notification per conversation (the key; other kinds use negative keys)
    QString title;
    QString body;     // plain text
    QString payload;  // {"conversation_id": id} as JSON text
    // Actions of their own (id, label) in place of a message's "Open", "Mark as read" and
    // "Reply"; such a notification is a quiet, lasting status (no sound, never expires)
    // unless it names a category of its own.
    QList<QPair<QString, QString>> actions;
    // The kind of event, by the freedesktop categories ("email.arrived"); empty: a chat message
    // ("im.received", with the message's actions). A notification of its own category offers
    // "Open" and its own actions only.
    QString category;
    bool operator==(const LocalNotification&) const = default;
};

// An action the user chose on a notification: "reply" (with the typed text), "read", or one of
// the notification's own actions.
struct QUILTA_APP_EXPORT NotificationResponse {
    QString actionId;
    QString payload;  // the notification's payload
    QString input;    // the typed text of a reply
    bool operator==(const NotificationResponse&) const = default;
};

class QUILTA_APP_EXPORT NotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationService() override = default;

    // Shows `n` in place of the conversation's earlier notification, if any.
    virtual void show(const LocalNotification& n) = 0;
    // Removes the conversation's notification; nothing when it has none.
    virtual void close(qint64 conversationId) = 0;

signals:
    // A click on a notification (its payload).
    void clicked(const QString& payload);
    void actionChosen(const quilta::NotificationResponse& response);
};

}  // namespace quilta

Q_DECLARE_METATYPE(quilta::NotificationResponse)
