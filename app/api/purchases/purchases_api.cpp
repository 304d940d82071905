/*
 * Builds the query parameters of the purchase board and sends them through the shared Api to one
 * server path. The list reply is passed on untouched, while a detail reply is split into item and
 * labels after a check that an item is there.
 */
#include "api/purchases/purchases_api.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"

namespace quilta {

// "0" means no case, so it is tested before the number check would reject it. "007" gives "7";
// "-3", "abc" and a number too large for 64 bits give "".
QString purchaseCaseQuery(const QString& caseFilter) {
    if (caseFilter == QLatin1String("none") || caseFilter == QLatin1String("0")) return QStringLiteral("none");
    bool ok = false;
    const qint64 n = caseFilter.toLongLong(&ok);
    return ok && n >= 1 ? QString::number(n) : QString();
}

ApiParams PurchasesApi::listQuery(const PurchaseListQuery& query) {
    ApiParams p = Api::langQuery();
    p.set(QStringLiteral("tab"), query.tab);
    p.set(QStringLiteral("q"), query.search.trimmed());
    p.set(QStringLiteral("stage"), query.stage);
    p.set(QStringLiteral("case"), purchaseCaseQuery(query.caseFilter));
    p.set(QStringLiteral("from"), query.from);
    p.set(QStringLiteral("to"), query.to);
    p.set(QStringLiteral("page"), QString::number(query.page));
    return p;
}

ApiParams PurchasesApi::detailQuery(const QString& tab, qint64 id) {
    ApiParams p = Api::langQuery();
    p.set(QStringLiteral("tab"), tab);
    p.set(QStringLiteral("id"), QString::number(id));
    return p;
}

QCoro::Task<QJsonObject> PurchasesApi::listPage(PurchaseListQuery query) {
    const ApiParams params = listQuery(query);
    co_return co_await Api::I().dorvexGet(QString::fromLatin1(kPath), params);
}

QCoro::Task<PurchaseDetail> PurchasesApi::detail(QString tab, qint64 id, QString emptyText) {
    const ApiParams params = detailQuery(tab, id);
    const QJsonObject reply = co_await Api::I().dorvexGet(QString::fromLatin1(kPath), params);
    PurchaseDetail out;
    out.item = asMap(reply.value(QString::fromLatin1("item")));
    // Status 0 marks a failure that is not an HTTP status; the caller supplies the text to show.
    if (out.item.isEmpty()) throw ApiException(0, emptyText);
    out.labels = asMap(reply.value(QString::fromLatin1("labels")));
    co_return out;
}

}  // namespace quilta
