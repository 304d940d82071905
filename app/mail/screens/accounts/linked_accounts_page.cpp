/*
 * Shows the linked mailboxes as cards and runs the switch, removal and adding of mailboxes as
 * coroutines. ContasPage keeps the list, the last load error and the set of addresses with a
 * running action; redraw() rebuilds the cards from these, so actions change the state and then
 * redraw. AddAccountPage links a mailbox and closes with its address, which openAdd() passes to
 * afterAdd() for a reload and a switch. The page can go away during any request, so each coroutine
 * holds a QPointer to it and checks accShown() before using members again.
 */
#include "mail/screens/accounts/linked_accounts_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
QString linkedText(const char* key) { return L::t(QString::fromLatin1(key)); }

QPushButton* linkedMainButton(const QString& text, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* b = new QPushButton(text, parent);
    b->setFixedHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; font-size: 15px;"
                                    " font-weight: 600; } QPushButton:disabled { background: %2; color: %3; }")
                         .arg(accCss(t.accent), accCss(t.divider), accCss(t.muted)));
    return b;
}
}  // namespace

// ---- AccountCard ----

QString AccountCard::detailLine(const MailAccount& a) {
    // lastLogin counts milliseconds since the epoch, and zero or less means no known access. The
    // IP is shown only together with an access time. With lastLogin 0 the server is used, and with
    // no imapHost either the result is empty and the constructor leaves the third line out.
    if (a.lastLogin > 0) {
        QString line = linkedText("acc_last_access") + longDate(QDateTime::fromMSecsSinceEpoch(a.lastLogin));
        if (!a.lastIp.isEmpty()) line += QStringLiteral(" · IP ") + a.lastIp;
        return line;
    }
    if (!a.imapHost.isEmpty()) return linkedText("acc_server") + a.imapHost;
    return {};
}

// A card is a snapshot of one account: it has no update path, and ContasPage::redraw() makes new
// cards instead. An empty onUse or onRemove means that the button is not created.
AccountCard::AccountCard(const MailAccount& a, bool busy, std::function<void()> onUse, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), active_(a.active), busy_(busy), photo_(a.hasAvatar), pill_(a.primary) {
    setObjectName(QStringLiteral("lettra-acc-card"));
    setProperty("email", a.email);
    const KTokens& t = lettraTheme().tokens;
    title_ = a.displayName.isEmpty() ? a.email : a.displayName;
    detail_ = detailLine(a);
    auto* outer = new QVBoxLayout(this);
    // The 10 pixels at the bottom are the gap between cards. paintEvent() subtracts the same 10,
    // so the two numbers have to change together.
    outer->setContentsMargins(0, 0, 0, 10);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);
    KAvatarLook look;
    look.name = title_;
    look.email = a.email;
    look.size = 40;
    look.photo = a.hasAvatar;
    auto* avatar = new KAvatar(look, this);
    avatar->setFixedSize(40, 40);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* name = new MailElidedLabel(title_, this);
    name->setStyleSheet(QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1;").arg(accCss(t.text)));
    name->setObjectName(QStringLiteral("lettra-acc-title"));
    name->setToolTip(title_);
    head->addWidget(name);
    if (a.primary) {
        auto* pill = new Pill(linkedText("acc_profile"), std::nullopt, std::nullopt, std::nullopt, this);
        head->addWidget(pill);
    }
    head->addStretch(1);
    col->addLayout(head);
    auto* mail = accLabel(a.email, QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), this, false);
    // Ignored makes the layout disregard the text's natural width, so a long address cannot push
    // the card wider than the page. The detail line gets the same treatment.
    mail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    col->addWidget(mail);
    if (!detail_.isEmpty()) {
        auto* third = accLabel(detail_, QStringLiteral("font-size: 11.5px; color: %1;").arg(accCss(t.muted)), this, false);
        third->setObjectName(QStringLiteral("lettra-acc-detail"));
        third->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        col->addWidget(third);
    }
    row->addLayout(col, 1);
    // While busy the ring takes the place of both buttons, so a second action on this mailbox
    // cannot be started from the card. use_ and remove_ then stay null, and so do useButton() and
    // removeButton().
    if (busy) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("lettra-acc-busy"));
        box->setFixedSize(44, 44);
        auto* c = new QHBoxLayout(box);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(new quilta::Spinner(18, mailColor(t.accent), box), 0, Qt::AlignCenter);
        row->addWidget(box);
    } else {
        if (onUse) {
            auto* use = new KIconButton(QStringLiteral("check"), linkedText("acc_use_this"), this);
            use->setObjectName(QStringLiteral("lettra-acc-use"));
            connect(use, &QAbstractButton::clicked, this, [onUse] { onUse(); });
            row->addWidget(use);
            use_ = use;
        }
        if (onRemove) {
            auto* rm = new KIconButton(QStringLiteral("trash"), linkedText("acc_remove_here"), this);
            rm->setObjectName(QStringLiteral("lettra-acc-remove"));
            rm->setColor(mailColor(MailColors::kError));
            connect(rm, &QAbstractButton::clicked, this, [onRemove] { onRemove(); });
            row->addWidget(rm);
            remove_ = rm;
        }
    }
    outer->addLayout(row);
}

