/*
 * Builds the query for each request and returns the server's JSON object unchanged. The query
 * functions start from langQuery and add their own parameters; the coroutines pass the result to
 * dorvexGet. The two list requests set a receive limit of 40 seconds, while the two for a single
 * case pass none and go by that call's default.
 */
#include "api/vudizu/vudizu_api.h"

#include "core/net/api.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// Both an empty value and "all" mean no filter, and the parameter is then left out of the query.
bool isVudizuFilterSet(const QString& value) { return !value.isEmpty() && value != QLatin1String("all"); }

}  // namespace

QList<QJsonObject> gyList(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    const QJsonArray list = value.toArray();
    out.reserve(list.size());
    for (const QJsonValue& v : list)
        if (v.isObject()) out.append(v.toObject());
    return out;
}

ApiParams VudizuApi::langQuery() { return ApiParams{{QStringLiteral("ui_lang"), Api::apiLang()}}; }

// As an example, casesQuery("all", 2, " ab ", "", false) gives ui_lang, q=ab and page=2. The page
// number goes out as given, without a range check.
ApiParams VudizuApi::casesQuery(const QString& fstate, qint64 page, const QString& search, const QString& section,
                                bool showInternal) {
    ApiParams p = langQuery();
    const QString q = search.trimmed();
    if (!q.isEmpty()) p.set(QStringLiteral("q"), q);
    if (isVudizuFilterSet(fstate)) p.set(QStringLiteral("fstate"), fstate);
    if (isVudizuFilterSet(section)) p.set(QStringLiteral("section"), section);
    if (showInternal) p.set(QStringLiteral("show_internal"), QStringLiteral("1"));
    p.set(QStringLiteral("page"), QString::number(page));
    return p;
}

ApiParams VudizuApi::quotesQuery(const QString& search) {
    ApiParams p = langQuery();
    const QString q = search.trimmed();
    if (!q.isEmpty()) p.set(QStringLiteral("q"), q);
    return p;
}

// Serves both caseInfo and ticket, which differ only in their path.
ApiParams VudizuApi::caseQuery(qint64 id) {
    ApiParams p = langQuery();
    p.set(QStringLiteral("id"), QString::number(id));
    return p;
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments; a
// reference could dangle once it is suspended.
QCoro::Task<QJsonObject> VudizuApi::casesPage(QString fstate, qint64 page, QString search, QString section,
                                              bool showInternal) {
    const ApiParams query = casesQuery(fstate, page, search, section, showInternal);
    const QString path = QString::fromLatin1(kCasesPath);
    const std::optional<int> receiveMs = kListReceiveMs;
    QJsonObject reply = co_await Api::I().dorvexGet(path, query, receiveMs);
    co_return reply;
}

QCoro::Task<QJsonObject> VudizuApi::quotesPage(QString search) {
    const ApiParams query = quotesQuery(search);
    const QString path = QString::fromLatin1(kQuotesPath);
    const std::optional<int> receiveMs = kListReceiveMs;
    QJsonObject reply = co_await Api::I().dorvexGet(path, query, receiveMs);
    co_return reply;
}

QCoro::Task<QJsonObject> VudizuApi::caseInfo(qint64 id) {
    const ApiParams query = caseQuery(id);
    const QString path = QString::fromLatin1(kCasePath);
    QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return reply;
}

QCoro::Task<QJsonObject> VudizuApi::ticket(qint64 id) {
    const ApiParams query = caseQuery(id);
    const QString path = QString::fromLatin1(kTicketPath);
    QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return reply;
}

}  // namespace quilta
