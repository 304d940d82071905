#include "desktop/desktop_notify.h"
#include "desktop/live_share_notifier.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/conversation_notifications.h"
#include "chat/engine/message_preview.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "desktop/desktop_window.h"
#include "desktop/freedesktop_notifications.h"
#include "desktop/notification_actions.h"
#include "desktop/push_service.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtWidgets/QWidget>

namespace quilta {

Q_LOGGING_CATEGORY(lcDesktopNotify, "quilta-desktop")

namespace {

std::unique_ptr<DesktopNotify>& desktopNotifySlot() {
    static std::unique_ptr<DesktopNotify> notify;
    return notify;
}

}  // namespace

DesktopNotify::DesktopNotify(std::unique_ptr<NotificationService> service) : service_(std::move(service)) {}

DesktopNotify& DesktopNotify::I() {
    auto& notify = desktopNotifySlot();
    if (!notify) notify.reset(new DesktopNotify(nullptr));
    return *notify;
}

void DesktopNotify::resetForTest(std::unique_ptr<NotificationService> service) {
    auto& notify = desktopNotifySlot();
    if (notify && notify->initialised_) {
        if (notify->engine_) notify->engine_->onMessageCreated = nullptr;
        setConversationNotificationCanceller({});
    }
    notify.reset(new DesktopNotify(std::move(service)));
}

void DesktopNotify::init() { init(ChatController::I()); }

void DesktopNotify::init(ChatController& engine) {
    // Once per process; only an engine made anew (tests) gets the hook again.
    if (initialised_ && engine_ == &engine) return;
    QPointer<DesktopNotify> self(this);
    try {
        if (!initialised_) {
            if (!service_) service_ = std::make_unique<FreedesktopNotifications>();
            connect(service_.get(), &NotificationService::clicked, this, &DesktopNotify::open);
            connect(service_.get(), &NotificationService::actionChosen, this,
                    [](const NotificationResponse& response) { notificationActionBackground(response); });
            // The live shares this device sends are shown as lasting notifications too.
            LiveShareNotifier::I().init(service_.get(), [](qint64 conversationId) -> QString {
                const std::optional<Conversation> c = ChatController::I().conversation(conversationId);
                return c ? c->displayName() : QString();
            });
        }
        initialised_ = true;
        engine_ = &engine;
        engine.onMessageCreated = [self](qint64 conversationId) {
            if (self) self->onMessageCreated(conversationId);
        };
        setConversationNotificationCanceller([self](qint64 conversationId) {
            if (self) self->cancel(conversationId);
        });
    } catch (const std::exception& e) {
        // The hook stays set only when the service came up.
        qCInfo(lcDesktopNotify).noquote() << "quilta-desktop notificações:" << e.what();
    }
}

QString DesktopNotify::payloadFor(qint64 conversationId) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("conversation_id"), conversationId}}).toJson(QJsonDocument::Compact));
}

QString DesktopNotify::preview(const Message& message) {
    const QString text = messagePreview(message);
    if (!text.isEmpty()) return text;
    return quilta::tr("Nova mensagem", "新しいメッセージ", "New message");
}

QString DesktopNotify::titleFor(const Message& message, const std::optional<Conversation>& conversation) {
    QString title = message.senderName();
    if (title.isEmpty()) title = conversation ? conversation->displayName() : QString();
    if (title.isEmpty() && !conversation) title = QStringLiteral("QUILTA");
    if (conversation && (conversation->isGroup() || conversation->source() == QLatin1String("context"))) {
        const QString name = conversation->displayName();
        if (!name.isEmpty() && name != title) title = title + QStringLiteral(" · ") + name;
    }
    return title;
}

void DesktopNotify::onMessageCreated(qint64 conversationId) {
    if (!initialised_ || !engine_) return;
    ChatController& engine = *engine_;
    const QList<Message> messages = engine.messagesFor(conversationId).value();
    if (messages.isEmpty()) return;
    const Message last = messages.last();
    if (last.isMine() || last.senderId() == engine.me().id() || last.inOutbox()) return;

    // Recorded before the window and mute checks: a message skipped now is never shown later.
    const auto seen = lastNotified_.constFind(conversationId);
    if (seen != lastNotified_.constEnd() && seen.value() == last.key()) return;
    lastNotified_.insert(conversationId, last.key());

    DesktopWindow& window = DesktopWindow::I();
    const bool focused = window.isFocused();
    if (focused && engine.openConversationId == conversationId) return;
    if (engine.isMuted(conversationId)) return;
    if (!focused && engine.me().manualPresence() != QLatin1String("busy")) window.requestAttention();

    LocalNotification n;
    n.conversationId = conversationId;
    n.title = titleFor(last, engine.conversation(conversationId));
    n.body = preview(last);
    n.payload = payloadFor(conversationId);
    try {
        service_->show(n);
    } catch (const std::exception& e) {
        qCInfo(lcDesktopNotify).noquote() << "quilta-desktop notificação falhou:" << e.what();
    }
}

void DesktopNotify::open(const QString& payload) {
    if (payload.isEmpty()) return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return;
    const qint64 conversationId = asInt(doc.object().value(QStringLiteral("conversation_id")));
    DesktopWindow::I().showAndFocus();
    if (conversationId > 0) PushService::I().requestConversation(conversationId);
}

void DesktopNotify::cancel(qint64 conversationId) {
    if (service_) service_->close(conversationId);
}

}  // namespace quilta
