/*
 * Runs a sign-up as two requests. start() checks and sends the form and keeps the returned
 * reference, which switches the page to the code step; confirm() sends that reference with the
 * typed code and then signs in with the same e-mail and password. Both refuse to run while busy,
 * turn failures into error text and emit changed when they begin and end. The object may be
 * destroyed during a wait, so they test a QPointer before touching members again.
 */
#include "signup_state.h"

#include "api/account/account_api.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/net/error_report.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "core/text/social_login_error.h"
#include "desktop/deep_links.h"
#include "login_state.h"
#include "password_login.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

Q_LOGGING_CATEGORY(lcSignup, "quilta-signup")

namespace quilta {

namespace {

// One address for the whole process, handed out by reference so that setMakerSite() can replace
// it.
QUrl& makerSite() {
    static QUrl site(QStringLiteral("https://www.vareno.com/"));
    return site;
}

QUrl onMakerSite(const QString& path) {
    QUrl url = makerSite();
    // Replaces the base's whole path: a base with the path /shop/ still gives /terms, not
    // /shop/terms.
    url.setPath(path);
    return url;
}

void wipe(QString& text) {
    text.fill(QLatin1Char(' '));
    text.clear();
}

// A failure that is neither the server's nor the keychain's still tells the user something.
QString unexpectedFailureText() {
    return quilta::tr(QStringLiteral("Algo deu errado. Tente de novo."), QStringLiteral("問題が発生しました。もう一度お試しください。"),
              QStringLiteral("Something went wrong. Please try again."));
}

}  // namespace

SignupState::SignupState(QObject* parent) : QObject(parent) {}

SignupState::~SignupState() { clearTexts(); }

void SignupState::clearTexts() {
    wipe(password);
    wipe(password2);
    wipe(code);
    companyName.clear();
    name.clear();
    email.clear();
}

QUrl SignupState::termsUrl() { return onMakerSite(QStringLiteral("/terms")); }
QUrl SignupState::privacyUrl() { return onMakerSite(QStringLiteral("/privacy")); }
void SignupState::setMakerSite(const QUrl& base) { makerSite() = base; }

void SignupState::setKind(const QString& kind) {
    // Anything other than "company" counts as "personal", so kind_ holds one of just these two
    // values.
    const QString next = kind == QLatin1String("company") ? QStringLiteral("company") : QStringLiteral("personal");
    if (next == kind_) return;
    kind_ = next;
    emit changed();
}

void SignupState::setTermsAccepted(bool on) {
    if (on == terms_) return;
    terms_ = on;
    emit changed();
}

// Returns at the first failure, so the user sees one message at a time, in the order of the form.
// The company name counts only for a company account.
QString SignupState::validate() const {
    const bool company = kind_ == QLatin1String("company");
    if (name.trimmed().isEmpty() || (company && companyName.trimmed().isEmpty())) {
        if (company)
            return quilta::tr(QStringLiteral("Preencha o nome e a empresa."), QStringLiteral("お名前と会社名を入力してください。"),
                      QStringLiteral("Fill in your name and company."));
        return quilta::tr(QStringLiteral("Preencha o nome."), QStringLiteral("お名前を入力してください。"), QStringLiteral("Fill in your name."));
    }
    if (!isPlausibleEmail(email.trimmed()))
        return quilta::tr(QStringLiteral("E-mail inválido."), QStringLiteral("メールアドレスが正しくありません。"), QStringLiteral("Invalid e-mail."));
    // Counts UTF-16 units of the untrimmed text, so seven letters and a space pass.
    if (password.size() < 8)
        return quilta::tr(QStringLiteral("A senha precisa ter 8 caracteres ou mais."), QStringLiteral("パスワードは8文字以上にしてください。"),
                  QStringLiteral("Password must have 8+ characters."));
    if (password2 != password)
        return quilta::tr(QStringLiteral("As senhas não conferem."), QStringLiteral("パスワードが一致しません。"),
                  QStringLiteral("Passwords do not match."));
    if (!terms_)
        return quilta::tr(QStringLiteral("É preciso aceitar os termos."), QStringLiteral("規約への同意が必要です。"),
                  QStringLiteral("You must accept the terms."));
    return {};
}

QCoro::Task<void> SignupState::start() {
    if (busy_) co_return;
    // Also removes the error of an earlier try when the form is now fine.
    error_ = validate();
    if (!error_.isEmpty()) {
        emit changed();
        co_return;
    }
    busy_ = true;
    emit changed();
    QPointer<SignupState> self(this);
    const bool company = kind_ == QLatin1String("company");
    QString failure;
    try {
        SignupRequest request;
        request.kind = kind_;
        // A company name typed before switching back to "personal" is not sent.
        request.companyName = company ? companyName.trimmed() : QString();
        request.name = name.trimmed();
        request.email = email.trimmed();
        request.password = password;
        request.friendCode = DeepLinks::I().pendingInviteCode();
        const SignupStarted reply = co_await AccountApi::signupStart(request);
        if (!self) co_return;
        // A non-empty reference is what makes inCodeStep() true.
        ref_ = reply.ref;
        message_ = reply.message;
        const QString qa = reply.qaCode;
        if (!qa.isEmpty()) {
            code = qa;
            emit codeFilled(qa);
        }
    } catch (const ApiException& e) {
        failure = e.text();
    } catch (...) {
        reportEscaped(std::current_exception());
        failure = unexpectedFailureText();
    }
    // Needed besides the check above, because a failed request jumps past that one.
    if (!self) co_return;
    if (!failure.isEmpty()) {
        qCInfo(lcSignup) << "sign-up start refused";
        error_ = failure;
    }
    busy_ = false;
    emit changed();
}

QCoro::Task<void> SignupState::confirm() {
    if (busy_) co_return;
    busy_ = true;
    error_.clear();
    emit changed();
    QPointer<SignupState> self(this);
    // Taken before the first wait: if the page goes meanwhile, the sign-in still completes and its
    // callback still runs, using only these copies.
    const std::function<void()> done = onDone;
    const QString mail = email.trimmed();
    const QString secret = password;
    QString failure;
    try {
        const QString ref = ref_;
        const QString typed = code.trimmed();
        co_await AccountApi::signupConfirm(ref, typed);
        // Cleared before the sign-in, so a sign-in that fails does not leave a used invitation
        // pending.
        DeepLinks::I().setPendingInviteCode(QString());  // the invitation has been used
        co_await quiltaPasswordLogin(mail, secret);
        qCInfo(lcSignup) << "account confirmed and signed in";
        // A listener may delete this object here, which is why the callback below is the local
        // copy.
        if (self) emit self->finished();
        if (done) done();
    } catch (const ApiException& e) {
        failure = e.text();
    } catch (const SessionError&) {
        // The request succeeded, but the token could not be kept on this device.
        failure = socialLoginError(QStringLiteral("device_storage"));
    } catch (...) {
        reportEscaped(std::current_exception());
        failure = unexpectedFailureText();
    }
    if (!self) co_return;
    // The reference is kept on failure, so the code step stays open with the message.
    if (!failure.isEmpty()) error_ = failure;
    busy_ = false;
    emit changed();
}

// Dropping the reference alone returns the page to the form; the typed texts and the kind stay.
void SignupState::goBack() {
    if (busy_) return;
    ref_.clear();
    emit changed();
}

}  // namespace quilta
