#pragma once
// The business and chat servers' account pages: password and browser sign-in, sign-up, the
// account's deletion, the company workspace, the notification preferences (types and account
// notices) and the mail service's sign-in ticket. Stateless; failures arrive as ApiException
// unchanged.
//
//   const SignInReply r = co_await AccountApi::passwordLogin(email, password);
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// What a sign-in answers: the session token (empty when the reply has none) and the user record.
struct QUILTA_APP_EXPORT SignInReply {
    QString token;
    QJsonObject user;
};

// The fields of a sign-up as they are sent (the caller trims them).
struct QUILTA_APP_EXPORT SignupRequest {
    QString kind;  // "personal" or "company"
    QString companyName;
    QString name;
    QString email;
    QString password;
    QString friendCode;
};

// The answer of a sign-up start: the reference the confirmation needs, the server's message and,
// on test servers, the code itself.
struct QUILTA_APP_EXPORT SignupStarted {
    QString ref;
    QString message;
    QString qaCode;
};

// Whether the account may be deleted now, and the server's explanation when not.
struct QUILTA_APP_EXPORT DeletionCheck {
    bool allowed = false;
    QString message;
    // Only the JSON value true allows it ("true" as text or 1 do not).
    static DeletionCheck fromJson(const QJsonObject& reply);
};

class QUILTA_APP_EXPORT AccountApi {
public:
    static constexpr const char* kPasswordLoginPath = "system/api/mobile/login.php";
    static constexpr const char* kSocialExchangePath = "system/api/mobile/social_exchange.php";
    static constexpr const char* kSignupStartPath = "api/public/quilta_account.php?action=signup_start";
    static constexpr const char* kSignupConfirmPath = "api/public/quilta_account.php?action=signup_confirm";
    static constexpr const char* kAccountPath = "api/mobile/quilta_account.php";
    static constexpr const char* kWorkspacePath = "api/mobile/quilta_workspace.php";
    static constexpr const char* kNotificationTypesPath = "api/mobile/notification_prefs.php";
    static constexpr const char* kAccountNoticesPath = "api/mobile/quilta_notify_prefs.php";
    static constexpr const char* kMailTicketPath = "api/mobile/quilta_mail.php";

    AccountApi() = delete;

    // Form POST of email, password, platform and device label, without Authorization (the
    // password never reaches an address). The token is the first present (not null) of "token",
    // "access_token", "auth_token" and "data"."token" (an empty "token" counts); the user gets
    // `email` when it has none.
    static QCoro::Task<SignInReply> passwordLogin(QString email, QString password);
    // JSON POST of the browser sign-in's code and verifier, without Authorization.
    static QCoro::Task<SignInReply> socialExchange(QString code, QString verifier);
    static QCoro::Task<SignupStarted> signupStart(SignupRequest request);
    static QCoro::Task<void> signupConfirm(QString ref, QString code);

    static QCoro::Task<DeletionCheck> deletionCheck();
    // Deletes the account for good; the server's message (may be empty).
    static QCoro::Task<QString> deleteAccount();

    // The workspace page: plan and members, read by the settings page.
    static QCoro::Task<QJsonObject> workspace();

    // The notification types of this product in `lang`, and a save of the general switch and
    // the changed types (each left out when not given).
    static QCoro::Task<QJsonObject> notificationTypes(QString lang);
    static QCoro::Task<QJsonObject> saveNotificationTypes(std::optional<bool> general, QJsonObject changes, QString lang);
    // The account notices (push or e-mail per kind): GET with "ui_lang"; POST {"changes", "lang"}.
    static QCoro::Task<QJsonObject> accountNotices();
    static QCoro::Task<QJsonObject> saveAccountNotices(QJsonObject changes, QString lang);

    // The mail service's one-time sign-in ticket: JSON POST {"action": "webmail_ticket"}.
    static QCoro::Task<QJsonObject> mailTicket(int timeoutMs);

    // Helpers of the sign-in replies.
    static QString loginReplyToken(const QJsonObject& reply);
    static QJsonObject loginReplyUser(const QJsonObject& reply, const QString& email);
};

}  // namespace quilta
