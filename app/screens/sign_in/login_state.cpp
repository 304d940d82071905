#include "login_state.h"

#include "api/account/account_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/social_login_error.h"
#include "desktop/deep_links.h"
#include "kits/login/login_texts.h"
#include "password_login.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>

Q_LOGGING_CATEGORY(lcSignIn, "quilta-signin")

namespace quilta {

bool isPlausibleEmail(const QString& email) {
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return shape.match(email).hasMatch();
}

LoginScreenState::LoginScreenState(QObject* parent) : QObject(parent), openExternal(&LoginScreenState::openInSystemBrowser) {}

LoginScreenState::~LoginScreenState() {
    // Detach first: the attempt waiting on the listener then sees it is no longer pending.
    const std::shared_ptr<DesktopSsoLoopback> listener = std::move(listener_);
    pair_.reset();
    if (listener) listener->cancel();
    clearTexts();
}

void LoginScreenState::clearTexts() {
    // Overwrite before letting go, so the typed password does not linger in this object.
    password_.fill(QLatin1Char(' '));
    password_.clear();
    email_.clear();
}

void LoginScreenState::toggleHiddenPassword() {
    hiddenPassword_ = !hiddenPassword_;
    emit changed();
}

void LoginScreenState::start() {
    if (started_) return;
    started_ = true;
    connect(&DeepLinks::I().link(), &ObservableBase::changed, this, &LoginScreenState::onLink);
    fireAndForget(loadProviders());
}

QCoro::Task<void> LoginScreenState::loadProviders() {
    QPointer<LoginScreenState> self(this);
    const VarenoLoginProviders loaded = co_await VarenoLoginProviders::load(QStringLiteral("quilta"), QStringLiteral("web"));
    if (!self) co_return;
    providers_ = loaded;
    emit changed();
}

bool LoginScreenState::openInSystemBrowser(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return false;
    return QDesktopServices::openUrl(url);
}

QUrl LoginScreenState::startUrl(const QString& provider, const VarenoPkce& pair, const QString& redirect) {
    QUrl url = AppConfig::dorvexUrl(QString::fromLatin1(kStartPath));
    QUrlQuery query;
    const auto add = [&query](const QString& key, const QString& value) {
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("provider"), provider);
    add(QStringLiteral("challenge"), pair.challenge());
    add(QStringLiteral("state"), pair.state());
    add(QStringLiteral("redirect"), redirect);
    add(QStringLiteral("platform"), QStringLiteral("web"));
    add(QStringLiteral("kl"), AppLang::baseCode());
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QUrl LoginScreenState::recoverUrl() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(AppConfig::dorvexHost());
    url.setPath(QLatin1Char('/') + QString::fromLatin1(kRecoverPath));
    return url;
}

QString LoginScreenState::socialErrorText(const QString& code) {
    const QString core = socialLoginError(code);
    if (!core.isEmpty()) return core;
    return VarenoLoginTexts::of().error(code);
}

QCoro::Task<void> LoginScreenState::submit() {
    // A second Enter while a sign-in runs must not start another one.
    if (busy_) co_return;
    const QString email = email_.trimmed();
    const QString password = password_;
    emailError_ = isPlausibleEmail(email) ? QString() : s(QStringLiteral("login_error_email"));
    passwordError_ = password.isEmpty() ? s(QStringLiteral("login_error_password")) : QString();
    error_.clear();
    if (!emailError_.isEmpty() || !passwordError_.isEmpty()) {
        emit changed();
        co_return;
    }
    busy_ = true;
    emit changed();

    QPointer<LoginScreenState> self(this);
    const std::function<void()> done = onLoggedIn;
    QString failure;
    try {
        co_await quiltaPasswordLogin(email, password);
        qCInfo(lcSignIn) << "signed in with password";
        if (done) done();
        if (self) emit self->loggedIn();
    } catch (const ApiException& e) {
        failure = e.status() == 0 ? quilta::tr(QStringLiteral("Sem conexão com o servidor."), QStringLiteral("サーバーに接続できません。"),
                                       QStringLiteral("No connection to the server."))
                                  : s(QStringLiteral("login_error_auth"));
    } catch (const SessionError&) {
        // The server accepted the password but the token could not be kept on this device; the
        // session stays as it was.
        failure = socialLoginError(QStringLiteral("device_storage"));
    } catch (...) {
        failure = s(QStringLiteral("login_error_auth"));
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        qCInfo(lcSignIn) << "password sign-in failed";
        error_ = failure;
    }
    busy_ = false;
    emit changed();
}

QCoro::Task<void> LoginScreenState::socialLogin(QString provider) {
    QPointer<LoginScreenState> self(this);
    if (listener_) listener_->cancel();  // the attempt waiting on it ends without effect
    auto pair = std::make_shared<const VarenoPkce>(VarenoPkce::create());
    const VarenoLoginTexts texts = VarenoLoginTexts::of();
    pair_ = pair;
    error_.clear();
    emit changed();

    std::shared_ptr<DesktopSsoLoopback> rx;
    try {
        rx = DesktopSsoLoopback::open(pair->state(), loopbackWaitMs);
    } catch (const LoopbackError&) {
        qCWarning(lcSignIn) << "loopback listener could not be opened";
        error_ = texts.error(QStringLiteral("failed"));
        emit changed();
        co_return;
    }
    listener_ = rx;
    emit changed();

    const QUrl start = startUrl(provider, *pair, rx->redirectUri());
    const bool opened = openExternal && openExternal(start);
    if (!self) co_return;
    if (!opened) {
        rx->cancel();
        error_ = texts.error(QStringLiteral("failed"));
        emit changed();
    }

    const std::optional<DesktopSsoLoopback::Params> result = co_await rx->wait();
    if (!self || listener_ != rx) co_return;  // closed, or a newer attempt took over
    listener_.reset();
    emit changed();
    if (!result || pair_ != pair) co_return;  // cancelled, or taken by an app-scheme link
    pair_.reset();
    if (showAndFocus) showAndFocus();
    co_await finishSocial(*result, pair);
}

void LoginScreenState::cancelSocial() {
    pair_.reset();
    if (listener_) listener_->cancel();
}

void LoginScreenState::onLink() {
    auto& latest = DeepLinks::I().link();
    const std::optional<QUrl> link = latest.value();
    if (!link || link->host() != QLatin1String("auth") || !pair_) return;
    latest.set(std::nullopt);
    const QUrlQuery query(*link);
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != pair_->state()) return;
    std::shared_ptr<const VarenoPkce> pair = pair_;
    pair_.reset();
    QMap<QString, QString> params;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) params.insert(key, value);
    fireAndForget(finishSocial(params, pair));
}

