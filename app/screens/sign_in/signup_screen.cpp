/*
 * Lays out the sign-up page with its form step and code step in one column and shows one of them
 * at a time. Typed texts stay in the widgets until the submit button copies them into SignupState,
 * while the account kind and the terms box reach it at once. Every change comes back through the
 * state's changed signal to sync(), which redraws from the state but leaves the text fields alone,
 * so typing is not overwritten. Closing is only requested by signal; the page does not close
 * itself.
 */
#include "signup_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "desktop/deep_links.h"
#include "sign_in_parts.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

using namespace sign_in;

namespace {

// The key becomes the object name that field() searches for. The label doubles as the accessible
// name, since the field is made without a placeholder.
QLineEdit* labelledField(QVBoxLayout* into, QWidget* parent, const QString& label, const QString& key) {
    into->addWidget(makeCaption(label, parent));
    QLineEdit* field = makeField(QString(), parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    into->addWidget(field);
    return field;
}

}  // namespace

SignupScreen::SignupScreen(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), state_(new SignupState(this)) {
    setObjectName(QStringLiteral("signup-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Handed to the state rather than kept here, because confirm() calls it even when this page
    // has been destroyed meanwhile.
    state_->onDone = std::move(onDone);
    // Must run before sync(), which uses the widgets made here without null checks.
    build();
    connect(state_, &SignupState::changed, this, &SignupScreen::sync);
    // start() emits this before changed, so the code is already in its field when the code step
    // appears.
    connect(state_, &SignupState::codeFilled, this, [this](const QString& code) { code_->setText(code); });
    // Goes straight to closeRequested and not through leave(): confirm() emits finished while
    // still busy, and leave() would then do nothing.
    connect(state_, &SignupState::finished, this, &SignupScreen::closeRequested);
    sync();
}

// The state is a child of the page, so it still exists while this body runs and its copies can be
// cleared after the fields.
SignupScreen::~SignupScreen() {
    for (QLineEdit* f : {pass_, pass2_, code_, company_, name_, email_}) wipeField(f);
    state_->clearTexts();
}

void SignupScreen::leave() {
    // A request under way finishes on its own; the page goes only once it is answered.
    if (state_->busy()) return;
    emit closeRequested();
}

// Null when no line edit carries that object name.
QLineEdit* SignupScreen::field(const QString& key) const { return findChild<QLineEdit*>(key); }

// Called once, from the constructor. Widgets that are read or updated later are kept in members;
// the others are locals owned by their parents.
void SignupScreen::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new KAppBar(quilta::tr("Criar conta", "アカウント作成", "Create account"), this);
    // The page lies over the sign-in form inside the sign-in screen, not on a navigator, so the
    // bar cannot work out a way back itself: it gets its own arrow back to sign-in (and Escape).
    auto* toSignIn = new IconBtn(QStringLiteral("arrow_back"), bar);
    toSignIn->setObjectName(QStringLiteral("signup-to-sign-in"));
    toSignIn->setBoxSize(40);
    toSignIn->setIconPx(20);
    toSignIn->setColor(uiTheme().appBar.foreground);
    const QString tip = quilta::tr("Voltar para o login", "ログインに戻る", "Back to sign in");
    toSignIn->setToolTip(tip);
    toSignIn->setAccessibleName(tip);
    connect(toSignIn, &QAbstractButton::clicked, this, &SignupScreen::leave);
    bar->setLeading(toSignIn);
    bar->setOnBack([this] { leave(); });
    outer->addWidget(bar);
    // Answers true even when leave() refused because a request is running.
    EscapeLayers::install(this, [this] {
        leave();
        return true;
    });

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll, 1);
    auto* canvas = new QWidget(scroll);
    scroll->setWidget(canvas);
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(20, 20, 20, 24);
    auto* column = new QWidget(canvas);
    // The column takes nearly all the width until it reaches 480 px, then the side stretches share
    // the rest. With 960 px between the margins it gets 480 and each side 240; with 360 px it gets
    // about 353.
    column->setMaximumWidth(480);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    inviteNote_ = makeNotice(quilta::tr("Depois de criar a conta, quem te convidou já aparece nos seus contatos.",
                               "アカウント作成後、招待した方が自動で友だちに追加されます。",
                               "After you sign up, the person who invited you is added to your contacts."),
                             QColor(0x15, 0x80, 0x3D), QColor(0xF0, 0xFD, 0xF4), column);
    inviteNote_->setObjectName(QStringLiteral("signup-invite"));
    col->addWidget(inviteNote_);

    // The form step.
    formStep_ = new QWidget(column);
    auto* form = new QVBoxLayout(formStep_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->addWidget(makeCaption(quilta::tr("Tipo de conta", "アカウントの種類", "Account type"), formStep_));
    kind_ = new FilterChips({{QStringLiteral("personal"), quilta::tr("Pessoal", "個人", "Personal")},
                             {QStringLiteral("company"), quilta::tr("Empresa", "会社", "Company")}},
                            state_->kind(), formStep_);
    kind_->setObjectName(QStringLiteral("signup-kind"));
    // setKind() answers with changed, and sync() then shows or hides the company row.
    connect(kind_, &FilterChips::chosen, state_, &SignupState::setKind);
    form->addWidget(kind_);
    // A container of its own lets the caption and the field be hidden together.
    companyRow_ = new QWidget(formStep_);
    auto* companyCol = new QVBoxLayout(companyRow_);
    companyCol->setContentsMargins(0, 0, 0, 0);
    company_ = labelledField(companyCol, companyRow_, quilta::tr("Nome da empresa", "会社名", "Company name"), QStringLiteral("signup-company"));
    form->addWidget(companyRow_);
    name_ = labelledField(form, formStep_, quilta::tr("Seu nome", "お名前", "Your name"), QStringLiteral("signup-name"));
    email_ = labelledField(form, formStep_, quilta::tr("E-mail", "メールアドレス", "E-mail"), QStringLiteral("signup-email"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    pass_ = labelledField(form, formStep_, quilta::tr("Senha (mín. 8)", "パスワード（8文字以上）", "Password (min. 8)"), QStringLiteral("signup-pass"));
    pass_->setEchoMode(QLineEdit::Password);
    pass2_ = labelledField(form, formStep_, quilta::tr("Confirmar senha", "パスワード（確認）", "Confirm password"), QStringLiteral("signup-pass2"));
    pass2_->setEchoMode(QLineEdit::Password);
    terms_ = new QCheckBox(quilta::tr("Li e aceito os Termos de uso e a Política de privacidade.", "利用規約とプライバシーポリシーに同意します。",
                             "I accept the Terms of use and the Privacy policy."),
                           formStep_);
    terms_->setObjectName(QStringLiteral("signup-terms"));
    terms_->setFont(uiFont(13));
    // Sent on each toggle, unlike the texts, which wait for pullTexts().
    connect(terms_, &QCheckBox::toggled, state_, &SignupState::setTermsAccepted);
    form->addSpacing(4);
    form->addWidget(terms_);
    auto* links = new QWidget(formStep_);
    auto* l = new QHBoxLayout(links);
    l->setContentsMargins(24, 0, 0, 0);
    auto* termsLink = new KButton(quilta::tr("Termos", "利用規約", "Terms"), KButton::Kind::Text, links);
    termsLink->setObjectName(QStringLiteral("signup-terms-link"));
    auto* privacyLink = new KButton(quilta::tr("Privacidade", "プライバシー", "Privacy"), KButton::Kind::Text, links);
    privacyLink->setObjectName(QStringLiteral("signup-privacy-link"));
    // The opener is looked up at the click, so setOpenExternal() may be called after construction.
    // Without one the links do nothing.
    connect(termsLink, &QAbstractButton::clicked, this, [this] {
        if (openExternal_) openExternal_(SignupState::termsUrl());
    });
    connect(privacyLink, &QAbstractButton::clicked, this, [this] {
        if (openExternal_) openExternal_(SignupState::privacyUrl());
    });
    l->addWidget(termsLink);
    l->addWidget(privacyLink);
    l->addStretch(1);
    form->addWidget(links);
    col->addWidget(formStep_);

    // The code step.
    codeStep_ = new QWidget(column);
    auto* codeCol = new QVBoxLayout(codeStep_);
    codeCol->setContentsMargins(0, 0, 0, 0);
    codeCol->setSpacing(8);
    message_ = new QLabel(codeStep_);
    message_->setObjectName(QStringLiteral("signup-message"));
    message_->setWordWrap(true);
    message_->setFont(uiFont(14));
    codeCol->addWidget(message_);
    code_ = labelledField(codeCol, codeStep_, quilta::tr("Código de 6 dígitos", "6桁のコード", "6-digit code"), QStringLiteral("signup-code"));
    // The limit also applies to setText(), so a longer code arriving through codeFilled is cut to
    // six characters.
    code_->setMaxLength(6);
    // Only a hint for on-screen keyboards; it does not filter what a hardware keyboard types.
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    code_->setAlignment(Qt::AlignCenter);
    code_->setFont(uiFont(26, 700, 8));
    // Replaces the 46 px minimum from makeField() to make room for the larger digits.
    code_->setMinimumHeight(58);
    back_ = new KButton(quilta::tr("Voltar e corrigir os dados", "戻って入力し直す", "Go back and edit"), KButton::Kind::Text, codeStep_);
    back_->setObjectName(QStringLiteral("signup-back"));
    // The form widgets keep their contents while hidden, so the user returns to a filled form.
    connect(back_, &QAbstractButton::clicked, state_, &SignupState::goBack);
    codeCol->addWidget(back_, 0, Qt::AlignLeft);
    col->addWidget(codeStep_);

    error_ = makeErrorLabel(column, QStringLiteral("signup-error"));
    col->addWidget(error_);
    // Has no label yet; sync() gives it the one for the current step.
    submit_ = new KButton(QString(), KButton::Kind::Filled, column);
    submit_->setObjectName(QStringLiteral("signup-submit"));
    // A fixed height keeps the layout still when the label gives way to the spinner.
    submit_->setFixedHeight(52);
    submit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Child of the button but in no layout, so sync() has to place it.
    spinner_ = new Spinner(20, Qt::white, submit_);
    spinner_->hide();
    col->addSpacing(6);
    col->addWidget(submit_);
    col->addStretch(1);
    connect(submit_, &QAbstractButton::clicked, this, [this] {
        // Checked before pullTexts(), so the state's texts are not replaced while a request is
        // under way.
        if (state_->busy()) return;
        pullTexts();
        // The step decides the request: with a reference held it is confirm(), otherwise start().
        fireAndForget(state_->inCodeStep() ? state_->confirm() : state_->start());
    });
}

// Copies the texts as typed, from both steps; the state does the trimming. A company name left
// behind after switching to a personal account is copied too, and start() drops it.
void SignupScreen::pullTexts() {
    SignupState& st = *state_;
    st.companyName = company_->text();
    st.name = name_->text();
    st.email = email_->text();
    st.password = pass_->text();
    st.password2 = pass2_->text();
    st.code = code_->text();
}

// Safe to repeat: it derives everything from the current state and keeps no record of what was
// shown before.
void SignupScreen::sync() {
    const SignupState& st = *state_;
    // The invitation lives in DeepLinks, not in the state, so this is read afresh on each sync.
    // confirm() empties it once the account is confirmed, and the note then goes.
    inviteNote_->setVisible(!DeepLinks::I().pendingInviteCode().isEmpty());
    formStep_->setVisible(!st.inCodeStep());
    codeStep_->setVisible(st.inCodeStep());
    kind_->setSelected(st.kind());
    companyRow_->setVisible(st.kind() == QLatin1String("company"));
    // Checking the box fires toggled, which calls setTermsAccepted() and may lead back here. The
    // round ends because both sides ignore a value they already have.
    if (terms_->isChecked() != st.termsAccepted()) terms_->setChecked(st.termsAccepted());
    message_->setText(st.message());
    message_->setVisible(!st.message().isEmpty());
    // Matches goBack(), which refuses while busy.
    back_->setEnabled(!st.busy());
    setErrorText(error_, st.error());
    const QString label = st.inCodeStep() ? quilta::tr("Confirmar e entrar", "確認してログイン", "Confirm and sign in")
                                          : quilta::tr("Criar conta", "アカウントを作成", "Create account");
    // The label is blanked while busy because the spinner is drawn in its place.
    submit_->setText(st.busy() ? QString() : label);
    spinner_->setVisible(st.busy());
    // Centres the spinner by hand from the button's present size: a 20 px spinner in a button of
    // 480 by 52 px lands at 230, 16.
    spinner_->move((submit_->width() - spinner_->width()) / 2, (submit_->height() - spinner_->height()) / 2);
}

}  // namespace quilta
