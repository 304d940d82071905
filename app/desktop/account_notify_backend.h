#pragma once
// The chat application's backend of the notification-preferences page: the user's account
// notices (which arrive by push, which by e-mail) live on the business server. Failures are the
// client's ApiException, passed on unchanged. The desktop has no push permission of its own: the
// status is always none and asking for it does nothing.
#include "app_export.h"
#include "core/net/vareno_push_backend.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT QuiltaAccountNotifyBackend : public VarenoPushBackend {
public:
    // GET with "ui_lang".
    QCoro::Task<QJsonObject> prefs() override;
    // POST of {"changes": changes, "lang": lang}.
    QCoro::Task<QJsonObject> savePrefs(QJsonObject changes, QString lang) override;
};

// The device's push permission: none on the desktop.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> quiltaPushPermission();
// Asking for the permission: nothing to ask on the desktop.
QUILTA_APP_EXPORT QCoro::Task<void> quiltaRequestPushPermission();

}  // namespace quilta
