/*
 * Prepares contact requests for the chat server and reads the records and labels that contact
 * pages use. contactsCall passes its fields through contactsParams before sending; the other
 * functions only convert data and make no request.
 */
#include "api/contacts/contacts_api.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>

namespace quilta {

// The language is always the app's own and comes last; a "ui_lang" among the fields is dropped.
// Booleans become "1" or "0" and other types stay as they are, so {ui_lang: "xx", on: true, n: 5}
// gives on = "1", n = 5, then ui_lang.
ApiParams contactsParams(const ApiParams& fields) {
    ApiParams out;
    const QString langKey = QStringLiteral("ui_lang");
    for (const ApiParams::Entry& e : fields.entries()) {
        if (e.first == langKey) continue;
        if (e.second.typeId() == QMetaType::Bool) out.set(e.first, e.second.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        else out.set(e.first, e.second);
    }
    out.set(langKey, Api::apiLang());
    return out;
}

QCoro::Task<QJsonObject> contactsCall(QString action, ApiParams fields) {
    const ApiParams params = contactsParams(fields);
    const QJsonObject reply = co_await Api::I().chat(action, params);
    co_return reply;
}

ContactsMe ContactsMe::fromJson(const QJsonObject& me) {
    ContactsMe m;
    m.handle = asStr(me.value(QStringLiteral("handle")));
    m.linkUrl = asStr(me.value(QStringLiteral("link_url")));
    // An empty record counts as eligible, whereas one that has other fields must say so itself.
    m.eligible = me.isEmpty() ? true : asBool(me.value(QStringLiteral("eligible")), false);
    m.allowIdSearch = asBool(me.value(QStringLiteral("allow_id_search")), false);
    return m;
}

BlockedPerson BlockedPerson::fromJson(const QJsonObject& entry) {
    BlockedPerson b;
    b.id = asInt(entry.value(QStringLiteral("id")));
    b.name = asStr(entry.value(QStringLiteral("name")));
    b.avatarUrl = asStr(entry.value(QStringLiteral("avatar_url")));
    return b;
}

// Keeps the server's order and does not drop entries with an empty key or label.
QList<ReportReason> reportReasonsFrom(const QJsonObject& reply) {
    QList<ReportReason> out;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("reasons")))) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        out.append({asStr(o.value(QStringLiteral("key"))), asStr(o.value(QStringLiteral("label")))});
    }
    return out;
}

// The second label depends on the language at the time of the call, so a kept list does not follow
// a later language change.
QList<ReportReason> builtInReportReasons() {
    return {{QStringLiteral("spam"), QStringLiteral("Spam")},
            {QStringLiteral("other"), quilta::tr("Outro motivo", "その他", "Other")}};
}

// Any other text, the empty one included, offers to add the person.
RelationOffer relationOffer(const QString& relation) {
    if (relation == QLatin1String("accepted")) return RelationOffer::AlreadyContact;
    if (relation == QLatin1String("company")) return RelationOffer::SameCompany;
    if (relation == QLatin1String("outgoing")) return RelationOffer::Waiting;
    return RelationOffer::Add;
}

QString foundPersonSubtitle(const QJsonObject& user) {
    QStringList parts;
    const QString company = asStr(user.value(QStringLiteral("company_name")));
    if (!company.isEmpty()) parts << company;
    const QString handle = QStringLiteral("@") + asStr(user.value(QStringLiteral("handle")));
    // A lone "@" means the handle was empty. Company "A" and handle "b" give "A · @b"; with one of
    // them missing no separator appears.
    if (handle != QLatin1String("@")) parts << handle;
    return parts.join(QStringLiteral(" · "));
}

}  // namespace quilta