void AccountCard::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves out the bottom gap, then moves in by half a pixel so the 1-pixel border fills whole
    // pixels. For a card 100 high the frame runs from 0.5 to 89.5, and its lines cover 0 to 1 and
    // 89 to 90.
    const QRectF box = QRectF(rect().adjusted(0, 0, 0, -10)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(mailColor(active_ ? t.accent : t.divider), 1));
    p.setBrush(mailColor(active_ ? t.accentWeak : t.background));
    p.drawRoundedRect(box, 12, 12);
}

// ---- ContasPage ----

ContasPage::ContasPage(Ctl* ctl, QWidget* parent)
    : AccPage(linkedText("set_tab_contas"), QMargins(16, 12, 16, 28), parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-linked-page"));
    const KTokens& t = lettraTheme().tokens;
    auto* head = new QWidget(body());
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(accLabel(linkedText("set_acc_label"), QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(accCss(t.text)), head), 1);
    headRow->addWidget(new Pill(linkedText("set_acc_upto5"), std::nullopt, std::nullopt, std::nullopt, head));
    column()->addWidget(head);
    column()->addWidget(new Hint(linkedText("set_acc_hint"), 6));
    column()->addWidget(gap(14));
    list_ = new QWidget(body());
    list_->setObjectName(QStringLiteral("lettra-linked-list"));
    auto* listCol = new QVBoxLayout(list_);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(0);
    column()->addWidget(list_);
    column()->addWidget(gap(8));
    add_ = linkedMainButton(QString(), body());
    add_->setObjectName(QStringLiteral("lettra-linked-add"));
    add_->setIcon(QIcon(QPixmap::fromImage(KIcon::image(QStringLiteral("plus"), 18, Qt::white, 2.0))));
    column()->addWidget(add_);
    connect(add_, &QPushButton::clicked, this, &ContasPage::openAdd);
    // With neither a list nor an error yet, this first redraw() shows the loading ring. load()
    // starts last because its own redraw() needs list_ and add_ to exist.
    redraw();
    quilta::fireAndForget(load());
}

// Direct children are enough, since redraw() creates the cards with list_ as parent. It also
// detaches old cards at once, so those still waiting for deletion are not returned.
QList<AccountCard*> ContasPage::cards() const { return list_->findChildren<AccountCard*>(QString(), Qt::FindDirectChildrenOnly); }

