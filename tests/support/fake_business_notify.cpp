/*
 * Keeps one notification settings document, answers reads from it and applies posted changes to
 * it. A single route leads GET to a plain reply and POST to save(), which checks the whole
 * request, stores the result and returns the updated document. Successful replies pass through
 * inLanguage(), so translation affects what is sent and not what is stored.
 */
#include "support/fake_business_notify.h"

namespace quilta::test {

// The handler refers to this object, which must outlive the server's use of the route and must not
// move.
void FakeNotifyPrefs::install(FakeHttpServer& dorvex) {
    dorvex.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
}

Reply FakeNotifyPrefs::answer(const RecordedRequest& r) {
    if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized"));
    if (failWith != 0) return Reply::error(failWith, QStringLiteral("server_error"));
    if (r.method == "GET") return Reply::json(inLanguage(r.queryValue(QStringLiteral("ui_lang"))));
    if (r.method == "POST") return save(r);
    return Reply::error(405, QStringLiteral("method_not_allowed"));
}

// A request is applied completely or not at all. If it changes both "messages" and the locked
// "security" category, the reply is 403 and "messages" keeps its old value. An empty "changes"
// object is valid and returns the document as it is.
Reply FakeNotifyPrefs::save(const RecordedRequest& r) {
    if (!r.jsonOk || !r.json.isObject() || !r.json.toObject().value(QStringLiteral("changes")).isObject())
        return Reply::error(400, QStringLiteral("bad_request"));
    const QJsonObject changes = r.json.toObject().value(QStringLiteral("changes")).toObject();
    QJsonArray categories = document.value(QStringLiteral("categories")).toArray();
    // Every change is checked before any is applied.
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < categories.size(); ++i)
            if (categories.at(i).toObject().value(QStringLiteral("key")).toString() == change.key()) found = i;
        if (found < 0 || !change.value().isObject()) return Reply::error(422, QStringLiteral("invalid_change"));
        const QJsonObject category = categories.at(found).toObject();
        if (category.value(QStringLiteral("locked")).toBool()) return Reply::error(403, QStringLiteral("category_locked"));
        const QJsonObject channels = change.value().toObject();
        for (auto ch = channels.begin(); ch != channels.end(); ++ch) {
            // Only these two names may pass, because the second loop inserts whatever key it is
            // given and could otherwise overwrite members such as "label" or "locked".
            if (ch.key() != QLatin1String("push") && ch.key() != QLatin1String("email"))
                return Reply::error(422, QStringLiteral("invalid_change"));
            if (!ch.value().isBool()) return Reply::error(422, QStringLiteral("invalid_change"));
        }
    }
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        for (qsizetype i = 0; i < categories.size(); ++i) {
            QJsonObject category = categories.at(i).toObject();
            if (category.value(QStringLiteral("key")).toString() != change.key()) continue;
            const QJsonObject channels = change.value().toObject();
            // Only the channels named in the request are replaced: {"push": false} leaves "email"
            // as it was.
            for (auto ch = channels.begin(); ch != channels.end(); ++ch) category.insert(ch.key(), ch.value());
            categories.replace(i, category);
        }
    }
    // The loops worked on a copy of the array, so the changes take effect for later requests only
    // here.
    document.insert(QStringLiteral("categories"), categories);
    return Reply::json(inLanguage(r.json.toObject().value(QStringLiteral("lang")).toString()));
}

// Without a localize function the stored document is returned unchanged, whatever the language.
QJsonObject FakeNotifyPrefs::inLanguage(const QString& lang) const {
    return localize ? localize(document, lang) : document;
}

QJsonObject FakeNotifyPrefs::sampleDocument() {
    const auto category = [](const char* key, const char* label, bool push, bool email, bool locked) {
        QJsonObject c{{QStringLiteral("key"), QString::fromLatin1(key)},
                      {QStringLiteral("label"), QString::fromLatin1(label)},
                      {QStringLiteral("push"), push},
                      {QStringLiteral("email"), email}};
        if (locked) {
            c.insert(QStringLiteral("locked"), true);
            c.insert(QStringLiteral("locked_reason"), QStringLiteral("Security notices always arrive."));
        }
        return c;
    };
    return QJsonObject{{QStringLiteral("title"), QStringLiteral("Notifications")},
                       {QStringLiteral("categories"),
                        QJsonArray{category("messages", "Messages", true, false, false),
                                   category("mentions", "Mentions", true, true, false),
                                   category("security", "Security", true, true, true)}}};
}

}  // namespace quilta::test
