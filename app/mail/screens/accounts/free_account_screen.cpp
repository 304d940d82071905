/*
 * Shows a free account with its external mailboxes and leads to the profile, add and deletion
 * pages. load() fetches the account and stores either the result or the error, and redraw()
 * rebuilds the whole body from those two members, so no widget is updated in place. Adding and
 * removing a mailbox both refresh the app-wide user first and then go through load(). The
 * coroutines watch the page with a QPointer, since it can close during a wait, and the API object
 * is shared so that a running call can outlive the page.
 */
#include "mail/screens/accounts/free_account_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/profile/profile_picker.h"
#include "kits/profile/vareno_profile_screen.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/accounts/delete_account_screen.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
QString freeText(const char* key, const TextValues& values = {}) { return L::t(QString::fromLatin1(key), values); }

// A row of this page: icon, title over subtitle, chevron; red when `danger`.
class FreeTapRow : public QAbstractButton {
public:
    // The whole row is one button with labels laid out inside it. Colours are taken from the theme
    // at construction, so a row keeps them until redraw() builds a new one. `danger` reddens the
    // icon and the title; the subtitle and chevron stay muted.
    FreeTapRow(const QString& icon, const QString& title, const QString& subtitle, bool danger, QWidget* parent = nullptr)
        : QAbstractButton(parent) {
        const KTokens& t = lettraTheme().tokens;
        const QColor red = mailColor(MailColors::kError);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 6, 4, 6);
        row->setSpacing(0);
        auto* pic = new QLabel(this);
        pic->setPixmap(QPixmap::fromImage(KIcon::image(icon, 22, danger ? red : mailColor(t.muted), 2.0)));
        pic->setFixedSize(22, 22);
        pic->setScaledContents(true);
        row->addWidget(pic);
        row->addSpacing(12);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(accLabel(title, QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1;").arg(danger ? red.name() : accCss(t.text)), this));
        col->addWidget(accLabel(subtitle, QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), this));
        row->addLayout(col, 1);
        row->addSpacing(6);
        auto* chev = new QLabel(this);
        chev->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("chevRight"), 20, mailColor(t.muted), 2.0)));
        chev->setFixedSize(20, 20);
        chev->setScaledContents(true);
        row->addWidget(chev);
        // Lets mouse events pass through the labels to the button beneath. It has to come after
        // the last label is made, because findChildren() sees only those that exist already.
        for (QLabel* l : findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // At rest nothing is painted and the card shows through; hovered or pressed, a rounded
    // highlight is drawn behind the labels, which paint themselves afterwards as child widgets.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(lettraTheme().tokens.highlight));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Hands the layout for the card's content back through `col`; what the caller adds there appears
// inside the frame.
QWidget* freeCard(const QString& name, QVBoxLayout** col) {
    const KTokens& t = lettraTheme().tokens;
    return accBox(name, t.background, t.divider, 14, QMargins(14, 12, 14, 12), col);
}
}  // namespace

QString FreeAccountScreen::serversText(const FreeMailbox& m) {
    // Only the exact text "starttls" gives STARTTLS; any other value, an empty one included, reads
    // as SSL/TLS. Host "h", port 143 and "starttls" give "IMAP h:143 (STARTTLS)".
    const auto line = [](const QString& kind, const FreeServer& s) -> QString {
        return kind + QLatin1Char(' ') + s.host + QLatin1Char(':') + QString::number(s.port) + QStringLiteral(" (") +
               (s.security == QLatin1String("starttls") ? QStringLiteral("STARTTLS") : QStringLiteral("SSL/TLS")) + QLatin1Char(')');
    };
    return line(QStringLiteral("IMAP"), m.imap) + QLatin1Char('\n') + line(QStringLiteral("SMTP"), m.smtp);
}

QString FreeAccountScreen::profileLanguage(const QString& code) { return FreeApi::langOf(code); }

// redraw() runs before the first load(): with neither an account nor an error stored it puts up
// the spinner, which stays until the reply arrives.
FreeAccountScreen::FreeAccountScreen(QWidget* parent)
    : AccPage(freeText("free_tab"), QMargins(16, 12, 16, 32), parent), api_(std::make_shared<FreeApi>(AppState::instance())) {
    setObjectName(QStringLiteral("lettra-free-account"));
    QPointer<FreeAccountScreen> self(this);
    const auto reload = [self] {
        if (self) quilta::fireAndForget(self->load());
    };
    addBarAction(QStringLiteral("refresh"), freeText("app_retry"), reload);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Window scope makes F5 work whichever widget of the window has the focus.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, reload);
    redraw();
    quilta::fireAndForget(load());
}

