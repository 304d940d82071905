/*
 * Answers five chat settings actions from JSON held in the object's public members, so a test can
 * prepare or inspect the state directly. install() binds the actions to one server, and each
 * handler asks refusal() before it touches anything. The two "set" handlers rewrite the stored
 * summary and answer with the whole of it, so a later read shows the change.
 */
#include "support/fake_chat_settings.h"

#include <QtCore/QDateTime>

namespace quilta::test {

namespace {

// Exact match, case included: "1" and "true" give true, while "0", "TRUE" and an empty text give
// false. Callers test for null first, so that a field left out does not turn into false.
bool settingsFlag(const QString& text) { return text == QLatin1String("1") || text == QLatin1String("true"); }

}  // namespace

// The handlers capture this object, so it must stay at the same address and alive for as long as
// the server can receive requests. They read the members at request time, so changes made after
// install() count too.
void FakeChatSettings::install(FakeHttpServer& chat) {
    chat.on(Route::chatAction(QStringLiteral("translation_prefs")), [this](const RecordedRequest& r) {
        if (auto refused = refusal(QStringLiteral("translation_prefs"), r)) return *refused;
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("summary"), translation}});
    });
    chat.on(Route::chatAction(QStringLiteral("translation_prefs_set")),
            [this](const RecordedRequest& r) { return translationSet(r); });
    chat.on(Route::chatAction(QStringLiteral("reply_mode")), [this](const RecordedRequest& r) {
        if (auto refused = refusal(QStringLiteral("reply_mode"), r)) return *refused;
        // Comes after refusal(), so a 401 or a failure set with failWith() wins over this 404.
        if (replyModeMissing) return Reply::error(404, QStringLiteral("unknown_action"));
        QJsonObject reply{{QStringLiteral("ok"), true}, {QStringLiteral("summary"), replyMode}};
        // A missing or non-numeric id converts to 0, and the answer then carries the summary
        // without "options".
        const qint64 id = r.value(QStringLiteral("conversation_id")).trimmed().toLongLong();
        if (id > 0 && replyModeOptions) reply.insert(QStringLiteral("options"), replyModeOptions(id));
        return Reply::json(reply);
    });
    chat.on(Route::chatAction(QStringLiteral("reply_mode_set")), [this](const RecordedRequest& r) { return replyModeSet(r); });
    chat.on(Route::chatAction(QStringLiteral("user_profile")), [this](const RecordedRequest& r) { return userProfile(r); });
}

// One failure is kept per action: a second call replaces the first. It is not counted down, so it
// lasts until status 0 removes it.
void FakeChatSettings::failWith(const QString& action, int status, const QString& message) {
    if (status == 0) failures_.remove(action);
    else failures_.insert(action, {status, message});
}

// Returns the answer to send instead of the normal one, or nullopt to go on. Authorization is
// tested first, so an unauthorized request gets 401 even when a failure is set for its action.
std::optional<Reply> FakeChatSettings::refusal(const QString& action, const RecordedRequest& r) const {
    if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized"));
    const auto it = failures_.constFind(action);
    if (it != failures_.constEnd()) return Reply::error(it->first, QStringLiteral("save_failed"), it->second);
    return std::nullopt;
}

Reply FakeChatSettings::translationSet(const RecordedRequest& r) {
    if (auto refused = refusal(QStringLiteral("translation_prefs_set"), r)) return *refused;
    const QString scope = r.value(QStringLiteral("scope"));
    if (scope == QLatin1String("conversation")) {
        const QString id = r.value(QStringLiteral("conversation_id")).trimmed();
        if (id.isEmpty()) return Reply::error(422, QStringLiteral("conversation_id_required"));
        // The JSON getters return copies, so the entry must be put back into the conversations and
        // those into the summary; without both inserts below the change would be lost.
        QJsonObject conversations = translation.value(QStringLiteral("conversations")).toObject();
        QJsonObject entry = conversations.value(id).toObject();
        // These three are kept as the text that was sent: "auto" sent as 1 is stored as "1" here,
        // whereas the global scope stores true. A null value leaves the stored one alone, an empty
        // text overwrites it.
        for (const char* key : {"auto", "target_lang", "send_lang"}) {
            const QString value = r.value(QString::fromLatin1(key));
            if (!value.isNull()) entry.insert(QString::fromLatin1(key), value);
        }
        const QString sendAuto = r.value(QStringLiteral("send_auto"));
        if (!sendAuto.isNull()) entry.insert(QStringLiteral("send_auto"), settingsFlag(sendAuto));
        conversations.insert(id, entry);
        translation.insert(QStringLiteral("conversations"), conversations);
    } else {
        // Every scope other than "conversation", a missing one included, changes the global
        // choice.
        QJsonObject global = translation.value(QStringLiteral("global")).toObject();
        const QString autoValue = r.value(QStringLiteral("auto"));
        if (!autoValue.isNull()) global.insert(QStringLiteral("auto"), settingsFlag(autoValue));
        const QString target = r.value(QStringLiteral("target_lang"));
        if (!target.isNull()) global.insert(QStringLiteral("target_lang"), target);
        translation.insert(QStringLiteral("global"), global);
    }
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("summary"), translation}});
}

