// The mail server's settings document and the mailbox photo.
#include "support/fake_mail_backend.h"

namespace quilta::test {

namespace {
// `over` laid on `base`; objects on both sides are merged key by key.
QJsonObject fakeMailDeepMerge(QJsonObject base, const QJsonObject& over) {
    // Arrays, scalars and nulls in `over` replace the old value whole. With base
    // {"ai":{"a":1,"b":2}} and over {"ai":{"b":3}} the result is {"ai":{"a":1,"b":3}}.
    for (auto it = over.begin(); it != over.end(); ++it) {
        const QJsonValue old = base.value(it.key());
        if (it.value().isObject() && old.isObject()) base.insert(it.key(), fakeMailDeepMerge(old.toObject(), it.value().toObject()));
        else base.insert(it.key(), it.value());
    }
    return base;
}
}  // namespace

// Works on a copy, so `active_` and "hasKey" are put into the reply and not into `settings_`.
// Clients learn that a key is stored through "hasKey"; the key text itself stays in `aiKey`.
QJsonObject FakeMailBackend::settingsDocument() const {
    QJsonObject s = settings_;
    s.insert(QStringLiteral("email"), active_);
    QJsonObject ai = s.value(QStringLiteral("ai")).toObject();
    ai.remove(QStringLiteral("apiKey"));
    if (!aiKey.isEmpty()) ai.insert(QStringLiteral("hasKey"), true);
    if (!ai.isEmpty()) s.insert(QStringLiteral("ai"), ai);
    return s;
}

std::optional<Reply> FakeMailBackend::settingsRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    // Takes one delay from the front of the list per settings reply, failed saves included. With
    // {300, 0} the first reply waits 300 ms, the second 0, and later ones are left as they are.
    const auto delayed = [this](Reply reply) {
        if (!settingsDelayMs.isEmpty()) reply.after(settingsDelayMs.takeFirst());
        return reply;
    };
    if (path == QLatin1String("settings")) {
        if (isGet) return delayed(Reply::json(settingsDocument()));
        // A scripted failure returns before the body is read, so the refused save is neither
        // recorded nor merged. With a count of 2, two saves fail and the third goes through.
        if (failSettingsSaves > 0) {
            --failSettingsSaves;
            return delayed(Reply::error(500, QStringLiteral("save_failed")));
        }
        QJsonObject body = r.json.toObject();
        if (body.value(QStringLiteral("ai")).isObject()) {
            QJsonObject ai = body.value(QStringLiteral("ai")).toObject();
            // A missing or blank key keeps the stored one. The field is then taken out of the body
            // before the body reaches `settingsPosts` and `settings_`.
            const QString key = ai.value(QStringLiteral("apiKey")).toString().trimmed();
            if (!key.isEmpty()) aiKey = key;
            ai.remove(QStringLiteral("apiKey"));
            body.insert(QStringLiteral("ai"), ai);
        }
        settingsPosts.append(body);
        settings_ = fakeMailDeepMerge(settings_, body);
        const QJsonValue autoTranslate = body.value(QStringLiteral("ai")).toObject().value(QStringLiteral("autoTranslate"));
        if (autoTranslate.isBool()) meBase_.insert(QStringLiteral("autoTranslate"), autoTranslate.toBool());
        if (body.contains(QStringLiteral("displayName")))
            displayNames_.insert(active_, body.value(QStringLiteral("displayName")).toString());
        for (const char* key : {"initials", "signature"})
            if (body.contains(QLatin1String(key))) meBase_.insert(QLatin1String(key), body.value(QLatin1String(key)));
        return delayed(Reply::json(settingsDocument()));
    }
    if (path == QLatin1String("avatar") && !isGet) {
        QByteArray bytes;
        // When several files carry this field, the last one wins.
        for (const RecordedFile& f : r.files)
            if (f.field == QLatin1String("avatar")) bytes = f.data;
        if (bytes.isEmpty()) return Reply::error(400, QStringLiteral("no_file"));
        avatarPng = bytes;
        settings_.insert(QStringLiteral("hasAvatar"), true);
        meBase_.insert(QStringLiteral("hasAvatar"), true);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == QLatin1String("avatar/remove") && !isGet) {
        avatarPng.clear();
        settings_.insert(QStringLiteral("hasAvatar"), false);
        meBase_.insert(QStringLiteral("hasAvatar"), false);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    // No value means the request is not one of these routes; a GET of either avatar path ends here
    // too.
    return std::nullopt;
}

}  // namespace quilta::test