// The button pointers and lists describe the body that is being cleared, so they are reset
// together with it; otherwise the accessors would hand out buttons of the former body.
void FreeAccountScreen::redraw() {
    clearColumn();
    add_ = nullptr;
    removes_.clear();
    badges_.clear();
    serverLines_.clear();
    const KTokens& t = lettraTheme().tokens;
    QPointer<FreeAccountScreen> self(this);
    // The spinner appears only before the first outcome. The error view needs a missing account,
    // so when a later reload fails, the last good list stays on the page and the failure is found
    // only in error().
    if (!account_ && !error_) {
        bodyState_ = QStringLiteral("loading");
        column()->addSpacing(80);
        column()->addWidget(new quilta::Spinner(28, mailColor(t.accent), body()), 0, Qt::AlignHCenter);
        return;
    }
    if (!account_) {
        bodyState_ = QStringLiteral("error");
        column()->addSpacing(80);
        auto* why = accLabel(errText(error_), QStringLiteral("font-size: 14px; color: %1;").arg(accCss(t.muted)), body());
        why->setObjectName(QStringLiteral("lettra-free-error"));
        why->setAlignment(Qt::AlignCenter);
        why->setContentsMargins(24, 0, 24, 0);
        column()->addWidget(why);
        column()->addSpacing(12);
        auto* retry = new QPushButton(freeText("app_retry"), body());
        retry->setObjectName(QStringLiteral("lettra-free-retry"));
        makeOutlined(retry);
        connect(retry, &QPushButton::clicked, this, [self] {
            if (self) quilta::fireAndForget(self->load());
        });
        column()->addWidget(retry, 0, Qt::AlignHCenter);
        return;
    }
    bodyState_ = QStringLiteral("list");
    // Refers into account_, which the next successful load() overwrites, so nothing that outlives
    // this call may keep it.
    const FreeAccount& a = *account_;
    column()->addWidget(accLabel(a.email, QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(accCss(t.text)), body()));
    column()->addSpacing(6);
    column()->addWidget(accLabel(freeText("free_acc_hint"), QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), body()));
    column()->addSpacing(16);

    // One variable serves all three cards: each freeCard() call points it at the new card, so a
    // card must be filled before the next one is made.
    QVBoxLayout* col = nullptr;
    QWidget* prof = freeCard(QStringLiteral("lettra-free-profile-card"), &col);
    auto* profRow = new FreeTapRow(QStringLiteral("user"), freeText("free_prof"), freeText("free_prof_sub"), false, prof);
    profRow->setObjectName(QStringLiteral("free_profile"));
    connect(profRow, &QAbstractButton::clicked, this, &FreeAccountScreen::openProfile);
    col->addWidget(profRow);
    column()->addWidget(prof);
    column()->addSpacing(14);

    QWidget* boxes = freeCard(QStringLiteral("lettra-free-mailboxes"), &col);
    col->addWidget(accLabel(freeText("free_mb_title"), QStringLiteral("font-size: 14.5px; font-weight: 700; color: %1;").arg(accCss(t.text)), boxes));
    col->addSpacing(2);
    col->addWidget(accLabel(freeText("free_mb_hint", {{QStringLiteral("n"), QString::number(a.maxMailboxes)}}),
                            QStringLiteral("font-size: 12.5px; color: %1;").arg(accCss(t.muted)), boxes));
    col->addSpacing(6);
    for (const FreeMailbox& m : a.mailboxes) {
        auto* line = new QFrame(boxes);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(accCss(t.divider)));
        col->addSpacing(8);
        col->addWidget(line);
        col->addSpacing(9);
        auto* row = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->setSpacing(3);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(accLabel(m.email, QStringLiteral("font-size: 13.5px; font-weight: 600; color: %1;").arg(accCss(t.text)), boxes, false));
        // Badge and remove button exclude each other: a primary mailbox gets the badge, any other
        // the button.
        if (m.primary) {
            auto* badge = new QLabel(freeText("free_mb_main"), boxes);
            badge->setObjectName(QStringLiteral("lettra-free-main"));
            // Keeps QLabel from reading markup in the translated text.
            badge->setTextFormat(Qt::PlainText);
            badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px; font-size: 10.5px; font-weight: 700; }")
                                     .arg(accCss(t.accentWeak), accCss(t.accentInk)));
            head->addWidget(badge);
            badges_.append(m.email);
        }
        head->addStretch();
        left->addLayout(head);
        const QString servers = serversText(m);
        serverLines_.append(servers);
        left->addWidget(accLabel(servers, QStringLiteral("font-size: 11.5px; color: %1;").arg(accCss(t.muted)), boxes));
        row->addLayout(left, 1);
        if (!m.primary) {
            auto* rm = new QPushButton(freeText("free_mb_remove"), boxes);
            rm->setObjectName(QStringLiteral("lettra-free-remove"));
            rm->setFlat(true);
            rm->setCursor(Qt::PointingHandCursor);
            rm->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 13.5px; font-weight: 600; padding: 6px 8px; }")
                                  .arg(accCss(MailColors::kError)));
            // A copy, because `m` refers into account_ and the click comes long after this loop
            // has ended.
            const QString email = m.email;
            connect(rm, &QPushButton::clicked, this, [self, email] {
                if (self) quilta::fireAndForget(self->remove(email));
            });
            row->addWidget(rm, 0, Qt::AlignTop);
            // Keyed by address: if the same address came twice, the later button would replace the
            // earlier one in the table.
            removes_.insert(m.email, rm);
        }
        col->addLayout(row);
    }
    // With a limit of 3, two mailboxes still show the button and three do not; add_ then stays
    // null, and so does what addButton() returns.
    if (a.mailboxes.size() < a.maxMailboxes) {
        col->addSpacing(10);
        add_ = new QPushButton(freeText("free_mb_add"), boxes);
        add_->setObjectName(QStringLiteral("free_add_mailbox"));
        makeOutlined(add_);
        add_->setIcon(QIcon(QPixmap::fromImage(KIcon::image(QStringLiteral("plus"), 16, mailColor(t.accent), 2.0))));
        connect(add_, &QPushButton::clicked, this, &FreeAccountScreen::openAdd);
        col->addWidget(add_, 0, Qt::AlignLeft);
    }
    column()->addWidget(boxes);
    column()->addSpacing(14);

    QWidget* del = freeCard(QStringLiteral("lettra-free-delete-card"), &col);
    // The red row deletes nothing itself; it opens the page where the deletion is confirmed.
    auto* delRow = new FreeTapRow(QStringLiteral("trash"), freeText("app_delete_account"), freeText("free_del_sub"), true, del);
    delRow->setObjectName(QStringLiteral("free_delete"));
    connect(delRow, &QAbstractButton::clicked, this, &FreeAccountScreen::openDelete);
    col->addWidget(delRow);
    column()->addWidget(del);
}