Reply FakeChatSettings::replyModeSet(const RecordedRequest& r) {
    if (auto refused = refusal(QStringLiteral("reply_mode_set"), r)) return *refused;
    if (replyModeMissing) return Reply::error(404, QStringLiteral("unknown_action"));
    const QString scope = r.value(QStringLiteral("scope"));
    const QString mode = r.value(QStringLiteral("mode"));
    if (scope == QLatin1String("conversation")) {
        const QString id = r.value(QStringLiteral("conversation_id")).trimmed();
        QJsonObject conversations = replyMode.value(QStringLiteral("conversations")).toObject();
        // "global" or an empty mode drops the conversation's own entry, with no check against the
        // options. Removing an id that has no entry changes nothing.
        if (mode == QLatin1String("global") || mode.isEmpty()) {
            conversations.remove(id);
        } else {
            // Without the callback any mode text is accepted. With it, a mode it does not list
            // yields an empty option, which counts as unavailable, while "manual" always passes.
            // The 422 returns before anything is stored.
            if (replyModeOptions) {
                const QJsonObject option = replyModeOptions(id.toLongLong()).value(mode).toObject();
                if (mode != QLatin1String("manual") && !option.value(QStringLiteral("available")).toBool())
                    return Reply::error(422, QStringLiteral("mode_unavailable"),
                                        option.value(QStringLiteral("message")).toString());
            }
            // Built afresh rather than merged, so a name and stamp from an earlier change
            // disappear if replyModeSetByName is empty now.
            QJsonObject entry{{QStringLiteral("mode"), mode}};
            if (!replyModeSetByName.isEmpty()) {
                entry.insert(QStringLiteral("set_by_name"), replyModeSetByName);
                // 9 * 3600 is 32400 seconds ahead of UTC, so 20:00:00 UTC is written as 05:00:00
                // of the next day. The text itself carries no offset.
                entry.insert(QStringLiteral("set_at"),
                             // the servers write their stamps in Japan time
                             QDateTime::currentDateTimeUtc().toOffsetFromUtc(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            }
            conversations.insert(id, entry);
        }
        replyMode.insert(QStringLiteral("conversations"), conversations);
        // The options are asked for after the change is stored. An id that is not a positive
        // number gets the plain answer at the end.
        if (replyModeOptions && id.toLongLong() > 0)
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                           {QStringLiteral("summary"), replyMode},
                                           {QStringLiteral("options"), replyModeOptions(id.toLongLong())}});
    } else {
        // Tested ahead of the general check, which would otherwise answer "agent" with
        // "invalid_mode". An empty mode, which clears a conversation's entry, is invalid here.
        if (mode == QLatin1String("agent")) return Reply::error(422, QStringLiteral("agent_not_global"));
        if (mode != QLatin1String("manual") && mode != QLatin1String("suggest"))
            return Reply::error(422, QStringLiteral("invalid_mode"));
        replyMode.insert(QStringLiteral("global"), QJsonObject{{QStringLiteral("mode"), mode}});
    }
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("summary"), replyMode}});
}

// An unknown or unreadable id is answered as ordinary JSON with "ok" false, not through
// Reply::error, so a client has to look at the body.
Reply FakeChatSettings::userProfile(const RecordedRequest& r) {
    if (auto refused = refusal(QStringLiteral("user_profile"), r)) return *refused;
    bool ok = false;
    const qint64 id = r.value(QStringLiteral("user_id")).trimmed().toLongLong(&ok);
    // Looked up first, so for an id in both tables the prepared answer is sent untouched, without
    // "ok" or "user" being added.
    if (ok && profileReplies.contains(id)) return Reply::json(profileReplies.value(id));
    if (!ok || !profiles.contains(id))
        return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("user_not_found")}});
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("user"), profiles.value(id)}});
}

}  // namespace quilta::test
