// Realtime event dispatch.
#include "core/chat_controller.h"

#include "core/chat_controller_log.h"
#include "core/fire_and_forget.h"
#include "core/json.h"
#include "core/media_auto_download.h"

namespace quilta {

// So far only the events that concern presence, settings, calls and the workspace as a whole.
void ChatController::_onRealtime(const QJsonObject& event) {
    const QString type = asStr(event.value(QStringLiteral("type")));
    const QJsonObject data = asMap(event.value(QStringLiteral("data")));
    // Deletions, media updates, typing and AI streams of single conversations.
    if (_applyConversationEvent(type, event, data)) return;
    if (type == QLatin1String("media_autodl_prefs_updated")) {
        fireAndForget(MediaAutoDownload::I().reload());
        return;
    }
    if (type == QLatin1String("presence_updated")) {
        const QJsonObject user = asMap(event.value(QStringLiteral("user")));
        // Looks in the nested user object first, then at the top level of the event, then in data.
        // A JSON null in the first two counts as missing, so a null user id beside a user_id of 7
        // gives 7.
        const auto pick = [&](const QString& userKey, const QString& key) {
            if (has(user, userKey)) return user.value(userKey);
            if (has(event, key)) return event.value(key);
            return data.value(key);
        };
        const qint64 userId = asInt(pick(QStringLiteral("id"), QStringLiteral("user_id")));
        // An event without a positive id changes nobody's presence, yet it still ends here: its
        // type contains "presence" and would otherwise refresh the workspace.
        if (userId > 0)
            applyUserPresence(userId,
                              ChatUser::clientManualPresence(pick(QStringLiteral("manual_status"), QStringLiteral("manual_status"))),
                              asStr(pick(QStringLiteral("presence"), QStringLiteral("presence"))));
        return;
    }
    // Has to return before the word match below: a type such as "call_state" contains "state" and
    // would refresh the workspace too.
    if (type.startsWith(QLatin1String("call:")) || type.startsWith(QLatin1String("call_"))) {
        if (onCallSignal) onCallSignal();
        return;
    }
    static const char* const kWorkspaceWords[] = {"presence", "state",   "conversation", "group",    "assign",
                                                  "archive",  "resolve", "transfer",     "workspace"};
    // The words match anywhere in the type, so "conversation_assigned" qualifies. An empty type
    // refreshes as well; a type without any of the words is dropped.
    bool workspaceLevel = type.isEmpty();
    for (const char* word : kWorkspaceWords) workspaceLevel = workspaceLevel || type.contains(QLatin1String(word));
    if (workspaceLevel) fireAndForget(refreshWorkspace(false));
}

bool ChatController::has(const QJsonObject& map, const QString& key) {
    const auto it = map.constFind(key);
    return it != map.constEnd() && !it->isNull() && !it->isUndefined();
}

}  // namespace quilta
