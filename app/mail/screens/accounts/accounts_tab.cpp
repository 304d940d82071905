/*
 * Builds the accounts part of the settings and the guide for setting up a mail program. The tab's
 * rows depend on the kind of account, and a tap on one creates the page it leads to. The guide
 * derives one server name from the address and repeats it in cards with copyable values and in
 * folding lists of steps. The function at the end stores factories with the settings pages,
 * through which they can create the tab and the account deletion screen.
 */
#include "mail/screens/accounts/accounts_tab.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/accounts/delete_account_screen.h"
#include "mail/screens/accounts/free_account_screen.h"
#include "mail/screens/accounts/linked_accounts_page.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/widgets/common.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
QString tabText(const char* key, const TextValues& values = {}) { return L::t(QString::fromLatin1(key), values); }

// Inserts before the last item of the body's layout, so whatever closes that layout stays at its
// end and rows appear in the order of the calls. On an empty layout the index is -1, which Qt
// takes as "append". The layout must be a QVBoxLayout, as the cast is not checked.
void tabAdd(quilta::VarenoSettingsPage* page, QWidget* w) {
    auto* col = static_cast<QVBoxLayout*>(page->body()->layout());
    w->setParent(page->body());
    col->insertWidget(col->count() - 1, w);
}

QLabel* tabIcon(const QString& name, int size, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(KIcon::image(name, size, colour, 2.0)));
    l->setFixedSize(size, size);
    // Fits the picture to the label, so its own pixel size need not equal `size`.
    l->setScaledContents(true);
    return l;
}

// A server card of the guide: icon, title and badge, subtitle, copy rows and a note.
QWidget* imapCard(const QString& icon, const QString& title, const QString& subtitle, const QList<std::pair<QString, QString>>& rows,
                  const QString& badge, const QString& note) {
    const KTokens& t = lettraTheme().tokens;
    // Filled in by accBox; everything visible in the card goes into this column.
    QVBoxLayout* col = nullptr;
    QWidget* box = accBox(QStringLiteral("lettra-imap-card"), t.background, t.divider, 12, QMargins(14, 14, 14, 14), &col);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(tabIcon(icon, 18, mailColor(t.muted), box));
    head->addWidget(accLabel(title, QStringLiteral("font-size: 14.5px; font-weight: 700; color: %1;").arg(accCss(t.text)), box, false));
    if (!badge.isEmpty()) head->addWidget(new Pill(badge, std::nullopt, std::nullopt, std::nullopt, box));
    head->addStretch();
    col->addLayout(head);
    col->addSpacing(4);
    // accLabel shows plain text, so markup in a translation would appear literally if it were not
    // converted first.
    col->addWidget(accLabel(htmlToText(subtitle), QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), box));
    for (const auto& [label, value] : rows) col->addWidget(new CopyRow(label, value, box));
    if (!note.isEmpty()) {
        col->addSpacing(8);
        col->addWidget(accLabel(htmlToText(note), QStringLiteral("font-size: 12px; color: %1;").arg(accCss(t.muted)), box));
    }
    // The page's column has no spacing, so a wrapper adds the 12 px below the card; a margin on
    // the box itself would fall inside its border.
    auto* holder = new QWidget;
    auto* hc = new QVBoxLayout(holder);
    hc->setContentsMargins(0, 0, 0, 12);
    box->setParent(holder);
    hc->addWidget(box);
    return holder;
}
}  // namespace

// ---- AccountsTab ----

