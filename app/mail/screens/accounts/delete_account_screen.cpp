/*
 * Builds the page that deletes the signed-in mail account and runs the request behind it. The
 * constructor lays the form out once; from then on follow() derives the state of the controls from
 * busy_ and the typed word. submit() is a coroutine that asks for a last confirmation, locks the
 * form, sends the request, ends the sign-in and closes the mail pages, or unlocks the form and
 * shows the error. The page can go away during a wait, so submit() watches it through a QPointer
 * and checks that before it uses a member again.
 */
#include "mail/screens/accounts/delete_account_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/net/app_config.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
QString delText(const char* key, const TextValues& values = {}) { return L::t(QString::fromLatin1(key), values); }
}  // namespace

QString DeleteAccountScreen::publicAddress() { return quilta::AppConfig::dorvex(QStringLiteral("modules/email/excluir-conta.php")); }
QString DeleteAccountScreen::word() { return delText("app_delete_account_word"); }
// Only outer spaces are dropped and letter case is ignored on both sides: if the word were DELETE,
// " delete " would pass and "delete it" would not.
bool DeleteAccountScreen::typedOk(const QString& typed) { return typed.trimmed().toUpper() == word().toUpper(); }
// Reads the state anew at each call, so the answer can change when the sign-in ends; callers that
// need it across a wait must keep a copy.
bool DeleteAccountScreen::freeAccount() {
    const std::optional<Me>& me = AppState::instance().me();
    return me && me->free;
}

QString DeleteAccountScreen::warningText() const { return warning_->text(); }
QString DeleteAccountScreen::introText() const { return intro_->text(); }
QString DeleteAccountScreen::counterText() const { return counter_->text(); }