// Throws away the content of list_ and builds it again as an error, a ring or the cards, then sets
// the add button.
void ContasPage::redraw() {
    auto* col = static_cast<QVBoxLayout*>(list_->layout());
    while (QLayoutItem* item = col->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both need freeing. The widget
        // is deleted later because redraw() can run inside the click of a button on that very
        // card, by way of switchTo(), and deleting it there would destroy the sender during its
        // own signal.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    QPointer<ContasPage> self(this);
    // The error view appears only while no list has ever been loaded. After a later failed reload
    // accounts_ still has its value, and the cards stay.
    if (!accounts_ && error_) {
        auto* err = new KError(error_, [self] {
            if (self) quilta::fireAndForget(self->load());
        }, list_);
        err->setObjectName(QStringLiteral("lettra-linked-error"));
        err->setMinimumHeight(200);
        col->addWidget(err);
    } else if (!accounts_) {
        auto* ring = new quilta::Spinner(28, mailColor(lettraTheme().tokens.accent), list_);
        ring->setObjectName(QStringLiteral("lettra-linked-loading"));
        col->addWidget(ring, 0, Qt::AlignHCenter);
    } else {
        for (const MailAccount& a : *accounts_) {
            // Copied for the callbacks: a reference into accounts_ would dangle once load()
            // replaces the list.
            const QString email = a.email;
            std::function<void()> use;
            std::function<void()> rm;
            // The active mailbox gets no "use" button, and a mailbox not marked removable gets no
            // "remove" button. Both callbacks check self, as they may outlive the page.
            if (!a.active) use = [self, email] {
                if (self) quilta::fireAndForget(self->switchTo(email));
            };
            if (a.removable) rm = [self, email] {
                if (self) quilta::fireAndForget(self->remove(email));
            };
            // The busy state is looked up by address, so a ring survives the rebuild that load()
            // causes in the middle of an action.
            col->addWidget(new AccountCard(a, busy_.contains(email), use, rm, list_));
        }
    }
    // Before the first list arrives the count is 0 and adding is allowed. With kLimit at 5, four
    // mailboxes leave the button enabled; five disable it and append the limit text to its
    // caption.
    const int count = accounts_ ? int(accounts_->size()) : 0;
    add_->setText(linkedText("acc_add") + (canAdd(count) ? QString() : linkedText("acc_limit5")));
    add_->setEnabled(canAdd(count));
}

// Does not pass a request failure on: it is kept in error_ and the old list stays. Callers that
// await load() therefore see a normal return and have to look at accounts_ themselves.
QCoro::Task<void> ContasPage::load() {
    QPointer<ContasPage> self(this);
    MailApi api(AppState::instance());
    std::optional<QList<MailAccount>> got;
    std::exception_ptr failure;
    try {
        got = co_await api.accounts();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!accShown(self)) co_return;
    if (got) {
        accounts_ = got;
        error_ = nullptr;
    } else {
        error_ = failure;
    }
    redraw();
}

// Takes the address by value, so the coroutine owns it after the card and its callback are gone.
// The order counts: the server switches first, then the user is read again, and only then does
// bump() announce the change, so whatever reacts to it finds the new active mailbox.
QCoro::Task<void> ContasPage::switchTo(QString email) {
    QPointer<ContasPage> self(this);
    // Copied out of the page because ctl_ goes away with it, while the refresh below should still
    // run if only the page was closed.
    QPointer<Ctl> ctl = ctl_;
    busy_.insert(email);
    redraw();
    MailApi api(AppState::instance());
    std::exception_ptr failure;
    // Whether the page was still open when the server took the switch: the mailbox that follows
    // the new address may replace the pages under it, which is no reason to keep quiet.
    bool shownWhenAccepted = false;
    try {
        co_await api.switchAccount(email);
        shownWhenAccepted = accShown(self);
        co_await AppState::instance().refreshMe();
        AppState::instance().bump();
        if (ctl) co_await ctl->refresh();
        if (accShown(self)) co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    // A throw from any step above ends here, so a failed refresh after an accepted switch also
    // shows the error text. The error needs the page to be open still; the success message uses
    // just locals and the flag taken at acceptance.
    if (failure && accShown(self)) MailMessageBar::I().toast(errText(failure), true);
    if (!failure && shownWhenAccepted) MailMessageBar::I().toast(linkedText("acc_switched") + email);
    if (!accShown(self)) co_return;
    // Comes after the reload, so the card keeps its ring until the new list is in place. The
    // second redraw() brings the buttons back.
    busy_.remove(email);
    redraw();
}

QCoro::Task<void> ContasPage::remove(QString email) {
    QPointer<ContasPage> self(this);
    // Only the translated second part goes through htmlToText(); the address is joined in as it is
    // and not treated as markup.
    const QString message = linkedText("acc_rm_m0") + email + QLatin1Char(' ') + htmlToText(linkedText("acc_rm_m1"));
    const QString title = linkedText("acc_rm_t");
    const QString label = linkedText("acc_remove_here");
    const bool ok = co_await askDanger(this, title, message, label);
    // The dialog is awaited too, so the page may have gone while it was open. The card is marked
    // busy only after a yes, and a cancel leaves it unchanged.
    if (!ok || !accShown(self)) co_return;
    busy_.insert(email);
    redraw();
    MailApi api(AppState::instance());
    std::exception_ptr failure;
    bool shownWhenAccepted = false;
    try {
        co_await api.removeMailbox(email);
        shownWhenAccepted = accShown(self);
        co_await AppState::instance().refreshMe();
        AppState::instance().bump();
        if (accShown(self)) co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && accShown(self)) MailMessageBar::I().toast(errText(failure), true);
    if (!failure && shownWhenAccepted) MailMessageBar::I().toast(linkedText("acc_unlinked"));
    if (!accShown(self)) co_return;
    // Needed even when the card has vanished from the list: an address left in busy_ would show a
    // ring for good if the same mailbox were linked again.
    busy_.remove(email);
    redraw();
}

// Leaving the add page without linking gives no usable address, and nothing happens then.
// Otherwise the result is the address passed to closePage() in AddAccountPage::add().
void ContasPage::openAdd() {
    QPointer<ContasPage> self(this);
    openPage(this, new AddAccountPage, [self](const QVariant& result) {
        if (self && result.isValid() && !result.toString().isEmpty()) quilta::fireAndForget(self->afterAdd(result.toString()));
    });
}

QCoro::Task<void> ContasPage::afterAdd(QString address) {
    QPointer<ContasPage> self(this);
    if (!accShown(self)) co_return;
    co_await load();
    // accounts_ is still empty if no load has succeeded so far. If just this reload failed, the
    // older list is searched, and without a match the active mailbox stays as it is.
    if (!accShown(self) || !accounts_) co_return;
    for (const MailAccount& a : *accounts_) {
        if (a.email.compare(address, Qt::CaseInsensitive) != 0) continue;
        // Uses the list's spelling, not the typed one, because busy_ compares addresses
        // case-sensitively and the ring would otherwise miss its card. switchTo() reloads
        // accounts_ and so invalidates this loop's iterators, which is why the coroutine returns
        // right after it.
        const QString email = a.email;
        co_await switchTo(email);
        co_return;
    }
}

// ---- AddAccountPage ----

AddAccountPage::AddAccountPage(QWidget* parent) : AccPage(linkedText("acc_add"), QMargins(16, 8, 16, 28), parent) {
    setObjectName(QStringLiteral("lettra-add-account"));
    TextOptions mailOpt;
    mailOpt.placeholder = linkedText("acc_email_ph");
    auto* addr = new Text(linkedText("email"), QString(), mailOpt);
    address_ = addr->field();
    address_->setObjectName(QStringLiteral("lettra-add-address"));
    address_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column()->addWidget(addr);
    TextOptions passOpt;
    passOpt.placeholder = linkedText("acc_pass_ph");
    passOpt.hidden = true;
    passOpt.top = 12;
    auto* pass = new Text(linkedText("password"), QString(), passOpt);
    password_ = pass->field();
    password_->setObjectName(QStringLiteral("lettra-add-password"));
    makeSecret(password_);
    column()->addWidget(pass);
    column()->addWidget(new Hint(linkedText("acc_hint"), 10));
    const KTokens& t = lettraTheme().tokens;
    auto* toggle = new QPushButton(linkedText("acc_advanced"), body());
    toggle->setObjectName(QStringLiteral("lettra-add-advanced"));
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 14px; font-weight: 600; padding: 10px 0; text-align: left; }")
                              .arg(accCss(t.accent)));
    connect(toggle, &QPushButton::clicked, this, &AddAccountPage::toggleAdvanced);
    column()->addWidget(toggle, 0, Qt::AlignLeft);
    servers_ = new QWidget(body());
    auto* sc = new QVBoxLayout(servers_);
    sc->setContentsMargins(0, 0, 0, 0);
    TextOptions hostOpt;
    hostOpt.placeholder = linkedText("acc_default_vareno");
    auto* imap = new Text(QStringLiteral("IMAP host"), QString(), hostOpt);
    imap_ = imap->field();
    imap_->setObjectName(QStringLiteral("lettra-add-imap"));
    // The same options serve the second field, with only the top spacing changed, so both hosts
    // share one placeholder.
    hostOpt.top = 10;
    auto* smtp = new Text(QStringLiteral("SMTP host"), QString(), hostOpt);
    smtp_ = smtp->field();
    smtp_->setObjectName(QStringLiteral("lettra-add-smtp"));
    for (QLineEdit* f : {imap_, smtp_}) f->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    sc->addWidget(imap);
    sc->addWidget(smtp);
    servers_->hide();
    column()->addWidget(servers_);
    column()->addWidget(gap(16));
    button_ = linkedMainButton(linkedText("add"), body());
    button_->setObjectName(QStringLiteral("lettra-add-go"));
    connect(button_, &QPushButton::clicked, this, [this] {
        if (!busy_) quilta::fireAndForget(add());
    });
    column()->addWidget(button_);
}

