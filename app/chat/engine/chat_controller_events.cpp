// Realtime event dispatch: the one place where the engine reacts to the chat server's events.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "chat/engine/conversation_notifications.h"
#include "chat/engine/location_services.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/media/media_auto_download.h"
#include "core/net/session.h"

#include <initializer_list>
#include <optional>

namespace quilta {

namespace {

// One event's fields, which may stand at the top level or inside its "data" object.
class EventFields {
public:
    explicit EventFields(const QJsonObject& event)
        : event_(event), data_(asMap(event.value(QLatin1String("data")))) {}

    const QJsonObject& event() const { return event_; }
    const QJsonObject& data() const { return data_; }

    // The first key whose text form (top level first, then in "data") is neither empty nor "null";
    // numbers and booleans count through their text form.
    QString text(std::initializer_list<const char*> keys) const {
        for (const char* k : keys) {
            const QString key = QLatin1String(k);
            for (const QJsonObject* source : {&event_, &data_}) {
                const QString value = asStr(source->value(key));
                if (!value.isEmpty() && value != QLatin1String("null")) return value;
            }
        }
        return {};
    }

    // The same look-up read as a whole number; none when the text is not one.
    std::optional<qint64> wholeNumber(std::initializer_list<const char*> keys) const {
        bool ok = false;
        const qint64 value = text(keys).toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }

    // The top-level value when present and not null, otherwise the value in "data".
    QJsonValue plain(const char* key) const {
        const QString k = QLatin1String(key);
        return ChatController::has(event_, k) ? event_.value(k) : data_.value(k);
    }

private:
    const QJsonObject& event_;
    QJsonObject data_;
};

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
    if (_applyConversationEvent(type, event, fields.data())) return;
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
        const auto pick = [&](const QString& userKey, const QString& key) {
            if (has(user, userKey)) return user.value(userKey);
            if (has(event, key)) return event.value(key);
            return fields.data().value(key);
        };
        const qint64 userId = asInt(pick(QStringLiteral("id"), QStringLiteral("user_id")));
        if (userId > 0)
            applyUserPresence(userId,
                              ChatUser::clientManualPresence(pick(QStringLiteral("manual_status"), QStringLiteral("manual_status"))),
                              asStr(pick(QStringLiteral("presence"), QStringLiteral("presence"))));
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
