// Adding an external mailbox to a free account: discovery, then linking.
#include "core/base/fire_and_forget.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/accounts/free_account_screen.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
QString addText(const char* key, const TextValues& values = {}) { return L::t(QString::fromLatin1(key), values); }

// Shared look for the typed-in fields of this screen. The five colours go through one
// multi-argument arg() call, so %1 to %5 are filled in a single pass. The disabled colour matters
// for the address, which is locked once discovery has answered.
QLineEdit* addField(QWidget* parent, const QString& name) {
    const KTokens& t = lettraTheme().tokens;
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setMinimumHeight(44);
    f->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 12px;"
                                    " font-size: 15px; color: %3; } QLineEdit:focus { border-color: %4; }"
                                    " QLineEdit:disabled { color: %5; }")
                         .arg(accCss(t.background), accCss(t.divider), accCss(t.text), accCss(t.accent), accCss(t.muted)));
    return f;
}

QLabel* addLbl(const QString& text, QWidget* parent) {
    auto* l = accLabel(text, QStringLiteral("font-size: 12px; font-weight: 500; color: %1;").arg(accCss(lettraTheme().tokens.muted)), parent);
    l->setContentsMargins(0, 0, 0, 6);
    return l;
}
}  // namespace

// ---- FreeServerFields ----

FreeServerFields::FreeServerFields(const QString& label, QWidget* parent) : QWidget(parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(accLabel(label, QStringLiteral("font-size: 12.5px; font-weight: 700; color: %1;").arg(accCss(t.text)), this));
    col->addSpacing(6);
    col->addWidget(addLbl(addText("free_su_host"), this));
    // Both server blocks create fields with these same object names, so a lookup by name has to
    // start from the block (lettra-free-imap or lettra-free-smtp), not from the page.
    host_ = addField(this, QStringLiteral("lettra-server-host"));
    host_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    col->addWidget(host_);
    col->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* portCol = new QVBoxLayout;
    portCol->setContentsMargins(0, 0, 0, 0);
    portCol->setSpacing(0);
    portCol->addWidget(addLbl(addText("free_su_port"), this));
    port_ = addField(this, QStringLiteral("lettra-server-port"));
    port_->setInputMethodHints(Qt::ImhDigitsOnly);
    portCol->addWidget(port_);
    auto* portBox = new QWidget(this);
    portBox->setFixedWidth(92);
    // setLayout() moves the label and the port field from this widget into portBox. The fixed
    // width therefore bounds the port column, and the security column takes the rest of the row
    // through its stretch of 1.
    portBox->setLayout(portCol);
    row->addWidget(portBox);
    auto* secCol = new QVBoxLayout;
    secCol->setSpacing(0);
    secCol->addWidget(addLbl(addText("free_su_sec"), this));
    security_ = new QComboBox(this);
    security_->setObjectName(QStringLiteral("lettra-server-security"));
    security_->setMinimumHeight(44);
    security_->setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 12px;"
                                            " font-size: 15px; color: %3; } QComboBox::drop-down { border: none; width: 28px; }")
                                 .arg(accCss(t.background), accCss(t.divider), accCss(t.text)));
    // The visible text is only for reading; the item data is what securityValue() returns and
    // setSecurity() searches for. The first item added becomes the current one, so a new block
    // starts on ssl.
    security_->addItem(QStringLiteral("SSL/TLS"), QStringLiteral("ssl"));
    security_->addItem(QStringLiteral("STARTTLS"), QStringLiteral("starttls"));
    secCol->addWidget(security_);
    row->addLayout(secCol, 1);
    col->addLayout(row);
}

// An invalid or empty item datum reads as ssl, so callers get a usable value even when the combo
// box has no current item.
QString FreeServerFields::securityValue() const {
    const QString v = security_->currentData().toString();
    return v.isEmpty() ? QStringLiteral("ssl") : v;
}