AccountsTab::AccountsTab(Ctl* ctl, bool freeAccount, QWidget* parent)
    : quilta::VarenoSettingsPage({}, QMargins(0, 8, 0, 28), parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-accounts"));
    // The callbacks below hold a guarded pointer, so a row tapped while the tab is going away does
    // nothing.
    QPointer<AccountsTab> self(this);
    // A free account gets this row and the account list; any other gets the account list and the
    // mail program guide.
    if (freeAccount) {
        auto* row = new NavRow(QStringLiteral("user"), tabText("free_tab"), tabText("free_tab_sub"), [self] {
            if (self) openPage(self, new FreeAccountScreen);
        });
        row->setObjectName(QStringLiteral("free_account"));
        tabAdd(this, row);
    }
    // The same row serves both kinds of account and only its subtitle changes: one text has "3"
    // filled in for its `n`, the other is fixed.
    const QString sub = freeAccount ? tabText("free_mb_hint", {{QStringLiteral("n"), QStringLiteral("3")}}) : tabText("set_acc_upto5");
    tabAdd(this, new NavRow(QStringLiteral("users"), tabText("set_tab_contas"), sub, [self] {
        // The controller is read from the tab at the time of the tap and not captured when the row
        // is built.
        if (self) openPage(self, new ContasPage(self->ctl_));
    }));
    if (!freeAccount)
        tabAdd(this, new NavRow(QStringLiteral("mail"), tabText("set_tab_imap"), tabText("imap_head"), [self] {
            if (!self) return;
            // Also read on tapping, so the guide uses the settings as they are then. Without a
            // controller or loaded settings the address is empty, and the server name becomes just
            // "mail.".
            const QString address = self->ctl_ && self->ctl_->settings() ? self->ctl_->settings()->email : QString();
            openPage(self, new ImapPage(address));
        }));
}

// Searches the whole body, so rows are found at any depth and no separate list has to be kept.
QList<NavRow*> AccountsTab::rows() const { return body()->findChildren<NavRow*>(); }

// ---- CopyRow ----

CopyRow::CopyRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent), label_(label), value_(value) {
    setObjectName(QStringLiteral("lettra-copy-row"));
    const KTokens& t = lettraTheme().tokens;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    col->addWidget(accLabel(label, QStringLiteral("font-size: 11.5px; color: %1;").arg(accCss(t.muted)), this, false));
    auto* v = accLabel(value, QStringLiteral("font-size: 14px; font-weight: 500; color: %1;").arg(accCss(t.text)), this, false);
    // Lets part of the value be selected by hand; the caption above it stays unselectable.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(v);
    row->addLayout(col, 1);
    auto* copy = new KIconButton(QStringLiteral("copy"), tabText("copy"), this);
    copy->setObjectName(QStringLiteral("lettra-copy"));
    copy_ = copy;
    QPointer<CopyRow> self(this);
    // Captures the value itself, so what is copied is exactly what the row was built with,
    // whatever the label does with it on screen.
    connect(copy, &QAbstractButton::clicked, this, [self, value] {
        QGuiApplication::clipboard()->setText(value);
        // The clipboard is set in any case; only the message depends on the row still being shown.
        // It repeats the value, for example "993" after the translated text.
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(tabText("imap_copied") + QLatin1Char(' ') + value);
    });
    row->addWidget(copy);
}

// ---- GuideSection ----

