#include "desktop/account_notify_backend.h"

#include "api/account/account_api.h"

namespace quilta {

QCoro::Task<QJsonObject> QuiltaAccountNotifyBackend::prefs() { co_return co_await AccountApi::accountNotices(); }

QCoro::Task<QJsonObject> QuiltaAccountNotifyBackend::savePrefs(QJsonObject changes, QString lang) {
    co_return co_await AccountApi::saveAccountNotices(changes, lang);
}

QCoro::Task<std::optional<QString>> quiltaPushPermission() { co_return std::nullopt; }

QCoro::Task<void> quiltaRequestPushPermission() { co_return; }

}  // namespace quilta
