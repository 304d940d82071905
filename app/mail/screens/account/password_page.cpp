/*
 * Changes the mailbox password through a form and then a result view, both held in one stacked
 * widget. The button starts go(), which checks the new pair locally, locks the form, sends the
 * request and either shows the result or unlocks the form with an error toast. Two members steer
 * this: busy_ marks a request under way, and a non-empty result_ marks the change as done, after
 * which go() does nothing more. The typed passwords stay in the fields after a failure and are
 * cleared on success and on destruction.
 */
#include "mail/screens/account/password_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// Builds a tinted box with an icon and wrapping text, used for both the warning and the result.
// The colours are 0xAARRGGBB values, of which name() keeps only "#rrggbb". The text size also
// picks the icon: 12.5 gives 16 pixels, 13.5 gives 18.
QWidget* passwordNoticeBox(const QString& icon, const QString& text, quint32 ink, quint32 fill, quint32 border, double px, int pad) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("lettra-pw-box"));
    // The leading dot limits the rule to plain QFrame objects. QLabel derives from QFrame, so
    // without the dot the icon label inside would get a background and border too.
    box->setStyleSheet(QStringLiteral(".QFrame { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(QColor::fromRgba(fill).name(), QColor::fromRgba(border).name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(10);
    auto* i = new QLabel(box);
    i->setPixmap(QPixmap::fromImage(KIcon::image(icon, px > 13 ? 18 : 16, QColor::fromRgba(ink), box->devicePixelRatioF())));
    row->addWidget(i, 0, Qt::AlignTop);
    auto* label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("lettra-pw-box-text"));
    // The result text can come from the server's reply, so it is shown literally and not read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: %1px; line-height: 145%; color: %2; background: transparent; border: none;")
                             .arg(px)
                             .arg(QColor::fromRgba(ink).name()));
    row->addWidget(label, 1);
    return box;
}
}  // namespace

QString PasswordPage::refusal(const QString& next, const QString& confirmation) {
    // The length is tested first, so a short pair that also differs reports only "app_pw_min8".
    // size() counts UTF-16 units of the untrimmed text: eight letters pass, spaces count, and a
    // character outside the basic plane counts as two.
    if (next.size() < kMinLength) return QStringLiteral("app_pw_min8");
    if (next != confirmation) return QStringLiteral("pf_pw_mismatch");
    return {};
}

PasswordPage::PasswordPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-password-page"));
    const KTokens& t = lettraTheme().tokens;
    auto* col = mailSurfaceColumn(this);
    col->addWidget(pageBar(this, L::t(QStringLiteral("pf_change_pw"))));
    views_ = new QStackedWidget(this);
    col->addWidget(views_, 1);

    auto* form = new QWidget;
    auto* fc = new QVBoxLayout(form);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(0);
    auto* scroll = new QScrollArea(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* ic = new QVBoxLayout(inner);
    ic->setContentsMargins(16, 8, 16, 28);
    ic->setSpacing(0);
    // Adds one masked field and returns its line edit. The key serves twice, as the label's text
    // key and in the object name: "pf_pw_cur" gives "lettra-pf_pw_cur".
    const auto field = [&](const char* key, int top) {
        TextOptions o;
        o.hidden = true;
        o.top = top;
        auto* f = new Text(L::t(QString::fromLatin1(key)), QString(), o, inner);
        f->field()->setObjectName(QStringLiteral("lettra-") + QString::fromLatin1(key));
        ic->addWidget(f);
        return f->field();
    };
    current_ = field("pf_pw_cur", 8);
    next_ = field("pf_pw_new", 18);
    confirmation_ = field("pf_pw_con", 18);
    ic->addSpacing(14);
    ic->addWidget(passwordNoticeBox(QStringLiteral("info"), htmlToText(L::t(QStringLiteral("pf_pw_hint"))), 0xFF9A3412, 0xFFFFF7ED, 0xFFFED7AA,
                                    12.5, 12));
    ic->addSpacing(8);
    QLabel* note = mutedLine(hostNote(), 12, inner);
    note->setObjectName(QStringLiteral("lettra-pw-note"));
    ic->addWidget(note);
    ic->addStretch();
    scroll->setWidget(inner);
    fc->addWidget(scroll, 1);
    // The button sits outside the scroll area, so it stays in view however far the fields are
    // scrolled.
    auto* bottom = new QWidget(form);
    auto* bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(16, 0, 16, 12);
    go_ = new QPushButton(L::t(QStringLiteral("pf_pw_go")), bottom);
    go_->setObjectName(QStringLiteral("lettra-pw-go"));
    go_->setMinimumHeight(48);
    go_->setCursor(Qt::PointingHandCursor);
    go_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; font-size: 15px;"
                                      " font-weight: 600; } QPushButton:disabled { background: %2; }")
                           .arg(mailColor(t.accent).name(), mailColor(t.muted).name()));
    bl->addWidget(go_);
    fc->addWidget(bottom);
    views_->addWidget(form);
    QPointer<PasswordPage> self(this);
    connect(go_, &QPushButton::clicked, this, [self] {
        if (self && !self->busy_) quilta::fireAndForget(self->go());
    });
}

