#pragma once
// Notification preferences of the mail service on the DORVEX server ("/api/lettra/saas.php"),
// the push-preference backend over them, and the mailbox plan information of the mail server.
// SaasApi has an HTTP client of its own (15 s to connect, 60 s to receive). It reads the
// keychain token "saas_token" and forgets it on 401; it never writes one.
#include "app_export.h"
#include "core/net/vareno_push_backend.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quilta {
class ApiClient;
}

namespace lettra {

class QUILTA_APP_EXPORT SaasApi {
public:
    static constexpr const char* kTokenKey = "saas_token";
    static constexpr const char* kPath = "api/lettra/saas.php";

    static SaasApi& instance();
    static void resetForTest();
    SaasApi();
    ~SaasApi();

    QCoro::Task<void> load();
    // "ja", "pt" or "en" from the session's language.
    static QString lang();
    QCoro::Task<QJsonObject> call(std::optional<QJsonObject> json = std::nullopt, bool post = false);
    QCoro::Task<QJsonObject> saveNotifyPrefs(QJsonObject changes);
    const std::optional<QString>& token() const { return token_; }

private:
    QCoro::Task<void> forgetToken();
    std::optional<QString> token_;
    std::unique_ptr<quilta::ApiClient> client_;
};

class QUILTA_APP_EXPORT LettraSaasPushBackend : public quilta::VarenoPushBackend {
public:
    QCoro::Task<QJsonObject> prefs() override;
    // The kit's `lang` is not sent; the request carries SaasApi::lang().
    QCoro::Task<QJsonObject> savePrefs(QJsonObject changes, QString lang) override;
};

// GET "saas/me" through the mail client: plan, quota and sending limits.
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> saasMailboxInfo();

}  // namespace lettra
