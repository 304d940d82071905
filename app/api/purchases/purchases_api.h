#pragma once
// The client of the business server's purchase requests board: one page of the user's or the
// team's requests with their filters, and one request's detail. The server filters, pages and
// labels; the list reply stays the plain JSON object the board reads. Stateless; failures arrive
// as ApiException (a 401 also reaches the session-expiry handling).
//
//   PurchaseListQuery q;
//   q.tab = QStringLiteral("team");
//   const QJsonObject page = co_await PurchasesApi::listPage(q);
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

// "none" and "0" give "none"; an integer of 1 or more its digits; anything else "".
QUILTA_APP_EXPORT QString purchaseCaseQuery(const QString& caseFilter);

// The filters and page of one list request.
struct PurchaseListQuery {
    QString tab = QStringLiteral("mine");  // "mine" or "team"
    QString search;                        // sent trimmed
    QString stage;
    QString caseFilter;  // sent through purchaseCaseQuery
    QString from;        // "YYYY-MM-DD" or empty
    QString to;
    qint64 page = 1;
};

// One request's detail: the request and the reply's labels.
struct PurchaseDetail {
    QJsonObject item;
    QJsonObject labels;
};

class QUILTA_APP_EXPORT PurchasesApi {
public:
    static constexpr const char* kPath = "api/mobile/v1/my_purchases.php";

    PurchasesApi() = delete;

    // ui_lang, tab, q, stage, case, from, to, page: every key always, in that order.
    static ApiParams listQuery(const PurchaseListQuery& query);
    // ui_lang, tab, id.
    static ApiParams detailQuery(const QString& tab, qint64 id);

    static QCoro::Task<QJsonObject> listPage(PurchaseListQuery query);
    // A reply without an item fails with an ApiException carrying `emptyText`.
    static QCoro::Task<PurchaseDetail> detail(QString tab, qint64 id, QString emptyText);
};

}  // namespace quilta