QCoro::Task<void> LoginScreenState::finishSocial(QMap<QString, QString> result, std::shared_ptr<const VarenoPkce> pair) {
    QPointer<LoginScreenState> self(this);
    const VarenoLoginTexts texts = VarenoLoginTexts::of();
    const QString errorCode = result.value(QStringLiteral("social_error"));
    if (!errorCode.isEmpty()) {
        error_ = socialErrorText(errorCode);
        emit changed();
        co_return;
    }
    busy_ = true;
    emit changed();

    const std::function<void()> done = onLoggedIn;
    bool gotToken = false;
    QString failure;
    try {
        const QString code = result.value(QStringLiteral("social_code"));
        const QString verifier = pair->verifier();
        const SignInReply reply = co_await AccountApi::socialExchange(code, verifier);
        if (reply.token.isEmpty()) throw ApiException(422, s(QStringLiteral("login_error_auth")), QJsonObject());
        gotToken = true;
        const ChatUser user = ChatUser::fromJson(reply.user);
        co_await Session::I().login(reply.token, user);
        qCInfo(lcSignIn) << "signed in through the browser";
        if (done) done();
        if (self) emit self->loggedIn();
    } catch (const ApiException& e) {
        QString reason;
        if (e.status() == 0) reason = QStringLiteral("network");
        else {
            reason = asStr(e.body().value(QStringLiteral("reason")));
            if (reason.isEmpty()) reason = e.code();
        }
        failure = socialErrorText(reason);
    } catch (...) {
        failure = gotToken ? socialLoginError(QStringLiteral("device_storage")) : texts.error(QStringLiteral("failed"));
    }
    if (!self) co_return;
    if (!failure.isEmpty()) error_ = failure;
    busy_ = false;
    emit changed();
}

}  // namespace quilta
