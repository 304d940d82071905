#pragma once
// What the sign-in screen shows and does, without pixels: the two fields, their errors, busy,
// the provider availability, and the social sign-in attempt (PKCE pair and loopback listener).
// The page (LoginScreen) draws it; tests drive it directly.
#include "app_export.h"
#include "desktop/loopback_receiver.h"
#include "kits/login/login_providers.h"
#include "kits/login/pkce.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace quilta {

class QUILTA_APP_EXPORT LoginScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStartPath = "api/mobile/social_start.php";
    static constexpr const char* kRecoverPath = "password_recover.php";

    // Opens an address in the external browser; false when it could not.
    using OpenExternal = std::function<bool(const QUrl&)>;

    explicit LoginScreenState(QObject* parent = nullptr);
    // Cancels a pending listener and forgets the typed texts.
    ~LoginScreenState() override;

    // Inputs from the host.
    bool sessionExpired = false;
    // Called after every successful sign-in made here (also when the page has gone meanwhile).
    std::function<void()> onLoggedIn;
    // Default: the system's handler, for http and https addresses only.
    OpenExternal openExternal;
    // Brings the main window to the front (none: nothing to do).
    std::function<void()> showAndFocus;
    // Longest wait for the browser's return (tests shorten it).
    qint64 loopbackWaitMs = DesktopSsoLoopback::kWaitMs;

    // Editable texts.
    const QString& email() const { return email_; }
    const QString& password() const { return password_; }
    void setEmail(const QString& text) { email_ = text; }
    void setPassword(const QString& text) { password_ = text; }
    void clearTexts();

    bool hiddenPassword() const { return hiddenPassword_; }
    void toggleHiddenPassword();
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    const QString& emailError() const { return emailError_; }
    const QString& passwordError() const { return passwordError_; }
    const VarenoLoginProviders& providers() const { return providers_; }
    const std::shared_ptr<const VarenoPkce>& pendingPair() const { return pair_; }
    const std::shared_ptr<DesktopSsoLoopback>& pendingListener() const { return listener_; }
    // The browser-wait row shows while a listener is pending.
    bool waitingForBrowser() const { return bool(listener_); }

    // Starts the provider load and listens to deep links (the page calls it once when shown).
    void start();
    QCoro::Task<void> loadProviders();

    // Validates and signs in with the password. Does nothing while busy.
    QCoro::Task<void> submit();
    // One social sign-in attempt for "dorvex", "google", "apple" or "facebook".
    QCoro::Task<void> socialLogin(QString provider);
    // The Cancel button of the browser-wait row.
    void cancelSocial();
    // A change of the published deep link.
    void onLink();
    QCoro::Task<void> finishSocial(QMap<QString, QString> result, std::shared_ptr<const VarenoPkce> pair);

    // The browser start address of an attempt.
    static QUrl startUrl(const QString& provider, const VarenoPkce& pair, const QString& redirect);
    // The password-recovery page on the business server's host.
    static QUrl recoverUrl();
    // The text for a social sign-in error code.
    static QString socialErrorText(const QString& code);
    // The default browser opener: http and https only.
    static bool openInSystemBrowser(const QUrl& url);

signals:
    void changed();
    void loggedIn();

private:
    QString email_;
    QString password_;
    bool hiddenPassword_ = true;
    bool busy_ = false;
    QString error_;
    QString emailError_;
    QString passwordError_;
    VarenoLoginProviders providers_ = VarenoLoginProviders::defaults(QStringLiteral("web"));
    bool started_ = false;
    std::shared_ptr<const VarenoPkce> pair_;
    std::shared_ptr<DesktopSsoLoopback> listener_;
};

// The e-mail shape both sign-in and sign-up accept.
QUILTA_APP_EXPORT bool isPlausibleEmail(const QString& email);

}  // namespace quilta
