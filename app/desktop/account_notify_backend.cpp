#include "desktop/account_notify_backend.h"

#include "core/net/api.h"

namespace quilta {

QCoro::Task<QJsonObject> QuiltaAccountNotifyBackend::prefs() {
    const QString path = QString::fromLatin1(kPath);
    const ApiParams query = Api::langQuery();
    co_return co_await Api::I().dorvexGet(path, query);
}

QCoro::Task<QJsonObject> QuiltaAccountNotifyBackend::savePrefs(QJsonObject changes, QString lang) {
    const QString path = QString::fromLatin1(kPath);
    DorvexPostOptions options;
    options.json = JsonBody(QJsonObject{{QStringLiteral("changes"), changes}, {QStringLiteral("lang"), lang}});
    co_return co_await Api::I().dorvexPost(path, options);
}

QCoro::Task<std::optional<QString>> quiltaPushPermission() { co_return std::nullopt; }

QCoro::Task<void> quiltaRequestPushPermission() { co_return; }

}  // namespace quilta