GuideSection::GuideSection(const QString& title, const QStringList& steps, QWidget* parent)
    : QWidget(parent), title_(title), steps_(steps) {
    setObjectName(QStringLiteral("lettra-guide"));
    const KTokens& t = lettraTheme().tokens;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    QVBoxLayout* col = nullptr;
    QWidget* box = accBox(QStringLiteral("lettra-guide-box"), t.background, t.divider, 12, QMargins(0, 0, 0, 0), &col);
    box->setParent(this);
    // The whole header is one button without a text of its own; the title and the arrow are laid
    // out inside it.
    auto* head = new QPushButton(box);
    head->setObjectName(QStringLiteral("lettra-guide-head"));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    // A push button takes its size from its own text and icon, not from a layout inside it, so the
    // height is set by hand.
    head->setMinimumHeight(48);
    head->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    auto* hr = new QHBoxLayout(head);
    hr->setContentsMargins(16, 0, 12, 0);
    auto* ht = accLabel(title, QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(accCss(t.text)), head, false);
    // Without this the label could take the mouse events, and clicks on the title would depend on
    // it passing them on. The arrow gets the same setting.
    ht->setAttribute(Qt::WA_TransparentForMouseEvents);
    hr->addWidget(ht, 1);
    auto* chevron = tabIcon(QStringLiteral("chevronDown"), 20, mailColor(t.muted), head);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    hr->addWidget(chevron);
    header_ = head;
    col->addWidget(head);
    // Holds all steps in one widget, so folding takes a single visibility change.
    content_ = new QWidget(box);
    auto* cc = new QVBoxLayout(content_);
    cc->setContentsMargins(16, 0, 16, 12);
    cc->setSpacing(8);
    for (int i = 0; i < steps.size(); ++i) {
        auto* step = new QHBoxLayout;
        step->setSpacing(0);
        // Steps are numbered from their place in the list, so the texts must not carry numbers:
        // index 0 shows as "1.".
        auto* n = accLabel(QString::number(i + 1) + QLatin1Char('.'),
                           QStringLiteral("font-size: 13px; font-weight: 700; color: %1;").arg(accCss(t.accent)), content_, false);
        // A fixed width makes the step texts start at the same x, and the top alignment keeps the
        // number beside the first line of a wrapped text.
        n->setFixedWidth(22);
        n->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        step->addWidget(n, 0, Qt::AlignTop);
        step->addWidget(accLabel(htmlToText(steps.at(i)), QStringLiteral("font-size: 13px; color: %1;").arg(accCss(t.text)), content_), 1);
        cc->addLayout(step);
    }
    // The section starts folded; this hides the steps directly, without going through setOpen.
    content_->hide();
    col->addWidget(content_);
    outer->addWidget(box);
    connect(head, &QPushButton::clicked, this, [this] { setOpen(!open_); });
}

// Keeps the flag and the visibility in step, so open_ should change only through here; the
// header's click passes the opposite of the current flag. Setting the same state twice has no
// further effect.
void GuideSection::setOpen(bool on) {
    open_ = on;
    content_->setVisible(on);
}

// ---- ImapPage ----

QString ImapPage::host(const QString& address) {
    // Without an "@" there is no domain, and the bare prefix is returned instead of a made-up
    // name.
    if (!address.contains(QLatin1Char('@'))) return QStringLiteral("mail.");
    // Takes what follows the last "@", in lower case: "a@b@C" gives "mail.c". With nothing after
    // the "@" the result is again just "mail.".
    return QStringLiteral("mail.") + address.split(QLatin1Char('@')).last().toLower();
}

