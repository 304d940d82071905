/*
 * Fetches the workspace menu and its badge counters through the shared Api instance. The menu
 * tries the rail path first and the older path after a 404, with one query built for both.
 */
#include "api/menu/menu_api.h"

#include "core/base/json.h"
#include "core/net/api.h"

#include <QtCore/QLoggingCategory>

namespace quilta {

namespace {
Q_LOGGING_CATEGORY(lcMenuApi, "quilta-menu")

ApiParams menuQuery(const QString& caps) {
    ApiParams query = Api::langQuery();
    query.set(QStringLiteral("caps"), caps);
    return query;
}
}  // namespace

QCoro::Task<QJsonObject> MenuApi::menu(QString caps, std::function<void(const QJsonObject&)> onCached) {
    const ApiParams query = menuQuery(caps);
    const QString railPath = QString::fromLatin1(kRailPath);
    try {
        // The await has to stay inside the try, or the 404 would pass by the handler below.
        co_return co_await Api::I().dorvexGetCached(railPath, onCached, query);
    } catch (const ApiException& e) {
        // Other failures go on to the caller; the fallback request sits after the handler because
        // a coroutine cannot await inside one.
        if (e.status() != 404) throw;
    }
    qCInfo(lcMenuApi) << "the rail menu is not offered; asking the older menu path";
    const QString fallbackPath = QString::fromLatin1(kFallbackPath);
    co_return co_await Api::I().dorvexGetCached(fallbackPath, onCached, query);
}

QCoro::Task<QMap<QString, qint64>> MenuApi::badges(int timeoutMs) {
    const QString path = QString::fromLatin1(kBadgesPath);
    const ApiParams none;
    const std::optional<int> timeout = timeoutMs;
    const QJsonObject reply = co_await Api::I().dorvexGet(path, none, timeout);
    QMap<QString, qint64> out;
    const QJsonObject counters = asMap(reply.value(QLatin1String("counters")));
    for (auto it = counters.begin(); it != counters.end(); ++it) out.insert(it.key(), asInt(it.value()));
    co_return out;
}

}  // namespace quilta
