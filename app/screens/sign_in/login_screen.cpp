#include "login_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "kits/login/social_row.h"
#include "sign_in_parts.h"
#include "signup_screen.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

using namespace sign_in;

namespace {

// The product mark: a blue tile with a Q, and the name beside it.
class LogoMark : public QWidget {
public:
    explicit LogoMark(QWidget* parent) : QWidget(parent) {
        setFixedHeight(56);
        setAccessibleName(QStringLiteral("QUILTA"));
        setObjectName(QStringLiteral("login-logo"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont word = fixedFont(26, 800, 2);
        const double textW = textWidth(word, QStringLiteral("QUILTA"));
        const double total = 56 + 12 + textW;
        const double x = (width() - total) / 2;
        QLinearGradient g(x, 0, x + 56, 56);
        g.setColorAt(0, QColor(0x0D, 0x6E, 0xFD));
        g.setColorAt(1, QColor(0x0A, 0x58, 0xCA));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(x, 0, 56, 56), 16, 16);
        p.setPen(Qt::white);
        p.setFont(fixedFont(30, 800));
        p.drawText(QRectF(x, 0, 56, 56), Qt::AlignCenter, QStringLiteral("Q"));
        p.setPen(QColor(0x1E, 0x29, 0x3B));
        p.setFont(word);
        p.drawText(QRectF(x + 68, 0, textW + 4, 56), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QUILTA"));
    }
};

// Keeps the eye button at the password field's right end.
class EyePlacer : public QObject {
public:
    EyePlacer(QLineEdit* field, QWidget* eye) : QObject(field), eye_(eye) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* field = static_cast<QWidget*>(watched);
            eye_->move(field->width() - eye_->width() - 6, (field->height() - eye_->height()) / 2);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* eye_;
};

// Forwards Enter in a field to an action.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

LoginScreen::LoginScreen(bool sessionExpired, std::function<void()> onLoggedIn, QWidget* parent)
    : QWidget(parent), state_(new LoginScreenState(this)) {
    setObjectName(QStringLiteral("login-screen"));
    state_->sessionExpired = sessionExpired;
    state_->onLoggedIn = std::move(onLoggedIn);
    connect(state_, &LoginScreenState::loggedIn, this, &LoginScreen::loggedIn);
    build();
    connect(state_, &LoginScreenState::changed, this, &LoginScreen::sync);
    state_->start();
    sync();
}

void LoginScreen::fillEmail(const QString& email) {
    if (email.trimmed().isEmpty() || !email_) return;
    email_->setText(email.trimmed());  // the state follows the field
}

LoginScreen::~LoginScreen() {
    // The typed texts go with the page.
    wipeField(password_);
    wipeField(email_);
    state_->clearTexts();
}

void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // after the window placed its own focus
    QTimer::singleShot(0, this, [this] {
        QWidget* now = QApplication::focusWidget();
        QLineEdit* first = email_ && !email_->text().isEmpty() && password_ ? password_ : email_;
        if (first && first->isVisible() && first->isEnabled() && (!now || !isAncestorOf(now)))
            first->setFocus(Qt::OtherFocusReason);
    });
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width() * 0.4, height());
    g.setColorAt(0, QColor(0xEF, 0xF6, 0xFF));
    g.setColorAt(1, QColor(0xF8, 0xFA, 0xFC));
    p.fillRect(rect(), g);
}

void LoginScreen::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    auto* scroll = new QScrollArea(stack_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    formPage_ = scroll;
    stack_->addWidget(scroll);

    auto* canvas = new QWidget(scroll);
    canvas->setAutoFillBackground(false);
    scroll->setWidget(canvas);
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(20, 32, 20, 32);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(440);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);
    col->addStretch(1);
    col->addWidget(new LogoMark(column));

    auto* card = new QWidget(column);
    card->setObjectName(QStringLiteral("login-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#login-card{background:#FFFFFF;border:1px solid #E2E8F0;border-radius:20px;}"));
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(24, 24, 24, 20);
    c->setSpacing(8);
    col->addWidget(card);