// Maps everything except the exact lower-case "starttls" to ssl before searching. findData() thus
// looks only for values the constructor added and cannot return -1, which would leave the box with
// no selection. For example, both "none" and "STARTTLS" select SSL/TLS.
void FreeServerFields::setSecurity(const QString& value) {
    const int at = security_->findData(value == QLatin1String("starttls") ? QStringLiteral("starttls") : QStringLiteral("ssl"));
    security_->setCurrentIndex(at);
}

// ---- AddFreeMailboxScreen ----

std::optional<int> AddFreeMailboxScreen::portToSend(const QString& text, const QString& security, bool imap) {
    // Three outcomes: text that does not parse, such as an empty field, gives the default port for
    // the protocol and security; a number outside 1 to 65535 gives nullopt, which go() turns into
    // an error; any other number is used. So " 2525 " gives 2525, "0" and "70000" give nullopt,
    // and an empty SMTP field with starttls gives 587.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    const bool tls = security == QLatin1String("starttls");
    // The usual mail ports: IMAP 143 with STARTTLS and 993 with TLS from the start, SMTP 587 and
    // 465.
    if (!ok) return imap ? (tls ? 143 : 993) : (tls ? 587 : 465);
    if (n < 1 || n > 65535) return std::nullopt;
    return int(n);
}

// Builds both steps at once and lets redraw() decide what shows. The first step has just the
// address; everything inside step2_ stays hidden until discovery_ holds a value. The closing
// redraw() is needed because the button, result and error label are created without text.
AddFreeMailboxScreen::AddFreeMailboxScreen(std::shared_ptr<FreeApi> api, QWidget* parent)
    : AccPage(addText("free_mb_add"), QMargins(16, 12, 16, 28), parent), api_(std::move(api)) {
    setObjectName(QStringLiteral("lettra-free-add"));
    const KTokens& t = lettraTheme().tokens;
    column()->addWidget(addLbl(addText("free_su_email"), body()));
    address_ = addField(body(), QStringLiteral("lettra-free-address"));
    address_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column()->addWidget(address_);

    step2_ = new QWidget(body());
    auto* s2 = new QVBoxLayout(step2_);
    s2->setContentsMargins(0, 12, 0, 0);
    s2->setSpacing(0);
    result_ = new QFrame(step2_);
    result_->setObjectName(QStringLiteral("lettra-free-result"));
    auto* rc = new QVBoxLayout(result_);
    rc->setContentsMargins(10, 10, 10, 10);
    resultLabel_ = accLabel(QString(), QString(), result_);
    rc->addWidget(resultLabel_);
    s2->addWidget(result_);
    appPw_ = accLabel(addText("free_su_apppw"), QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), step2_);
    appPw_->setObjectName(QStringLiteral("lettra-free-apppw"));
    appPw_->setContentsMargins(0, 6, 0, 0);
    s2->addWidget(appPw_);
    s2->addSpacing(12);
    s2->addWidget(addLbl(addText("free_su_password"), step2_));
    password_ = addField(step2_, QStringLiteral("lettra-free-password"));
    makeSecret(password_);
    s2->addWidget(password_);
    s2->addSpacing(10);
    advToggle_ = new QPushButton(addText("free_su_adv"), step2_);
    advToggle_->setObjectName(QStringLiteral("lettra-free-adv"));
    advToggle_->setFlat(true);
    advToggle_->setCursor(Qt::PointingHandCursor);
    advToggle_->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 13.5px; font-weight: 600; padding: 8px 0; text-align: left; }")
                                  .arg(accCss(t.muted)));
    connect(advToggle_, &QPushButton::clicked, this, [this] { setAdvancedOpen(!advancedOpen_); });
    s2->addWidget(advToggle_);
    advanced_ = new QWidget(step2_);
    auto* ac = new QVBoxLayout(advanced_);
    ac->setContentsMargins(0, 4, 0, 0);
    ac->setSpacing(10);
    imap_ = new FreeServerFields(addText("free_su_in"), advanced_);
    imap_->setObjectName(QStringLiteral("lettra-free-imap"));
    smtp_ = new FreeServerFields(addText("free_su_out"), advanced_);
    smtp_->setObjectName(QStringLiteral("lettra-free-smtp"));
    ac->addWidget(imap_);
    ac->addWidget(smtp_);
    s2->addWidget(advanced_);
    column()->addWidget(step2_);

    errorLabel_ = accLabel(QString(), QStringLiteral("font-size: 13px; color: %1;").arg(accCss(MailColors::kError)), body());
    errorLabel_->setObjectName(QStringLiteral("lettra-free-error"));
    errorLabel_->setContentsMargins(0, 10, 0, 0);
    column()->addWidget(errorLabel_);
    column()->addSpacing(16);
    button_ = new QPushButton(body());
    button_->setObjectName(QStringLiteral("lettra-free-go"));
    button_->setFixedHeight(48);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; font-size: 15px;"
                                          " font-weight: 600; } QPushButton:disabled { background: %2; }")
                               .arg(accCss(t.accent), mailColor(t.accent).lighter(130).name()));
    // The ring lies inside the button, on the same spot as its caption. redraw() blanks the
    // caption while the ring is visible so that they do not overlap.
    auto* ringRow = new QHBoxLayout(button_);
    ringRow->setContentsMargins(0, 0, 0, 0);
    ring_ = new quilta::Spinner(18, Qt::white, button_);
    ringRow->addWidget(ring_, 0, Qt::AlignCenter);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (!busy_) quilta::fireAndForget(go());
    });
    column()->addWidget(button_);
    redraw();
}

