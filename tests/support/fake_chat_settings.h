#pragma once
// The chat server's per-user settings that the settings and profile pages change, held in
// memory: the translation summary ("translation_prefs", "translation_prefs_set"), the reply-mode
// summary ("reply_mode", "reply_mode_set") and the people's fuller profiles ("user_profile"). The
// demo server uses it with the demo users.
//
// - "translation_prefs_set" {scope "global", "auto" 1/0 when given, "target_lang" when given}
//   changes the global choice and answers {"ok": true, "summary"}; scope "conversation" sets the
//   conversation's entry from "auto", "target_lang", "send_auto", "send_lang".
// - "reply_mode_set" {scope "global", "mode" "manual" | "suggest"} answers {"ok", "summary"};
//   "agent" as the global mode is 422 "agent_not_global". With `replyModeMissing` the actions
//   answer 404 {"error": "unknown_action"}, as a server that does not know reply modes.
//   With `replyModeOptions`, both also answer the conversation's "options".
// - "user_profile" {"user_id"} answers {"ok": true, "user"} with the stored profile, or
//   {"ok": false, "error": "user_not_found"} for an unknown id; `profileReplies` answers as given.
// - `failWith(action, status, message)` makes every request of that action fail with that
//   status and {"error": "save_failed", "message"}; status 0 clears it.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QPair>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeChatSettings {
public:
    // {"global": {"auto": bool, "target_lang": text}, "conversations": {id: {…}}}.
    QJsonObject translation{{QStringLiteral("global"),
                             QJsonObject{{QStringLiteral("auto"), false}, {QStringLiteral("target_lang"), QString()}}},
                            {QStringLiteral("conversations"), QJsonObject{}}};
    // {"global": {"mode"}, "conversations": {id: {"mode", "set_by_name", "set_at"}}}.
    QJsonObject replyMode{{QStringLiteral("global"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("manual")}}},
                          {QStringLiteral("conversations"), QJsonObject{}}};
    bool replyModeMissing = false;
    // Which modes a conversation allows, {"manual"|"suggest"|"agent": {"available", "reason",
    // "message"}}; sent as "options" by "reply_mode" and "reply_mode_set" for a conversation
    // (conversation_id > 0) when set.
    std::function<QJsonObject(qint64 conversationId)> replyModeOptions;
    // Recorded as "set_by_name" (with "set_at" now) on a conversation's mode when not empty.
    QString replyModeSetByName;
    // Profiles by user id, as "user_profile" answers them.
    QHash<qint64, QJsonObject> profiles;
    // Whole "user_profile" answers by user id, sent as they are (an answer without "user", "ok"
    // false with a message, …); they win over `profiles`.
    QHash<qint64, QJsonObject> profileReplies;
    // Who may ask (default: anyone); a refused request answers 401.
    std::function<bool(const RecordedRequest&)> authorize;

    void install(FakeHttpServer& chat);
    void failWith(const QString& action, int status, const QString& message = {});

private:
    Reply translationSet(const RecordedRequest& r);
    Reply replyModeSet(const RecordedRequest& r);
    Reply userProfile(const RecordedRequest& r);
    std::optional<Reply> refusal(const QString& action, const RecordedRequest& r) const;

    QHash<QString, QPair<int, QString>> failures_;
};

}  // namespace quilta::test
