#pragma once
// The client of the business server's ready-made pages of cases and quotes: the paged case
// list with its filters, the quote list, one case and its ticket. The server filters, counts,
// formats and labels everything; the replies stay plain JSON objects that the screens read field
// by field. Stateless; failures arrive as ApiException (a 401 also reaches the session-expiry
// handling).
//
//   const QJsonObject page = co_await VudizuApi::casesPage(stage, 1, search, section, false);
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

// The objects of a JSON list, in order; anything else (missing, null, an object, a text) gives
// an empty list. Members that are not objects are skipped.
QUILTA_APP_EXPORT QList<QJsonObject> gyList(const QJsonValue& value);

class QUILTA_APP_EXPORT VudizuApi {
public:
    static constexpr const char* kCasesPath = "api/mobile/dorvex/v1/cases_page.php";
    static constexpr const char* kQuotesPath = "api/mobile/dorvex/v1/quotes_page.php";
    static constexpr const char* kCasePath = "api/mobile/dorvex/v1/vudizu_case.php";
    static constexpr const char* kTicketPath = "api/mobile/dorvex/v1/tickets.php";
    static constexpr int kListReceiveMs = 40000;

    VudizuApi() = delete;

    // {"ui_lang": the server's language code}; every query starts from it.
    static ApiParams langQuery();
    // ui_lang, then q (trimmed, when not empty), fstate and section (when neither empty nor
    // "all"), show_internal=1 (only when on) and page (always).
    static ApiParams casesQuery(const QString& fstate, qint64 page, const QString& search, const QString& section,
                                bool showInternal);
    static ApiParams quotesQuery(const QString& search);
    static ApiParams caseQuery(qint64 id);

    static QCoro::Task<QJsonObject> casesPage(QString fstate, qint64 page, QString search, QString section,
                                              bool showInternal);
    static QCoro::Task<QJsonObject> quotesPage(QString search);
    static QCoro::Task<QJsonObject> caseInfo(qint64 id);
    static QCoro::Task<QJsonObject> ticket(qint64 id);
};

}  // namespace quilta
