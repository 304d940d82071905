#pragma once
// Desktop notifications for new messages. The chat engine calls onMessageCreated after it has
// synchronised a conversation because a message arrived; the notifier decides, in a fixed order,
// whether the user is told: not for their own messages, not twice for the same message, not for
// the conversation they are looking at, not for a muted conversation. It asks the desktop for
// attention while the window is in the background (unless the user set "busy") and shows one
// notification per conversation, titled with the sender (and the group's name). A click shows the
// window and asks the home shell to open the conversation; "Mark as read" and a typed reply are
// sent by the notification action handler (notification_actions.h).
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/message.h"
#include "desktop/notification_service.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT DesktopNotify : public QObject {
    Q_OBJECT
public:
    static DesktopNotify& I();
    // A fresh notifier, not initialised, over `service` (none: the freedesktop server on the
    // session bus, made at init).
    static void resetForTest(std::unique_ptr<NotificationService> service = {});

    // Once per process, after the first engine start: connects the notification service and sets
    // the engine's message-created hook and the notification remover.
    void init(ChatController& engine);
    void init();  // with ChatController::I()
    bool initialised() const { return initialised_; }

    // The engine's message-created hook.
    void onMessageCreated(qint64 conversationId);
    // A click on a notification: shows the window and requests the conversation.
    void open(const QString& payload);
    // Removes the conversation's notification (the engine's cancelConversationNotification).
    void cancel(qint64 conversationId);

    // The key of the last message considered per conversation; kept for the whole process.
    const QHash<qint64, QString>& lastNotified() const { return lastNotified_; }
    NotificationService* service() const { return service_.get(); }

    // The notification's title: the sender, else the conversation's name, else "QUILTA"; a group
    // or context conversation adds " · " and its name.
    static QString titleFor(const Message& message, const std::optional<Conversation>& conversation);
    // The notification's body: the message preview, else "New message".
    static QString preview(const Message& message);
    // {"conversation_id": id} as JSON text.
    static QString payloadFor(qint64 conversationId);

private:
    explicit DesktopNotify(std::unique_ptr<NotificationService> service);

    std::unique_ptr<NotificationService> service_;
    QPointer<ChatController> engine_;
    bool initialised_ = false;
    QHash<qint64, QString> lastNotified_;
};

}  // namespace quilta