// Empties the password field also when the user leaves without adding; the child widgets still
// exist at this point.
AddAccountPage::~AddAccountPage() { password_->clear(); }

void AddAccountPage::toggleAdvanced() {
    advanced_ = !advanced_;
    servers_->setVisible(advanced_);
}

// Locks the four fields together with the button, so the page keeps showing exactly the values
// being checked.
void AddAccountPage::setBusy(bool on) {
    busy_ = on;
    for (QLineEdit* f : {address_, password_, imap_, smtp_}) f->setEnabled(!on);
    button_->setEnabled(!on);
    button_->setText(linkedText(on ? "app_acc_checking" : "add"));
}

// Sends the form once; the page closes on success and stays open for another try on failure. The
// busy_ test guards calls that do not come through the button.
QCoro::Task<void> AddAccountPage::add() {
    if (busy_) co_return;
    QPointer<AddAccountPage> self(this);
    const QString address = address_->text().trimmed();
    // Not trimmed, unlike the address and hosts, because spaces can be part of a password.
    const QString password = password_->text();
    if (address.isEmpty() || password.isEmpty()) {
        MailMessageBar::I().toast(linkedText("app_acc_need_both"), true);
        co_return;
    }
    // Read whether or not the server section is open: hiding it does not clear the fields, so a
    // host typed earlier is still sent.
    const QString imap = imap_->text().trimmed();
    const QString smtp = smtp_->text().trimmed();
    setBusy(true);
    MailApi api(AppState::instance());
    std::exception_ptr failure;
    try {
        co_await api.addAccount(address, password, imap, smtp);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!accShown(self)) co_return;
    // The fields keep their text, so the user can correct one value and try again.
    if (failure) {
        setBusy(false);
        MailMessageBar::I().toast(errText(failure), true);
        co_return;
    }
    password_->clear();
    MailMessageBar::I().toast(linkedText("acc_added"));
    // busy_ stays set on success, so no second request can start while the page closes. The
    // trimmed address is the result that openAdd() waits for.
    closePage(this, address);
}

}  // namespace lettra