// Runs before the base class destroys the child widgets, so password_ is still valid here. It
// empties the field however the page is left, not just after a successful link.
AddFreeMailboxScreen::~AddFreeMailboxScreen() { password_->clear(); }

QString AddFreeMailboxScreen::resultText() const { return resultLabel_->text(); }
// Answers from the discovery result rather than the label's visibility, so it does not depend on
// whether the page is on screen.
bool AddFreeMailboxScreen::appPasswordHintShown() const { return discovery_ && discovery_->appPassword; }

void AddFreeMailboxScreen::setAdvancedOpen(bool on) {
    advancedOpen_ = on;
    advanced_->setVisible(on);
}

// Derives the widgets' state from discovery_, busy_ and error_, so code that changes one of these
// has to call it afterwards. It leaves the server fields and the password alone, which keeps the
// user's edits when a link attempt fails.
void AddFreeMailboxScreen::redraw() {
    // After discovery the address stays locked, because linking sends discovery_->email and an
    // edit here would have no effect.
    address_->setEnabled(!discovery_ && !busy_);
    step2_->setVisible(discovery_.has_value());
    if (discovery_) {
        const bool manual = discovery_->manual();
        // Without a provider name the IMAP host stands in, so the "detected" text still names
        // something.
        const QString name = discovery_->providerName.isEmpty() ? discovery_->imap.host : discovery_->providerName;
        resultLabel_->setText(manual ? addText("free_su_manual") : addText("free_su_detected", {{QStringLiteral("name"), name}}));
        resultLabel_->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1;").arg(QString::fromLatin1(manual ? "#7A5B00" : "#137333")));
        // The selector carries the object name because QLabel is itself a QFrame: a bare QFrame
        // rule would also give the label inside its own background and rounded corners.
        result_->setStyleSheet(QStringLiteral("QFrame#lettra-free-result { background: %1; border-radius: 10px; }").arg(QString::fromLatin1(manual ? "#FFF3CD" : "#E6F4EA")));
        result_->setProperty("tone", QString::fromLatin1(manual ? "yellow" : "green"));
        appPw_->setVisible(discovery_->appPassword);
    }
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());
    button_->setEnabled(!busy_);
    button_->setText(busy_ ? QString() : addText(discovery_ ? "free_mb_add" : "free_su_next"));
    ring_->setVisible(busy_);
}

