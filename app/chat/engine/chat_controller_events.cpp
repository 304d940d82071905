// Realtime event dispatch: the one place where the engine reacts to the chat server's events,
// handing each to the store it concerns.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_detail.h"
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

void ChatController::onRealtime(const QJsonObject& event) {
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
    if (s_->applyConversationEvent(type, fields)) return;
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
            return hasValue(user, inUser) ? user.value(inUser) : fields.plain(key);
        };
        const qint64 userId = asInt(pick("id", "user_id"));
        if (userId > 0)
            s_->presence->apply(userId, ChatUser::clientManualPresence(pick("manual_status", "manual_status")),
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
        const bool markRead = openConversationId == id && s_->inForeground;
        const bool created = type == QLatin1String("message_created");
        if (created) {
            // The sender's message ends what they were typing or streaming.
            if (const std::optional<qint64> sender = fields.wholeNumber({"sender_id", "user_id"}))
                activityStore().endActivity(id, *sender);
            if (onMessageCreated) s_->createdAwaitingSync.insert(id, s_->generation);
        }
        fireAndForget(syncConversation(id, markRead));
        return;
    }
    if (isWorkspaceLevel(type)) fireAndForget(refreshWorkspace(false));
}

// The hook runs when the synchronisation that a new message asked for has ended, including a pass
// that joined a synchronisation already running: by then the message is in the list.
void ChatController::Detail::onConversationSyncEnded(qint64 conversationId, bool ok) {
    const auto it = createdAwaitingSync.find(conversationId);
    if (it == createdAwaitingSync.end()) return;
    const qint64 askedIn = it.value();
    createdAwaitingSync.erase(it);
    if (!ok || askedIn != generation) return;
    if (c.onMessageCreated) c.onMessageCreated(conversationId);
}

bool ChatController::Detail::applyConversationEvent(const QString& type, const EventFields& fields) {
    // Blanks around the conversation id are dropped here: a blank alias gives way to the next one.
    const std::optional<qint64> named = fields.trimmedWholeNumber({"conversation_id", "chat_id", "room_id"});
    const qint64 conversationId = named.value_or(0);  // a whole number (0 included) when named
    if (type == QLatin1String("message_deleted")) {
        if (named && conversationId > 0) edits.applyDeletedEvent(conversationId, fields.event(), fields.data());
        return true;
    }
    if (type == QLatin1String("message_media_updated")) {
        edits.applyAttachmentMedia(conversationId, asInt(fields.plain("message_id")),
                             asMap(fields.plain("attachment_media")));
        return true;
    }
    if (type == QLatin1String("agent_stream")) {
        const qint64 streamId = asInt(fields.plain("stream_conversation_id"));
        if (streamId > 0) c.activityStore().applyStream(streamId, fields.event(), fields.data());
        return true;
    }
    if (type.contains(QLatin1String("typing"))) {
        if (named) c.activityStore().applyActivity(conversationId, fields.event(), fields.data());
        return true;
    }
    return false;
}

}  // namespace quilta
