/*
 * Lets the user edit recovery addresses and two phone numbers and sends them together as one
 * nested body. The list of address fields is the reference for the rows: adding and removing
 * change it along with the layout, then relayout decides whether the remove buttons show. Saving
 * reads the fields in that order, runs them through the check and submits only if no address was
 * rejected. The save button inherited from the base page is rewired to this page's own save.
 */
#include "mail/screens/account/recovery_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

// Cleans first and tests afterwards, so `emails` holds every non-blank entry even when one is
// invalid; callers must look at `invalid` before using it. Input of " BOB " and "" gives just
// "bob", which is also the text reported if the test rejects it. Duplicates are kept, and an
// all-blank input passes with an empty list.
RecoveryPage::Check RecoveryPage::check(const QStringList& typed) {
    Check out;
    for (const QString& t : typed) {
        const QString a = t.trimmed().toLower();
        if (!a.isEmpty()) out.emails << a;
    }
    for (const QString& a : out.emails)
        if (!looksLikeEmail(a)) {
            // Never empty, since blanks were dropped above; that is why an empty `invalid` can
            // mean "all passed".
            out.invalid = a;
            break;
        }
    return out;
}

RecoveryPage::RecoveryPage(Ctl* ctl, QWidget* parent)
    : SubPage(L::t(QStringLiteral("set_tab_recuperacao")), nullptr, parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-recovery"));
    const KTokens& t = lettraTheme().tokens;
    // Works on a copy, and falls back to empty settings when there is no controller or nothing is
    // loaded yet, so the page can still be built.
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    auto* heading = new QLabel(L::t(QStringLiteral("set_rec_label")));
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    addRow(heading);
    addRow(new Hint(L::t(QStringLiteral("set_rec_hint")), 6));
    addRow(new Label(L::t(QStringLiteral("set_rec_emails")), 18));
    // The rows get a container of their own, so that fields added later land above the add button
    // and not at the end of the page.
    list_ = new QWidget;
    listCol_ = new QVBoxLayout(list_);
    listCol_->setContentsMargins(0, 0, 0, 0);
    listCol_->setSpacing(8);
    addRow(list_);
    // The maximum is tested in addAddress, not here: every stored address gets a row.
    for (const QString& e : s.recoveryEmails) appendField(e);
    // Keeps the rule that at least one row exists, blank if need be.
    if (fields_.isEmpty()) appendField(QString());
    addRow(gap(8));
    add_ = new QPushButton(KIcon::icon(QStringLiteral("plus"), 16, mailColor(t.accent)), L::t(QStringLiteral("set_rec_add_email")));
    add_->setObjectName(QStringLiteral("lettra-rec-add"));
    add_->setCursor(Qt::PointingHandCursor);
    add_->setMinimumHeight(40);
    add_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 10px; padding: 0 14px;"
                                       " color: %2; font-weight: 600; }")
                            .arg(mailColor(t.divider).name(), mailColor(t.accent).name()));
    auto* addRowBox = new QWidget;
    auto* ar = new QHBoxLayout(addRowBox);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->addWidget(add_);
    ar->addStretch();
    addRow(addRowBox);
    QPointer<RecoveryPage> self(this);
    connect(add_, &QPushButton::clicked, this, [self] {
        if (self) self->addAddress();
    });
    TextOptions phone;
    phone.placeholder = QStringLiteral("090-1234-5678");
    phone.phone = true;
    phone.top = 18;
    auto* phoneText = new Text(L::t(QStringLiteral("set_phone")), s.recoveryPhone, phone);
    phone_ = phoneText->field();
    phone_->setObjectName(QStringLiteral("lettra-rec-phone"));
    addRow(phoneText);
    // Copies the phone options, so both fields differ only in their placeholder.
    TextOptions wa = phone;
    wa.placeholder = QStringLiteral("+81 90-1234-5678");
    auto* waText = new Text(QStringLiteral("WhatsApp"), s.recoveryWhatsapp, wa);
    whatsapp_ = waText->field();
    whatsapp_->setObjectName(QStringLiteral("lettra-rec-whatsapp"));
    addRow(waText);
    addRow(new Hint(L::t(QStringLiteral("set_rec_sms_hint")), 10));
    // Drops every connection from the button's signals, including any made by the base class, so
    // that a click runs only the save connected next.
    disconnect(saveButton(), nullptr, nullptr, nullptr);
    connect(saveButton(), &QPushButton::clicked, this, [self] {
        // A click while a save is still running is ignored. The slot cannot await, so the task is
        // started and left to finish by itself.
        if (self && !self->busy()) quilta::fireAndForget(self->save());
    });
}