// The kind of account is read once here and fixes the warning and the intro for the life of the
// page. follow() uses reason_, confirm_, button_ and ring_, so it may run only after all four
// exist, which is why it is the last call.
DeleteAccountScreen::DeleteAccountScreen(QWidget* parent)
    : AccPage(delText("app_delete_account"), QMargins(16, 8, 16, 32), parent) {
    setObjectName(QStringLiteral("lettra-delete-account"));
    const KTokens& t = lettraTheme().tokens;
    const bool free = freeAccount();
    auto* warn = new QFrame(body());
    warn->setObjectName(QStringLiteral("lettra-delete-warning"));
    // The selector names this one frame because QLabel derives from QFrame: a plain QFrame rule
    // would also draw the border and background around the icon and the text inside.
    warn->setStyleSheet(QStringLiteral("QFrame#lettra-delete-warning { background: #FFF7ED; border: 1px solid #FED7AA; border-radius: 12px; }"));
    auto* wr = new QHBoxLayout(warn);
    wr->setContentsMargins(14, 14, 14, 14);
    wr->setSpacing(10);
    auto* icon = new QLabel(warn);
    icon->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("alert"), 18, QColor(0x9A, 0x34, 0x12), 2.0)));
    icon->setFixedSize(18, 18);
    icon->setScaledContents(true);
    wr->addWidget(icon, 0, Qt::AlignTop);
    warning_ = accLabel(delText(free ? "free_del_warn" : "app_delete_account_warn"), QStringLiteral("font-size: 13px; color: #9A3412;"), warn);
    wr->addWidget(warning_, 1);
    column()->addWidget(warn);
    column()->addSpacing(18);
    // Without a signed-in user only the address block is left out; the rest of the form is still
    // built.
    if (const std::optional<Me>& me = AppState::instance().me()) {
        column()->addWidget(accLabel(delText("email"), QStringLiteral("font-size: 12.5px; font-weight: 600; color: %1;").arg(accCss(t.muted)), body()));
        column()->addSpacing(4);
        auto* who = accLabel(me->email, QStringLiteral("font-size: 15px; color: %1;").arg(accCss(t.text)), body());
        who->setObjectName(QStringLiteral("lettra-delete-email"));
        column()->addWidget(who);
        column()->addSpacing(18);
    }
    intro_ = accLabel(delText(free ? "free_del_sub" : "app_delete_account_sub"), QStringLiteral("font-size: 13px; color: %1;").arg(accCss(t.muted)), body());
    column()->addWidget(intro_);
    column()->addSpacing(18);
    column()->addWidget(new Label(delText("app_delete_account_reason")));
    const QString fieldCss = QStringLiteral("background: %1; border: 1px solid %2; border-radius: 10px; padding: 6px 10px; font-size: 15px; color: %3;")
                                 .arg(accCss(t.background), accCss(t.divider), accCss(t.text));
    reason_ = new QPlainTextEdit(body());
    reason_->setObjectName(QStringLiteral("lettra-delete-reason"));
    reason_->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fieldCss));
    // The field grows between three and five text lines plus 24 pixels: a line spacing of 20 gives
    // 84 to 124.
    const int line = reason_->fontMetrics().lineSpacing();
    reason_->setMinimumHeight(line * 3 + 24);
    reason_->setMaximumHeight(line * 5 + 24);
    column()->addWidget(reason_);
    counter_ = accLabel(QString(), QStringLiteral("font-size: 11.5px; color: %1;").arg(accCss(t.muted)), body(), false);
    counter_->setObjectName(QStringLiteral("lettra-delete-counter"));
    counter_->setAlignment(Qt::AlignRight);
    column()->addWidget(counter_);
    // setPlainText() emits textChanged again, so the cut runs this handler a second time and that
    // inner run writes the counter; the outer one just returns. With 503 characters pasted, the
    // text is cut to 500 and the inner run shows "500/500". Replacing the text puts the cursor at
    // the start, hence the move to the end.
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = reason_->toPlainText();
        if (text.size() > kReasonMax) {
            reason_->setPlainText(text.left(kReasonMax));
            reason_->moveCursor(QTextCursor::End);
            return;
        }
        counter_->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kReasonMax));
    });
    column()->addWidget(new Label(delText("app_delete_account_type", {{QStringLiteral("word"), word()}}), 10));
    confirm_ = new QLineEdit(body());
    confirm_->setObjectName(QStringLiteral("lettra-delete-word"));
    confirm_->setPlaceholderText(word());
    confirm_->setMinimumHeight(44);
    // These are hints for input methods only; small letters can still arrive and typedOk() accepts
    // them.
    confirm_->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    confirm_->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldCss));
    connect(confirm_, &QLineEdit::textChanged, this, &DeleteAccountScreen::follow);
    column()->addWidget(confirm_);
    column()->addSpacing(20);
    button_ = new QPushButton(delText("app_delete_account"), body());
    button_->setObjectName(QStringLiteral("lettra-delete-go"));
    button_->setFixedHeight(48);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(QStringLiteral("QPushButton { background: #D93025; color: white; border: none; border-radius: 10px; font-size: 15px;"
                                          " font-weight: 600; } QPushButton:disabled { background: %1; color: %2; }")
                               .arg(accCss(t.divider), accCss(t.muted)));
    // The spinner lies inside the button, centred over the place of its text, which follow()
    // empties while busy.
    auto* ringRow = new QHBoxLayout(button_);
    ringRow->setContentsMargins(0, 0, 0, 0);
    ring_ = new quilta::Spinner(20, Qt::white, button_);
    ringRow->addWidget(ring_, 0, Qt::AlignCenter);
    // submit() tests busy_ but not the word, so the word has to be tested here before the
    // coroutine starts.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (!busy_ && typedOk(confirm_->text())) quilta::fireAndForget(submit());
    });
    column()->addWidget(button_);
    column()->addSpacing(26);
    auto* divider = new QFrame(body());
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(accCss(t.divider)));
    column()->addWidget(divider);
    column()->addSpacing(14);
    column()->addWidget(accLabel(delText("app_delete_account_public"), QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), body()));
    column()->addSpacing(8);
    browser_ = new QPushButton(delText("app_open_in_browser"), body());
    browser_->setObjectName(QStringLiteral("lettra-delete-browser"));
    makeOutlined(browser_);
    browser_->setIcon(QIcon(QPixmap::fromImage(KIcon::image(QStringLiteral("external"), 16, mailColor(t.accent), 2.0))));
    connect(browser_, &QPushButton::clicked, this, &DeleteAccountScreen::openPublicPage);
    column()->addWidget(browser_, 0, Qt::AlignLeft);
    column()->addSpacing(6);
    auto* address = accLabel(publicAddress(), QStringLiteral("font-size: 12px; color: %1;").arg(accCss(t.muted)), body());
    address->setObjectName(QStringLiteral("lettra-delete-address"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column()->addWidget(address);
    // No textChanged has fired yet, so the first "0/500" is written by hand.
    counter_->setText(QStringLiteral("0/%1").arg(kReasonMax));
    follow();
}

// Must be called after each change of busy_, which has no signal of its own; edits of the word
// arrive through textChanged.
void DeleteAccountScreen::follow() {
    reason_->setReadOnly(busy_);
    reason_->setEnabled(!busy_);
    confirm_->setEnabled(!busy_);
    button_->setEnabled(!busy_ && typedOk(confirm_->text()));
    button_->setText(busy_ ? QString() : delText("app_delete_account"));
    ring_->setVisible(busy_);
}

QCoro::Task<void> DeleteAccountScreen::submit() {
    if (busy_) co_return;
    QPointer<DeleteAccountScreen> self(this);
    // Kept from before the request: freeAccount() is false without a user, so asking after
    // signOut() could pick the hosted mailbox's message for a free account.
    const bool free = freeAccount();
    const QString title = delText("app_delete_account_confirm");
    const QString warning = delText(free ? "free_del_warn" : "app_delete_account_warn");
    const QString label = delText("app_delete_account");
    const bool ok = co_await askDanger(this, title, warning, label);
    // The page check stands before busy_, a member that may be read only while the page exists.
    // busy_ is tested again because two calls can both have been waiting in the dialog; the later
    // one stops here.
    if (!ok || !accShown(self) || busy_) co_return;
    busy_ = true;
    follow();
    const QString reason = reason_->toPlainText().trimmed();
    // A local of the coroutine, not a member, so closing the page does not destroy it during the
    // request.
    MailApi api(AppState::instance());
    std::exception_ptr failure;
    bool shownWhenAccepted = false;
    try {
        co_await api.deleteAccount(reason);
        // Closed during the request: the sign-in still ends, but nothing more is shown.
        shownWhenAccepted = accShown(self);
        co_await AppState::instance().signOut(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!accShown(self)) co_return;
        // The reason and the word stay in their fields, so the user can try again at once.
        busy_ = false;
        follow();
        MailMessageBar::I().toast(errText(failure), true);
        co_return;
    }
    // Goes by the state noted before signOut(), so the message still appears if signing out itself
    // took the page off the screen. The pointer is tested once more below because the page may be
    // gone by then.
    if (!shownWhenAccepted) co_return;
    MailMessageBar::I().toast(delText(free ? "free_del_ok" : "app_delete_account_ok"));
    if (self) closeMailPagesToRoot(self);
}

void DeleteAccountScreen::openPublicPage() { openWeb(this, publicAddress()); }

}  // namespace lettra