// Runs whichever step is due: discovery while discovery_ is empty, linking afterwards. The click
// handler tests busy_ too, but this check also covers direct callers. An ApiError becomes text on
// the page; other exceptions are rethrown once the page is usable again.
QCoro::Task<void> AddFreeMailboxScreen::go() {
    if (busy_) co_return;
    // The page may be destroyed while a request is awaited. After each co_await, accShown(self) is
    // tested before a member is touched.
    QPointer<AddFreeMailboxScreen> self(this);
    const QString lang = FreeApi::langOf(L::code());
    // The copied pointer lives in the coroutine frame and keeps the api object alive through the
    // request, even if the page and its api_ are gone.
    std::shared_ptr<FreeApi> api = api_;
    if (discovery_) {
        const std::optional<int> imapPort = portToSend(imap_->port()->text(), imap_->securityValue(), true);
        const std::optional<int> smtpPort = portToSend(smtp_->port()->text(), smtp_->securityValue(), false);
        // Nothing has been sent or marked busy yet. The server section is opened because the
        // rejected port may sit in a collapsed block, where the message would make no sense.
        if (!imapPort || !smtpPort) {
            error_ = addText("app_port_range");
            setAdvancedOpen(true);
            redraw();
            co_return;
        }
        busy_ = true;
        error_.clear();
        redraw();
        // Servers come from the fields, so the user's corrections count, while address and user
        // name come from the discovery answer. All are copied into locals before the request.
        const FreeServer imap{imap_->host()->text(), *imapPort, imap_->securityValue()};
        const FreeServer smtp{smtp_->host()->text(), *smtpPort, smtp_->securityValue()};
        const QString email = discovery_->email;
        const QString username = discovery_->username;
        const QString password = password_->text();
        // The outcome is stored rather than handled in the catch blocks, so that one path below
        // resets busy_ for success, refusal and unexpected errors alike.
        std::exception_ptr other;
        std::optional<QString> refused;
        bool done = false;
        try {
            co_await api->addMailbox(email, imap, lang, password, smtp, username);
            done = true;
        } catch (const ApiError& e) {
            refused = errText(e);
        } catch (...) {
            other = std::current_exception();
        }
        if (!accShown(self)) co_return;
        busy_ = false;
        if (refused) error_ = *refused;
        if (done) {
            // The password goes before the page closes. closePage() comes last and hands true to
            // the opener; no member is used after it.
            password_->clear();
            redraw();
            closePage(this, true);
            co_return;
        }
        redraw();
        if (other) std::rethrow_exception(other);
        co_return;
    }
    busy_ = true;
    error_.clear();
    redraw();
    const QString typed = address_->text();
    std::optional<FreeDiscovery> found;
    std::exception_ptr other;
    std::optional<QString> refused;
    try {
        found = co_await api->discover(typed, lang);
    } catch (const ApiError& e) {
        refused = errText(e);
    } catch (...) {
        other = std::current_exception();
    }
    if (!accShown(self)) co_return;
    busy_ = false;
    if (refused) error_ = *refused;
    if (found) {
        // Setting discovery_ moves the page to the linking step. The found servers are copied into
        // editable fields, and from here on the fields, not this copy, decide which servers are
        // sent.
        discovery_ = found;
        imap_->host()->setText(found->imap.host);
        imap_->port()->setText(QString::number(found->imap.port));
        imap_->setSecurity(found->imap.security);
        smtp_->host()->setText(found->smtp.host);
        smtp_->port()->setText(QString::number(found->smtp.port));
        smtp_->setSecurity(found->smtp.security);
        // Opens the server section when the settings were guessed or must be entered by hand, as
        // the user then has to check them; otherwise it starts closed.
        setAdvancedOpen(found->manual() || found->guess());
    }
    redraw();
    if (other) std::rethrow_exception(other);
}

}  // namespace lettra
