#pragma once
// The chat application's data source of the office view: the business server's office endpoint
// through OfficeApi, and the view's preferences under "quilta." in the preference store.
#include "app_export.h"
#include "office/view/office_source.h"

#include <stdexcept>

namespace quilta {

// A GET the business server refused with HTTP 403.
class QUILTA_APP_EXPORT OfficeForbidden : public std::runtime_error {
public:
    OfficeForbidden() : std::runtime_error("403 forbidden") {}
};

class QUILTA_APP_EXPORT QuiltaOfficeSource : public office::OfficeSource {
public:
    static constexpr const char* kPrefPrefix = "quilta.";

    QCoro::Task<QJsonObject> get(QString call, QString lang, QMap<QString, QString> query = {}) override;
    QCoro::Task<QJsonObject> post(QString call, QString lang, QJsonObject body) override;
    QCoro::Task<QJsonObject> postOrdered(QString call, QString lang, OrderedJsonObject body) override;
    QCoro::Task<std::optional<QString>> prefGet(QString key) override;
    QCoro::Task<void> prefSet(QString key, QString value) override;
};

}  // namespace quilta
