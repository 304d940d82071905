// Realtime event dispatch: the one place where the engine reacts to the chat server's events.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "chat/engine/conversation_notifications.h"
#include "chat/engine/event_fields.h"
#include "core/location/live_shares.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/media/media_auto_download.h"
#include "core/net/session.h"

#include <optional>

namespace quilta {

namespace {

bool startsWithCall(const QString& type) {
    return type.startsWith(QLatin1String("call:")) || type.startsWith(QLatin1String("call_"));
}

// Words of event types that concern the workspace as a whole.
bool isWorkspaceLevel(const QString& type) {
    if (type.isEmpty()) return true;
    static const char* const kWords[] = {"presence", "state",   "conversation", "group",    "assign",
                                         "archive",  "resolve", "transfer",     "workspace"};
    for (const char* word : kWords)
        if (type.contains(QLatin1String(word))) return true;
    return false;
}

}  // namespace

void ChatController::_onRealtime(const QJsonObject& event) {
    const EventFields fields(event);
    const QString type = fields.text({"type", "event", "action"});
    const std::optional<qint64> conversationId = fields.wholeNumber({"conversation_id", "chat_id", "room_id"});
    const qint64 id = conversationId.value_or(0);

    // Conversations the server deleted, whatever the event's type.
    if (id > 0 && asBool(fields.plain("deleted"))) {
        QSet<qint64> gone{id};
        for (const QJsonValue& item : asList(fields.plain("deleted_ids"))) gone.insert(asInt(item));
        for (const qint64 deleted : gone) {
            if (deleted <= 0) continue;
            removeConversationLocally(deleted);
            cancelConversationNotification(deleted);
        }
        return;
    }
    // The channel's own greetings and keep-alive answers.
    if (type == QLatin1String("hello") || type.contains(QLatin1String("pong"))) return;
    // Deletions of messages, processed attachment media, AI streams, typing and recording.
    if (_applyConversationEvent(type, fields)) return;
    if (type == QLatin1String("location_update")) {
        QJsonObject share = fields.data();
        for (auto it = event.constBegin(); it != event.constEnd(); ++it)
            if (it.key() != QLatin1String("data")) share.insert(it.key(), it.value());
        LocationStore::I().apply(share);
        return;
    }
    if (type == QLatin1String("translation_prefs_updated")) {
        fireAndForget(TranslationPrefs::I().reload());
        return;
    }
    if (type == QLatin1String("media_autodl_prefs_updated")) {
        fireAndForget(MediaAutoDownload::I().reload());
        return;
    }
    if (type == QLatin1String("reply_mode_updated")) {
        fireAndForget(ReplyModePrefs::I().reload());
        return;
    }
    if (type == QLatin1String("presence_updated")) {
        const QJsonObject user = asMap(fields.plain("user"));
        // The "user" object first, then the event's own fields.
        const auto pick = [&](const char* userKey, const char* key) {
            const QLatin1String inUser(userKey);
            return has(user, inUser) ? user.value(inUser) : fields.plain(key);
        };
        const qint64 userId = asInt(pick("id", "user_id"));
        if (userId > 0)
            applyUserPresence(userId, ChatUser::clientManualPresence(pick("manual_status", "manual_status")),
                              asStr(pick("presence", "presence")));
        return;
    }
    // Another of the user's own clients read the conversation: its notification here goes too. The
    // conversation is still synchronised below for its new read state.
    if (type == QLatin1String("conversation_read") && id > 0) {
        const std::optional<qint64> reader = fields.wholeNumber({"user_id"});
        if (reader && *reader == Session::I().userId()) cancelConversationNotification(id);
    }
    if (startsWithCall(type)) {
        if (onCallSignal) onCallSignal();
        return;
    }
    if (id > 0) {
        // New, edited, read or reacted messages and changes of the conversation: the server's copy.
        const bool markRead = openConversationId == id && inForeground_;
        const bool created = type == QLatin1String("message_created");
        if (created) {
            // The sender's message ends what they were typing or streaming.
            if (const std::optional<qint64> sender = fields.wholeNumber({"sender_id", "user_id"}))
                _endActivity(id, *sender);
            if (onMessageCreated) {
                connect(this, &ChatController::conversationSyncEnded, this, &ChatController::onConversationSyncEnded,
                        Qt::UniqueConnection);
                createdAwaitingSync_.insert(id, sessionGeneration_);
            }
        }
        fireAndForget(syncConversation(id, markRead));
        return;
    }
    if (isWorkspaceLevel(type)) fireAndForget(refreshWorkspace(false));
}

// The hook runs when the synchronisation that a new message asked for has ended, including a pass
// that joined a synchronisation already running: by then the message is in the list.
void ChatController::onConversationSyncEnded(qint64 conversationId, bool ok) {
    const auto it = createdAwaitingSync_.find(conversationId);
    if (it == createdAwaitingSync_.end()) return;
    const qint64 generation = it.value();
    createdAwaitingSync_.erase(it);
    if (!ok || generation != sessionGeneration_) return;
    if (onMessageCreated) onMessageCreated(conversationId);
}

bool ChatController::has(const QJsonObject& map, const QString& key) {
    const auto it = map.constFind(key);
    return it != map.constEnd() && !it->isNull() && !it->isUndefined();
}

}  // namespace quilta