QCoro::Task<void> FreeAccountScreen::load() {
    QPointer<FreeAccountScreen> self(this);
    // The local shared pointer keeps the API object alive if the page is destroyed while the
    // request runs.
    std::shared_ptr<FreeApi> api = api_;
    std::optional<FreeAccount> got;
    std::exception_ptr failure;
    try {
        got = co_await api->me();
    } catch (...) {
        failure = std::current_exception();
    }
    // A page that is no longer shown is left as it is; no member may be touched before this check.
    if (!accShown(self)) co_return;
    if (got) {
        // Success clears an earlier error, while a failure leaves account_ alone, which is how the
        // old list survives a failed refresh.
        account_ = got;
        error_ = nullptr;
    } else {
        error_ = failure;
    }
    redraw();
}

// Takes the address by value so that it lives in the coroutine's frame: the button that started
// the call may be deleted by a redraw during the wait, and its captured string with it.
QCoro::Task<void> FreeAccountScreen::remove(QString email) {
    QPointer<FreeAccountScreen> self(this);
    const QString title = freeText("free_mb_remove");
    const TextValues values{{QStringLiteral("email"), email}};
    const QString question = freeText("free_mb_remove_q", values);
    const bool ok = co_await askDanger(this, title, question, title);
    // Comes before api_ is read below, since the page may have closed while the question was open.
    if (!ok || !accShown(self)) co_return;
    std::shared_ptr<FreeApi> api = api_;
    std::exception_ptr failure;
    try {
        co_await api->removeMailbox(email);
        // The user is refreshed even when the page has closed, as other parts of the app read that
        // state. load() stores a failed request in error_ itself, so the catch below serves the
        // two calls before it.
        co_await AppState::instance().refreshMe();
        if (accShown(self)) co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && accShown(self)) MailMessageBar::I().toast(errText(failure), true);
}

void FreeAccountScreen::openAdd() {
    QPointer<FreeAccountScreen> self(this);
    // The add page shares this page's API object. An invalid result counts as nothing added, and
    // afterAdd() then returns at once.
    openPage(this, new AddFreeMailboxScreen(api_), [self](const QVariant& result) {
        if (self) quilta::fireAndForget(self->afterAdd(result.isValid() && result.toBool()));
    });
}

QCoro::Task<void> FreeAccountScreen::afterAdd(bool added) {
    if (!added) co_return;
    QPointer<FreeAccountScreen> self(this);
    co_await AppState::instance().refreshMe();
    // load() is called on this page, so the page must still be there after the refresh.
    if (!accShown(self)) co_return;
    co_await load();
    // Shown after the reload, when the list has been redrawn. It appears even if that reload
    // failed, because load() keeps its error to itself and the mailbox is linked by then.
    if (accShown(self)) MailMessageBar::I().toast(freeText("free_mb_added"));
}

void FreeAccountScreen::openProfile() {
    auto* page = new quilta::VarenoProfileScreen(freeProfileClient(AppState::instance()), profileLanguage(L::code()),
                                                 &quilta::varenoProfileDefaultPicker, freeText("free_prof"));
    QPointer<QWidget> p(page);
    // The back action is set before the page opens. It holds the page by QPointer, so a call after
    // the page is gone does nothing.
    page->bar()->setOnBack([p] {
        if (p) closePage(p);
    });
    openPage(this, page);
}

void FreeAccountScreen::openDelete() { openPage(this, new DeleteAccountScreen); }

}  // namespace lettra
