#pragma once
// The business server's template of the signed-in person's own business card (the company's
// layout and the person's texts on it). Failures arrive as ApiException unchanged.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>

namespace quilta {

class QUILTA_APP_EXPORT MyCardApi {
public:
    static constexpr const char* kTemplatePath = "api/mobile/my_card.php";

    MyCardApi() = delete;

    // The reply's "template" (empty when it has none).
    static QCoro::Task<QJsonObject> cardTemplate();
};

}  // namespace quilta
