// Typing, recording and AI activity: others' entries with their lifetimes, and the signed-in
// user's own typing announcements.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_activity.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api.h"
#include "core/net/session.h"

namespace quilta {

// Creates the store on first use and returns that same instance afterwards. The activity map
// itself stays in the controller's `activity` observable: the store reads it through one hook and
// replaces it whole through another.
ChatActivity& ChatController::activityStore() {
    if (!activityStore_) {
        // The hooks capture `this`, so they must not be called once the controller is gone. `meId`
        // asks for the id on each call, so a change of signed-in user is seen without rebuilding
        // the store.
        activityStore_ = std::make_unique<ChatActivity>(ChatActivity::Hooks{
            .read = [this] { return activity.value(); },
            .publish = [this](ActivityMap next) { activity.set(std::move(next)); },
            .meId = [this] { return me().id(); }});
    }
    return *activityStore_;
}

TypingAnnouncer& ChatController::typingAnnouncer() {
    if (!typingAnnouncer_) {
        typingAnnouncer_ = std::make_unique<TypingAnnouncer>(TypingAnnouncer::Hooks{
            .signedIn = [] { return Session::I().isLoggedIn(); },
            .isSelfConversation =
                [this](qint64 id) {
                    const std::optional<Conversation> c = conversation(id);
                    // A conversation the controller does not find counts as not being the user's
                    // own.
                    return c && c->isSelf();
                },
            .send = [this](qint64 id, const QString& state, bool recording) {
                // Returns without waiting for the reply, so typing is never held up by the
                // network.
                fireAndForget(_postTyping(id, state, recording));
            }});
    }
    return *typingAnnouncer_;
}

void ChatController::_applyActivity(qint64 conversationId, const QJsonObject& event, const QJsonObject& data) {
    activityStore().applyActivity(conversationId, event, data);
}

void ChatController::_applyStream(qint64 conversationId, const QJsonObject& event, const QJsonObject& data) {
    activityStore().applyStream(conversationId, event, data);
}

void ChatController::_endActivity(qint64 conversationId, qint64 userId) {
    activityStore().endActivity(conversationId, userId);
}

void ChatController::_clearActivity(qint64 conversationId, qint64 userId) {
    activityStore().clearActivity(conversationId, userId);
}

void ChatController::sendTyping(qint64 conversationId, bool active, bool recording) {
    typingAnnouncer().sendTyping(conversationId, active, recording);
}

// `state` is taken by value because the coroutine can outlive the caller's string, which the send
// hook holds only by reference.
QCoro::Task<void> ChatController::_postTyping(qint64 conversationId, QString state, bool recording) {
    try {
        const QString action = QStringLiteral("typing");
        ApiParams params{{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("state"), state}};
        // `phase` is added only for a recording; plain typing sends `state` alone.
        if (recording) params.set(QStringLiteral("phase"), QStringLiteral("recording"));
        co_await Api::I().chat(action, params);
    } catch (const std::exception&) {
        // A lost announcement is harmless: the next keystroke after 3 s sends another.
    }
}

}  // namespace quilta
