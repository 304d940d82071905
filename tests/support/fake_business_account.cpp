/*
 * Answers notification-type and account-deletion requests on a FakeHttpServer from public fields
 * that a test sets up. Both classes ask the optional authorize hook first, let scripted statuses
 * stand in for the normal answer, and otherwise branch on the method. A notification save rewrites
 * `document`, which the next read then shows. A deletion removes nothing here: it raises a counter
 * and calls a hook.
 */
#include "support/fake_business_account.h"

namespace quilta::test {

namespace {

// Names in a JSON object are strings, so a category key given as a number must become text before
// it can match one: key 7 matches {"7": true} in "changes". Other kinds of value give an empty
// string.
QString typeKeyText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toInteger());
    return QString();
}

}  // namespace

// The route holds a pointer to this object, so it must stay alive and in place for as long as the
// server can call the route.
void FakeNotificationTypes::install(FakeHttpServer& dorvex) {
    dorvex.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
}

Reply FakeNotificationTypes::answer(const RecordedRequest& r) {
    if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized"));
    // Comes after the authorize hook and before the method: with failWith 500, an unauthorized
    // request still gets 401, and a PUT gets 500 instead of 405.
    if (failWith != 0) return Reply::error(failWith, QStringLiteral("server_error"));
    if (r.method == "GET") return Reply::json(inLanguage(r.queryValue(QStringLiteral("ui_lang"))));
    if (r.method == "POST") {
        if (failSaves != 0) return Reply::error(failSaves, QStringLiteral("server_error")).after(saveDelayMs);
        // save() runs before after() is applied, so `document` has already changed while the reply
        // is held back.
        return save(r).after(saveDelayMs);
    }
    return Reply::error(405, QStringLiteral("method_not_allowed"));
}

Reply FakeNotificationTypes::save(const RecordedRequest& r) {
    if (!r.jsonOk || !r.json.isObject()) return Reply::error(400, QStringLiteral("bad_request"));
    const QJsonObject body = r.json.toObject();
    const QJsonObject changes = body.value(QStringLiteral("changes")).toObject();
    QJsonArray categories = document.value(QStringLiteral("categories")).toArray();
    // The whole change set is checked before anything is written, so one bad entry refuses the
    // save and leaves `document` as it was. On the sample, {"messages": false, "security": true}
    // gets 403 and "messages" stays on.
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        if (!change.value().isBool()) return Reply::error(422, QStringLiteral("invalid_change"));
        bool found = false;
        for (const QJsonValue& c : categories) {
            if (!c.isObject() || typeKeyText(c.toObject().value(QStringLiteral("key"))) != change.key()) continue;
            if (c.toObject().value(QStringLiteral("locked")).toBool()) return Reply::error(403, QStringLiteral("type_locked"));
            found = true;
        }
        if (!found) return Reply::error(422, QStringLiteral("invalid_change"));
    }
    if (body.contains(QStringLiteral("general"))) {
        if (!body.value(QStringLiteral("general")).isBool()) return Reply::error(422, QStringLiteral("invalid_change"));
        // The first write of a save; no check that could refuse the request comes after it.
        document.insert(QStringLiteral("general"), body.value(QStringLiteral("general")));
    }
    // `categories` is a copy, and so is the object taken out of it, so an edit is put back twice:
    // into the array here and into `document` after the loop. Entries that are not objects keep
    // their place.
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (!categories.at(i).isObject()) continue;
        QJsonObject c = categories.at(i).toObject();
        const QString key = typeKeyText(c.value(QStringLiteral("key")));
        if (changes.contains(key)) c.insert(QStringLiteral("enabled"), changes.value(key));
        categories.replace(i, c);
    }
    document.insert(QStringLiteral("categories"), categories);
    return Reply::json(inLanguage(r.json.toObject().value(QStringLiteral("lang")).toString()));
}

QJsonObject FakeNotificationTypes::inLanguage(const QString& lang) const {
    return localize ? localize(document, lang) : document;
}

QJsonObject FakeNotificationTypes::sampleDocument() {
    const auto type = [](const char* key, const char* label, const char* description, bool enabled, bool locked) {
        QJsonObject t{{QStringLiteral("key"), QString::fromLatin1(key)},
                      {QStringLiteral("label"), QString::fromUtf8(label)},
                      {QStringLiteral("enabled"), enabled}};
        // A null description leaves the key out instead of sending an empty text, so "mentions"
        // goes out with only key, label and enabled.
        if (description) t.insert(QStringLiteral("description"), QString::fromUtf8(description));
        if (locked) t.insert(QStringLiteral("locked"), true);
        return t;
    };
    return QJsonObject{
        {QStringLiteral("general"), true},
        {QStringLiteral("labels"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Notification types")},
                                               {QStringLiteral("general_hint"), QStringLiteral("Turn everything off at once")}}},
        {QStringLiteral("categories"),
         QJsonArray{type("messages", "Messages", "New messages in your conversations", true, false),
                    type("mentions", "Mentions", nullptr, true, false),
                    type("site_chat", "Website chat", "A visitor is waiting", false, false),
                    type("security", "Security", nullptr, false, true), QStringLiteral("legacy-entry")}}};
}

void FakeAccountDeletion::install(FakeHttpServer& dorvex) {
    dorvex.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
}

Reply FakeAccountDeletion::answer(const RecordedRequest& r) {
    if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized"));
    // Without the hook only JSON true permits a deletion; 1 or "true" refuses it. With the hook
    // set, canDelete is ignored.
    const bool mayDelete = allowed ? allowed(r) : canDelete == QJsonValue(true);
    if (r.method == "GET") {
        if (failCheckWith != 0) return Reply::error(failCheckWith, QStringLiteral("server_error"), QStringLiteral("Check failed"));
        // Without the hook the raw canDelete goes out, so a test can send a client "yes" or null
        // while a POST is still refused.
        QJsonObject reply{{QStringLiteral("can_delete"), allowed ? QJsonValue(mayDelete) : canDelete}};
        if (!refusal.isEmpty() && !mayDelete) reply.insert(QStringLiteral("message"), refusal);
        return Reply::json(reply);
    }
    if (r.method == "POST") {
        if (failDeleteWith != 0) return Reply::error(failDeleteWith, QStringLiteral("server_error"), QStringLiteral("Deletion failed"));
        const QJsonObject body = r.json.toObject();
        // The body is checked before the permission, so a confirm of "delete" in lower case gets
        // 400 even where the deletion would be refused with 403.
        if (!r.jsonOk || body.value(QStringLiteral("action")).toString() != QLatin1String("delete") ||
            body.value(QStringLiteral("confirm")).toString() != QLatin1String("DELETE"))
            return Reply::error(400, QStringLiteral("bad_request"));
        if (!mayDelete) return Reply::error(403, QStringLiteral("not_allowed"), refusal);
        // Counted before the hook runs, so onDeleted sees the new total. Permission is not
        // withdrawn here: a second valid POST counts again unless the hook changes the fields.
        ++deletions;
        if (onDeleted) onDeleted(r);
        QJsonObject reply{{QStringLiteral("ok"), true}};
        if (!deletedMessage.isEmpty()) reply.insert(QStringLiteral("message"), deletedMessage);
        return Reply::json(reply);
    }
    return Reply::error(405, QStringLiteral("method_not_allowed"));
}

}  // namespace quilta::test