    auto* title = new QLabel(s(QStringLiteral("login_title")), card);
    title->setFont(uiFont(24, 700));
    title->setStyleSheet(QStringLiteral("color:#1E293B;"));
    c->addWidget(title);
    auto* subtitle = new QLabel(quilta::tr(QStringLiteral("Entre com a conta da sua empresa para acessar conversas, grupos e chamadas."),
                                   QStringLiteral("会社のアカウントでログインして、トーク・グループ・通話を利用できます。"),
                                   QStringLiteral("Sign in with your company account to reach your chats, groups and calls.")),
                                card);
    subtitle->setWordWrap(true);
    subtitle->setFont(uiFont(14));
    subtitle->setStyleSheet(QStringLiteral("color:#64748B;"));
    c->addWidget(subtitle);

    expired_ = makeNotice(s(QStringLiteral("login_session_expired")), QColor(0xB4, 0x53, 0x09), QColor(0xFF, 0xFB, 0xEB), card);
    expired_->setObjectName(QStringLiteral("login-session-expired"));
    c->addSpacing(4);
    c->addWidget(expired_);
    c->addSpacing(6);

    c->addWidget(makeCaption(s(QStringLiteral("login_email_label")), card));
    email_ = makeField(s(QStringLiteral("login_email_placeholder")), card);
    email_->setObjectName(QStringLiteral("login-email"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    c->addWidget(email_);
    emailError_ = makeErrorLabel(card, QStringLiteral("login-email-error"));
    c->addWidget(emailError_);
    c->addSpacing(6);

    c->addWidget(makeCaption(s(QStringLiteral("login_password_label")), card));
    password_ = makeField(s(QStringLiteral("login_password_placeholder")), card);
    password_->setObjectName(QStringLiteral("login-password"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    password_->setTextMargins(0, 0, 36, 0);
    auto* eye = new IconBtn(QStringLiteral("visibility"), password_);
    eye->setObjectName(QStringLiteral("login-password-eye"));
    eye->setBoxSize(32);
    eye->setFocusPolicy(Qt::NoFocus);
    eye_ = eye;
    password_->installEventFilter(new EyePlacer(password_, eye));
    connect(eye, &QAbstractButton::clicked, state_, &LoginScreenState::toggleHiddenPassword);
    c->addWidget(password_);
    passwordError_ = makeErrorLabel(card, QStringLiteral("login-password-error"));
    c->addWidget(passwordError_);

    error_ = makeErrorLabel(card, QStringLiteral("login-error"));
    c->addSpacing(4);
    c->addWidget(error_);

    submit_ = new KButton(s(QStringLiteral("login_submit")), KButton::Kind::Filled, card);
    submit_->setObjectName(QStringLiteral("login-submit"));
    submit_->setFixedHeight(54);
    submit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    submitSpinner_ = new Spinner(20, Qt::white, submit_);
    submitSpinner_->hide();
    c->addSpacing(6);
    c->addWidget(submit_);

    auto* forgot = new VarenoForgotPasswordLink(card);
    forgot->setForeground(kDarkAccent);
    forgot->setAlignment(Qt::AlignHCenter);
    forgot->setOnTap([this] {
        if (state_->openExternal) state_->openExternal(LoginScreenState::recoverUrl());
    });
    c->addWidget(forgot);

    social_ = new VarenoSocialRow(card);
    for (VarenoLoginProvider p : kLoginProviders) {
        const QString name = providerName(p);
        social_->setOnTap(p, [this, name] { fireAndForget(state_->socialLogin(name)); });
    }
    c->addWidget(social_);

    waitRow_ = new QWidget(card);
    waitRow_->setObjectName(QStringLiteral("login-browser-wait"));
    auto* w = new QHBoxLayout(waitRow_);
    w->setContentsMargins(0, 6, 0, 0);
    w->addWidget(new Spinner(16, QColor(0x0D, 0x6E, 0xFD), waitRow_));
    auto* waitText = new QLabel(quilta::tr(QStringLiteral("Continue no navegador que abriu…"), QStringLiteral("開いたブラウザで続けてください…"),
                                   QStringLiteral("Continue in the browser that opened…")),
                                waitRow_);
    waitText->setWordWrap(true);
    waitText->setFont(uiFont(13));
    w->addWidget(waitText, 1);
    auto* cancel = new KButton(quilta::tr(QStringLiteral("Cancelar"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                               KButton::Kind::Text, waitRow_);
    cancel->setObjectName(QStringLiteral("login-browser-cancel"));
    connect(cancel, &QAbstractButton::clicked, state_, &LoginScreenState::cancelSocial);
    w->addWidget(cancel);
    c->addWidget(waitRow_);

    signup_ = new KButton(quilta::tr(QStringLiteral("Não tem conta? Criar conta"), QStringLiteral("アカウントをお持ちでない方は新規作成"),
                             QStringLiteral("No account? Create one")),
                          KButton::Kind::Text, column);
    signup_->setObjectName(QStringLiteral("login-signup"));
    signup_->setIconName(QStringLiteral("person_add"));
    connect(signup_, &QAbstractButton::clicked, this, &LoginScreen::openSignup);
    col->addWidget(signup_, 0, Qt::AlignHCenter);

    auto* footer = new QWidget(column);
    auto* f = new QHBoxLayout(footer);
    f->setContentsMargins(0, 0, 0, 0);
    f->addStretch(1);
    auto* lock = new QLabel(footer);
    lock->setPixmap(iconPixmap(QStringLiteral("lock"), 14, QColor(0x94, 0xA3, 0xB8), devicePixelRatioF()));
    f->addWidget(lock);
    auto* secure = new QLabel(quilta::tr(QStringLiteral("Conexão corporativa segura"), QStringLiteral("企業向けのセキュア接続"),
                                 QStringLiteral("Secure business connection")),
                              footer);
    secure->setFont(uiFont(12));
    secure->setStyleSheet(QStringLiteral("color:#94A3B8;"));
    f->addWidget(secure);
    f->addStretch(1);
    col->addWidget(footer);
    col->addStretch(1);

    // Enter in the e-mail field moves on; in the password field it submits (also while busy,
    // when it does nothing).
    email_->installEventFilter(new EnterFilter(email_, [this] { password_->setFocus(Qt::OtherFocusReason); }));
    password_->installEventFilter(new EnterFilter(password_, [this] { fireAndForget(state_->submit()); }));
    connect(submit_, &QAbstractButton::clicked, this, [this] {
        if (!state_->busy()) fireAndForget(state_->submit());
    });
    connect(email_, &QLineEdit::textChanged, state_, &LoginScreenState::setEmail);
    connect(password_, &QLineEdit::textChanged, state_, &LoginScreenState::setPassword);
}

void LoginScreen::sync() {
    const LoginScreenState& st = *state_;
    expired_->setVisible(st.sessionExpired);
    setErrorText(emailError_, st.emailError());
    setErrorText(passwordError_, st.passwordError());
    setErrorText(error_, st.error());
    password_->setEchoMode(st.hiddenPassword() ? QLineEdit::Password : QLineEdit::Normal);
    static_cast<IconBtn*>(eye_)->setIconName(st.hiddenPassword() ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
    eye_->move(password_->width() - eye_->width() - 6, (password_->height() - eye_->height()) / 2);
    submit_->setText(st.busy() ? QString() : s(QStringLiteral("login_submit")));
    submitSpinner_->setVisible(st.busy());
    submitSpinner_->move((submit_->width() - submitSpinner_->width()) / 2, (submit_->height() - submitSpinner_->height()) / 2);
    social_->setProviders(st.providers());
    social_->setBusy(st.busy());
    waitRow_->setVisible(st.waitingForBrowser());
    signup_->setEnabled(!st.busy());
}

void LoginScreen::openSignup() {
    if (state_->busy() || signupPage()) return;
    QPointer<LoginScreen> self(this);
    // The root view may replace this page as soon as the session changes: keep the callback.
    const std::function<void()> done = state_->onLoggedIn;
    auto* page = new SignupScreen([self, done] {
        if (done) done();
        if (self) emit self->loggedIn();
    });
    page->setOpenExternal(state_->openExternal);
    if (pushPage_) {
        pushPage_(page);
        return;
    }
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    connect(page, &SignupScreen::closeRequested, this, [this, page] {
        stack_->setCurrentWidget(formPage_);
        stack_->removeWidget(page);
        page->deleteLater();
    });
}

SignupScreen* LoginScreen::signupPage() const { return stack_ ? stack_->findChild<SignupScreen*>() : nullptr; }

}  // namespace quilta