void RecoveryPage::appendField(const QString& text) {
    const KTokens& t = lettraTheme().tokens;
    // The row must stay the direct parent of its field: relayout, removeButtons and removeAddress
    // all find the row through field->parentWidget().
    auto* row = new QWidget(list_);
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(4);
    auto* field = new QLineEdit(text, row);
    field->setObjectName(QStringLiteral("lettra-rec-email"));
    field->setPlaceholderText(L::t(QStringLiteral("set_rec_email_ph")));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    field->setMinimumHeight(44);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 12px;"
                                        " font-size: 15px; color: %3; } QLineEdit:focus { border-color: %4; }")
                             .arg(mailColor(t.background).name(), mailColor(t.divider).name(), mailColor(t.text).name(),
                                  mailColor(t.accent).name()));
    rl->addWidget(field, 1);
    auto* remove = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("remove")), row, 20, 44);
    remove->setObjectName(QStringLiteral("lettra-rec-remove"));
    rl->addWidget(remove);
    QPointer<RecoveryPage> self(this);
    QPointer<QLineEdit> which(field);
    // Bound to the field itself and not to its position, because positions shift when an earlier
    // row is removed.
    connect(remove, &QAbstractButton::clicked, this, [self, which] {
        if (self && which) self->removeAddress(which);
    });
    listCol_->addWidget(row);
    // Has to come before relayout, which counts this list: the second field is what makes both
    // remove buttons appear.
    fields_ << field;
    relayout();
}

void RecoveryPage::relayout() {
    const bool removable = fields_.size() >= 2;
    for (QLineEdit* f : fields_)
        if (auto* b = f->parentWidget()->findChild<KIconButton*>()) b->setVisible(removable);
}

QList<QLineEdit*> RecoveryPage::addressFields() const { return fields_; }

QList<KIconButton*> RecoveryPage::removeButtons() const {
    QList<KIconButton*> out;
    // Asks isHidden and not isVisible, as a button counts as not visible until the page itself is
    // on screen.
    for (QLineEdit* f : fields_)
        if (auto* b = f->parentWidget()->findChild<KIconButton*>(); b && !b->isHidden()) out << b;
    return out;
}

void RecoveryPage::addAddress() {
    if (fields_.size() >= kMaxAddresses) {
        MailMessageBar::I().toast(L::t(QStringLiteral("set_rec_max3")));
        return;
    }
    appendField(QString());
    fields_.last()->setFocus();
}

void RecoveryPage::removeAddress(QLineEdit* field) {
    const int at = int(fields_.indexOf(field));
    // A field that is not in the list, for instance one already removed, is ignored.
    if (at < 0) return;
    // Leaves the list at once, so a save started before the row is really deleted no longer reads
    // it.
    fields_.removeAt(at);
    QWidget* row = field->parentWidget();
    listCol_->removeWidget(row);
    row->hide();
    // The call can come from the click of a button inside this very row, so the deletion waits for
    // the event loop; hiding makes the row vanish right away.
    row->deleteLater();
    // The remove button is hidden on a single row, but a direct call can still take the last one,
    // and a blank row then replaces it.
    if (fields_.isEmpty()) appendField(QString());
    relayout();
}

QCoro::Task<void> RecoveryPage::save() {
    QStringList typed;
    for (QLineEdit* f : fields_) typed << f->text();
    const Check c = check(typed);
    // Returns before the page is marked busy, so there is nothing to reset here.
    if (!c.invalid.isEmpty()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("err_prefix")) + c.invalid, true);
        co_return;
    }
    QPointer<RecoveryPage> self(this);
    // All three keys are sent each time. The numbers are only trimmed, not tested, and a cleared
    // field goes out as an empty string.
    quilta::OrderedJsonObject recovery{{QStringLiteral("emails"), QJsonArray::fromStringList(c.emails)},
                                       {QStringLiteral("phone"), phone_->text().trimmed()},
                                       {QStringLiteral("whatsapp"), whatsapp_->text().trimmed()}};
    quilta::OrderedJsonObject body;
    body.insert(QStringLiteral("recovery"), recovery);
    // Set before the first await, so that a second click already finds the page busy.
    setBusy(true);
    const QPointer<QWidget> context(this);
    // Local copies live in the coroutine's frame and stay usable if the page is destroyed during
    // the request.
    const QPointer<Ctl> ctl = ctl_;
    co_await submit(context, ctl, body, false);
    // The page may have been closed or deleted by now, and then its busy state must not be
    // touched.
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    setBusy(false);
}

}  // namespace lettra