ImapPage::ImapPage(const QString& address, QWidget* parent) : AccPage(tabText("set_tab_imap"), QMargins(16, 12, 16, 28), parent) {
    setObjectName(QStringLiteral("lettra-imap-page"));
    const KTokens& t = lettraTheme().tokens;
    // Worked out once and used for the cards, the hint and the steps, so they cannot name
    // different servers.
    const QString server = host(address);
    column()->addWidget(accLabel(tabText("imap_head"), QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(accCss(t.text)), body()));
    // The translation comes in two halves with the address between them. The same pattern returns
    // below wherever two keys differ only in a final "a" and "b".
    column()->addWidget(new Hint(tabText("imap_hint_a") + address + tabText("imap_hint_b"), 6));
    column()->addWidget(gap(14));
    const QString ssl = QStringLiteral("SSL/TLS");
    // 993 is the standard port for IMAP over TLS. Only this card has a badge and the password
    // note; the other two pass empty strings, for which imapCard adds nothing.
    column()->addWidget(imapCard(QStringLiteral("download"), QStringLiteral("IMAP"), tabText("imap_in_sub"),
                                 {{tabText("imap_server_in"), server}, {tabText("imap_port"), QStringLiteral("993")},
                                  {tabText("imap_security"), ssl}, {tabText("imap_user"), address}},
                                 tabText("imap_recommended"), tabText("imap_pw_note")));
    // 995 is the standard port for POP3 over TLS. The incoming server has the same name as for
    // IMAP.
    column()->addWidget(imapCard(QStringLiteral("mail"), QStringLiteral("POP3"), tabText("imap_pop_sub"),
                                 {{tabText("imap_server_in"), server}, {tabText("imap_port"), QStringLiteral("995")},
                                  {tabText("imap_security"), ssl}, {tabText("imap_user"), address}},
                                 QString(), QString()));
    // Sending offers two ports, so two port rows replace the single port and the security row: 465
    // starts with TLS at once, while 587 begins in plain text and switches to TLS through
    // STARTTLS.
    column()->addWidget(imapCard(QStringLiteral("send"), QStringLiteral("SMTP"), tabText("imap_out_sub"),
                                 {{tabText("imap_server_out"), server}, {tabText("imap_port_ssl"), QStringLiteral("465")},
                                  {tabText("imap_port_tls"), QStringLiteral("587")}, {tabText("imap_user"), address}},
                                 QString(), QString()));
    column()->addWidget(new Hint(tabText("imap_hint2_a") + server + tabText("imap_hint2_b"), 6));
    column()->addWidget(gap(18));
    column()->addWidget(accLabel(tabText("app_imap_steps"), QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(accCss(t.text)), body()));
    column()->addWidget(gap(10));
    // For texts that hold a named `host` place instead of being split into halves; both styles are
    // used in the lists below.
    const TextValues withHost{{QStringLiteral("host"), server}};
    // A comma in the list starts a new step, while "+" only joins the pieces of one: these eleven
    // strings make five steps.
    column()->addWidget(new GuideSection(QStringLiteral("📱 ") + tabText("imap_and"),
                                         {tabText("imap_and_1"), tabText("imap_and_2a") + address + tabText("imap_and_2b"),
                                          tabText("imap_and_3a") + server + tabText("imap_and_3b"),
                                          tabText("imap_and_4a") + server + tabText("imap_and_4b"), tabText("imap_and_5")}));
    // The step number comes from the position here and not from the key: "imap_ol_3a" belongs to
    // the fourth step. Reordering the entries renumbers them on screen.
    column()->addWidget(new GuideSection(QStringLiteral("💻 ") + tabText("imap_out_app"),
                                         {tabText("imap_ol_1a") + address + tabText("imap_ol_1b"), tabText("app_imap_ol_2"),
                                          tabText("app_imap_ol_3", withHost), tabText("imap_ol_3a") + server + tabText("imap_ol_3b"),
                                          tabText("app_imap_ol_5")}));
    // Four steps, and again the keys run behind: "imap_gen_2a" opens the third and "imap_gen_3a"
    // the fourth.
    column()->addWidget(new GuideSection(QStringLiteral("⚙️ ") + tabText("imap_generic"),
                                         {tabText("app_imap_gen_1"), tabText("app_imap_gen_2", withHost),
                                          tabText("imap_gen_2a") + server + tabText("imap_gen_2b"),
                                          tabText("imap_gen_3a") + address + tabText("imap_gen_3b")}));
}

// The rows sit inside boxes within wrappers, so the search has to be recursive, which is
// findChildren's default. Three cards with four rows each give twelve.
QList<CopyRow*> ImapPage::copyRows() const { return body()->findChildren<CopyRow*>(); }
QList<GuideSection*> ImapPage::guides() const { return body()->findChildren<GuideSection*>(); }

// ---- installation ----

void installLinkedAccountPages() {
    // The accessor returns a reference to a stored function, and assigning to it replaces whatever
    // was there; running this twice therefore leaves the same result. The page is created without
    // a parent, so the caller of the factory has to place it.
    SettingsPages::accountsTab() = [](Ctl* ctl, bool freeAccount) -> QWidget* { return new AccountsTab(ctl, freeAccount); };
    // The controller is part of the factory's signature but is not passed on, since this screen is
    // built without arguments.
    SettingsPages::deleteAccountPage() = [](Ctl*) -> QWidget* { return new DeleteAccountScreen; };
}

}  // namespace lettra
