/*
 * Fetches the card template with a single GET that carries no query entries and no timeout of its
 * own, then unwraps the reply.
 */
#include "api/partners/my_card_api.h"

#include "core/base/json.h"
#include "core/net/api.h"

namespace quilta {

QCoro::Task<QJsonObject> MyCardApi::cardTemplate() {
    const QString path = QString::fromLatin1(kTemplatePath);
    const ApiParams query;
    const std::optional<int> timeout;
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query, timeout);
    co_return asMap(reply.value(QString::fromLatin1("template")));
}

}  // namespace quilta