// The child widgets are still alive here, as the QWidget base destroys them only after this body
// has run.
PasswordPage::~PasswordPage() { clearFields(); }

void PasswordPage::clearFields() {
    for (QLineEdit* f : {current_, next_, confirmation_}) f->clear();
}

void PasswordPage::setBusy(bool on) {
    busy_ = on;
    for (QLineEdit* f : {current_, next_, confirmation_}) f->setEnabled(!on);
    go_->setEnabled(!on);
    go_->setText(L::t(on ? QStringLiteral("app_pw_sending") : QStringLiteral("pf_pw_go")));
}

QCoro::Task<void> PasswordPage::go() {
    // go() is public, so it guards itself and does not count on the button being disabled.
    if (busy_ || !result_.isEmpty()) co_return;
    const QString refused = refusal(next_->text(), confirmation_->text());
    if (!refused.isEmpty()) {
        MailMessageBar::I().toast(L::t(refused), true);
        co_return;
    }
    QPointer<PasswordPage> self(this);
    setBusy(true);
    // The texts are copied into the coroutine, so the request does not depend on the fields once
    // it is under way.
    const QString currentText = current_->text();
    const QString nextText = next_->text();
    try {
        MailApi api(AppState::instance());
        const QJsonObject reply = co_await api.changePassword(currentText, nextText);
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        const QJsonValue message = reply.value(QStringLiteral("message"));
        // A string is taken as it is and a number is written out, so 12 becomes "12"; a missing
        // message or another type leaves the text empty, and the standard wording steps in.
        QString text = message.isString() ? message.toString() : (message.isDouble() ? QString::number(message.toDouble()) : QString());
        if (text.isEmpty()) text = L::t(QStringLiteral("pf_pw_registered"));
        result_ = text;
        setBusy(false);
        showResult();
    } catch (...) {
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        // The fields keep their text, so a person can correct one entry and send again.
        setBusy(false);
        MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
}

void PasswordPage::showResult() {
    // The form stays in the stack behind the result, so its fields are emptied here and remain
    // valid for the destructor.
    clearFields();
    resultView_ = new QWidget;
    auto* rc = new QVBoxLayout(resultView_);
    rc->setContentsMargins(16, 16, 16, 16);
    QWidget* box = passwordNoticeBox(QStringLiteral("check"), result_, 0xFF137333, 0xFFE6F4EA, 0xFFB7E1C2, 13.5, 14);
    // Replaces the name given by the helper, so "lettra-pw-box" still finds only the warning on
    // the form.
    box->setObjectName(QStringLiteral("lettra-pw-result"));
    rc->addWidget(box);
    rc->addStretch();
    views_->addWidget(resultView_);
    views_->setCurrentWidget(resultView_);
}

}  // namespace lettra
