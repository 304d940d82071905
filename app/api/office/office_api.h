#pragma once
// The business server's office endpoint: one GET or JSON POST per call, named by "call" in the
// query together with the office's screen language. Stateless; failures arrive as ApiException
// unchanged (a refused GET keeps its status 403).
//
//   const QJsonObject state = co_await OfficeApi::get(QStringLiteral("state"), lang, {});
#include "app_export.h"
#include "core/base/ordered_json.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT OfficeApi {
public:
    static constexpr const char* kPath = "api/mobile/dorvex/v1/office_v3.php";

    OfficeApi() = delete;

    // GET "call", "screen_lang", then the extra query entries (one of the same name replaces).
    static QCoro::Task<QJsonObject> get(QString call, QString lang, QMap<QString, QString> query = {});
    // JSON POST of `body` with "call" and "screen_lang" in the query; the ordered form keeps the
    // body's key order.
    static QCoro::Task<QJsonObject> post(QString call, QString lang, QJsonObject body);
    static QCoro::Task<QJsonObject> postOrdered(QString call, QString lang, OrderedJsonObject body);
};

}  // namespace quilta
