/*
 * Builds the folder drawer as a column of hand-painted rows, with the quota box fixed below the
 * scrolling list. DrawerState supplies folders, quota and account switching; AppState supplies the
 * session and brand; the owner supplies the current path and unread counts through setCurrent. A
 * change from any of them, or of the theme, ends in rebuild(), which throws the rows away and
 * makes new ones, so no row pointer may be kept across it. Clicks travel back through DrawerState
 * or straight to the callbacks in params_.
 */
#include "mail/widgets/folder_drawer.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include "core/base/fire_and_forget.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// The application's default family stays when the theme names none. Pixel sizes are whole numbers,
// so 13.5 becomes 14.
QFont drawerFont(qreal px, int weight = QFont::Normal) {
    QFont f;
    if (!lettraTheme().fontFamily.isEmpty()) f.setFamily(lettraTheme().fontFamily);
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// One 48 px row of the drawer, rounded at its right end.
class DrawerRowButton : public QAbstractButton {
public:
    QString icon;
    std::optional<QColor> square;
    int indent = 0;
    qint64 unread = 0;
    bool selectedRow = false;
    bool navRow = false;

    explicit DrawerRowButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 8 px free at the right, so the rounded end does not touch the drawer's edge.
        const QRectF r = QRectF(rect()).adjusted(0, 0, -8, 0);
        if (selectedRow || underMouse()) {
            QColor fill = mailColor(t.accentWeak);
            // Selection wins over hover: a selected row keeps the accent fill under the mouse, any
            // other hovered row gets the panel colour.
            if (!selectedRow) fill = mailColor(t.panel);
            QPainterPath path;
            path.moveTo(r.topLeft());
            path.lineTo(r.right() - 24, r.top());
            // Starts at the top (90°) and sweeps 180° clockwise to the bottom. The box is 48 px
            // wide and the row 48 px high, so the end is a half circle of radius 24; a different
            // row height would make it an ellipse.
            path.arcTo(QRectF(r.right() - 48, r.top(), 48, r.height()), 90, -180);
            path.lineTo(r.bottomLeft());
            path.closeSubpath();
            p.fillPath(path, fill);
        }
        const QColor ink = mailColor(selectedRow ? t.accent : t.muted);
        int x = 16 + indent;
        // A colour square takes the place of the icon. At 14 px with a 3 px offset it sits in the
        // middle of the 20 px icon slot, so labels line up in both kinds of row.
        if (square) {
            p.setPen(Qt::NoPen);
            p.setBrush(*square);
            p.drawRoundedRect(QRectF(x + 3, (height() - 14) / 2.0, 14, 14), 3, 3);
        } else if (!icon.isEmpty()) {
            p.drawImage(QRect(x, (height() - 20) / 2, 20, 20), KIcon::image(icon, 20, ink, devicePixelRatioF()));
        }
        x += 20 + 16;
        // The space is used up from the right. In a row 280 px wide `end` starts at 256; a count
        // 24 px wide is drawn from 232, and the label must stop at 224. Without unread mail the
        // label gets the whole width.
        int end = int(r.right()) - 16;
        if (unread > 0) {
            const int w = kCountWidth(unread);
            end -= w;
            paintKCount(p, QPoint(end, height() / 2), unread, selectedRow);
            end -= 8;
        }
        const QFont f = drawerFont(14, selectedRow ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(selectedRow ? ink : mailColor(navRow ? t.muted : t.text));
        // The text is shortened with the metrics of the font it is drawn in, so a long name ends
        // in an ellipsis before it reaches the count.
        p.drawText(QRect(x, 0, end - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, end - x));
    }
};

// A linked mailbox: identity bar, avatar, address, check or eye.
class DrawerAccountRow : public QAbstractButton {
public:
    QString address;
    bool activeRow = false;
    bool readOnlyRow = false;
    QColor identity;

    explicit DrawerAccountRow(QWidget* parent) : QAbstractButton(parent) {
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (activeRow) p.fillRect(rect().adjusted(0, 0, -8, 0), mailColor(t.panel));
        p.fillRect(QRect(0, 6, 3, height() - 12), identity);
        KAvatarLook look;
        look.name = address;
        look.email = address;
        look.size = 28;
        paintKAvatar(p, QRect(16, 10, 28, 28), look);
        // The marks are placed from the right as well. At a width of 280 the check starts at 238;
        // the eye then takes 22 px, 16 for itself and 6 as a gap, and starts at 216. With the
        // check absent the eye moves to the right in its place.
        int end = width() - 24;
        if (activeRow) {
            end -= 18;
            p.drawImage(QRect(end, 15, 18, 18), KIcon::image(QStringLiteral("check"), 18, mailColor(t.accent), devicePixelRatioF()));
        }
        if (readOnlyRow) {
            end -= 22;
            p.drawImage(QRect(end, 16, 16, 16), KIcon::image(QStringLiteral("eye"), 16, mailColor(t.muted), devicePixelRatioF()));
        }
        const QFont f = drawerFont(13.5, activeRow ? QFont::Bold : QFont::Normal);
        p.setFont(f);
        p.setPen(mailColor(t.text));
        const int x = 16 + 28 + 12;
        // Keeps 6 px between the address and whatever stands to its right.
        p.drawText(QRect(x, 0, end - x - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(address, Qt::ElideRight, end - x - 6));
    }
};

// The quota bar: 6 px, rounded, on the track colour.
class DrawerQuotaBar : public QWidget {
public:
    double share = 0;
    QColor colour;
    explicit DrawerQuotaBar(QWidget* parent) : QWidget(parent) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(lettraTheme().tokens.border));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // The track is painted first and the filled part over it: a share of 0.25 on a bar 200 px
        // wide fills 50 px.
        if (share > 0) {
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(0, 0, width() * share, height()), 4, 4);
        }
    }
};

// The colour is written into the style sheet once, so a divider follows a theme switch only
// because rebuild() makes a new one.
QFrame* drawerDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(lettraTheme().tokens.divider).name()));
    return line;
}

}  // namespace

FolderDrawer::FolderDrawer(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(params_.docked ? QStringLiteral("lettra-drawer-docked") : QStringLiteral("lettra-drawer"));
    // Only the slide-in drawer sets its own width; a docked one takes what its parent's layout
    // gives.
    if (!params_.docked) setFixedWidth(kSlideWidth);
    setAutoFillBackground(true);
    DrawerState::Hooks hooks;
    hooks.onPick = [this](const QString& path, const QString& label) {
        if (params_.onPick) params_.onPick(path, label);
    };
    hooks.onChanged = [this] {
        if (params_.onChanged) params_.onChanged();
    };
    // Left empty when docked, so DrawerState skips the closing step after a pick or a switch.
    if (!params_.docked) hooks.closeDrawer = [this] {
        if (params_.closeDrawer) params_.closeDrawer();
    };
    // Made a child of the drawer and so destroyed with it, which ends the signals connected below.
    state_ = new DrawerState(AppState::instance(), std::move(hooks), this);
    connect(state_, &DrawerState::changed, this, &FolderDrawer::rebuild);
    // The rows also depend on the session: the linked accounts, which one is active or read-only,
    // and whether the assistant is enabled.
    connect(&AppState::instance(), &AppState::changed, this, &FolderDrawer::rebuild);

    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    if (!params_.docked) {
        auto* head = new QWidget(this);
        auto* hr = new QHBoxLayout(head);
        hr->setContentsMargins(18, 16, 16, 12);
        auto* mark = new QLabel(head);
        // Both header labels stay empty here. restyle() finds them by object name and fills them,
        // so the names must match; a docked drawer has neither.
        mark->setObjectName(QStringLiteral("lettra-drawer-mark"));
        hr->addWidget(mark);
        auto* name = new QLabel(head);
        name->setObjectName(QStringLiteral("lettra-drawer-brand"));
        name->setTextFormat(Qt::RichText);
        name->setFont(drawerFont(19, QFont::DemiBold));
        hr->addWidget(name, 1);
        outer_->addWidget(head);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    listBody_ = new QWidget(scroll);
    listBody_->setObjectName(QStringLiteral("lettra-drawer-body"));
    listBody_->setAttribute(Qt::WA_StyledBackground);
    list_ = new QVBoxLayout(listBody_);
    list_->setContentsMargins(0, 4, 0, 8);
    list_->setSpacing(0);
    scroll->setWidget(listBody_);
    // The stretch gives the list all spare height, so the quota box that rebuild() appends later
    // stays at the bottom.
    outer_->addWidget(scroll, 1);
    // The colours are the theme's as it is now: set here and again on every switch.
    followLettraTheme(this, [this] { restyle(); });
    // Started last because load() can emit changed(), and rebuild() needs list_ and outer_ to
    // exist by then.
    quilta::fireAndForget(state_->load());
}

void FolderDrawer::setCurrent(const QString& path, const QMap<QString, FolderCount>& counts) {
    // A rebuild replaces every row, so a call that repeats the path and the unread figures returns
    // early. Of each count only `unread` is compared, as rebuild() reads nothing else from it.
    if (params_.current == path && params_.counts.size() == counts.size()) {
        bool same = true;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (params_.counts.value(it.key()).unread != it->unread) same = false;
        if (same) return;
    }
    params_.current = path;
    params_.counts = counts;
    rebuild();
}

// Applies the theme to the parts that outlive a rebuild: the drawer's palette, the list's
// background and the header. It ends with rebuild() because the dividers and labels there carry
// their colours in style sheets.
void FolderDrawer::restyle() {
    const KTokens& t = lettraTheme().tokens;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, mailColor(t.surface));
    setPalette(pal);
    listBody_->setStyleSheet(QStringLiteral("#lettra-drawer-body { background: %1; }").arg(mailColor(t.surface).name()));
    if (auto* mark = findChild<QLabel*>(QStringLiteral("lettra-drawer-mark")))
        mark->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("mail"), 30, mailColor(t.accent), devicePixelRatioF())));
    if (auto* name = findChild<QLabel*>(QStringLiteral("lettra-drawer-brand"))) {
        const Brand& b = AppState::instance().brand();
        // The label shows rich text, so both halves of the brand are escaped; an "&" or "<" in
        // them would otherwise be read as markup. Passing all four values in one arg() call also
        // keeps a "%1" inside a name from being replaced.
        name->setText(QStringLiteral("<span style='color:%1'>%2</span><span style='color:%3'>%4</span>")
                          .arg(mailColor(t.text).name(), b.name.toHtmlEscaped(), mailColor(t.accent).name(), b.nameAccent.toHtmlEscaped()));
    }
    rebuild();
}

QWidget* FolderDrawer::row(const QString& name) const { return findChild<QWidget*>(name); }

// Lists the entries in the order shown. Dividers have no object name and the stretch has no
// widget, so both are left out, while the heading of the tags and the line for an empty list are
// included.
QStringList FolderDrawer::rowNames() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && !w->objectName().isEmpty()) out.append(w->objectName());
    return out;
}

// Empties the list and fills it again from the current state: linked accounts, system folders, the
// scheduled page, the user's folders, the other pages, and last the quota box in the outer layout.
void FolderDrawer::rebuild() {
    const KTokens& t = lettraTheme().tokens;
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A click on one of these rows can lead here while its signal is still being handled,
            // so the widget is hidden now and deleted later. The layout item does not own the
            // widget and is deleted separately.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::optional<Me>& me = AppState::instance().me();
    QPointer<DrawerState> st(state_);

    // True only when the session has a user with at least two accounts, so `me` can be read inside
    // without another test.
    if (state_->accountRowsShown()) {
        for (const QString& address : me->accounts) {
            auto* r = new DrawerAccountRow(listBody_);
            r->setObjectName(QStringLiteral("lettra-account-") + address);
            r->address = address;
            // Compared without regard to case, and the lookups below use the address in lower
            // case, so the maps must be keyed that way.
            r->activeRow = address.compare(me->activeAccount, Qt::CaseInsensitive) == 0;
            r->readOnlyRow = me->readOnlyAccounts.contains(address.toLower());
            r->identity = mailIdentityColor(
                address, me->accountIdentities.value(address.toLower()).value(QStringLiteral("color")).toString());
            r->setAccessibleName(address);
            connect(r, &QAbstractButton::clicked, this, [st, address] {
                // A click during a running switch is ignored; switchTo() makes the same test, and
                // also skips the address that is already active.
                if (st && !st->switching()) quilta::fireAndForget(st->switchTo(address));
            });
            list_->addWidget(r);
        }
        list_->addWidget(drawerDivider(listBody_));
    }

    // Returns the row so that the caller can still set the indent, the square or navRow; that is
    // in time, because nothing is painted before control returns to the event loop.
    const auto addRow = [this](const QString& name, const QString& icon, const QString& label, bool selectedRow,
                               qint64 unread, std::function<void()> tap) {
        auto* r = new DrawerRowButton(listBody_);
        r->setObjectName(name);
        r->icon = icon;
        r->setText(label);
        r->setAccessibleName(label);
        r->selectedRow = selectedRow;
        r->unread = unread;
        connect(r, &QAbstractButton::clicked, this, std::move(tap));
        list_->addWidget(r);
        return r;
    };

    // Each entry holds the folder's path, its icon and the key of its translated label. The path
    // is also the key into the counts, and a folder missing there gets a default count. These rows
    // do not wait for load().
    static const char* const systemFolders[][3] = {{"INBOX", "inbox", "folder_inbox"},
                                                   {"INBOX.Sent", "send", "folder_sent"},
                                                   {"INBOX.Drafts", "file", "folder_drafts"},
                                                   {"INBOX.spam", "alert", "folder_spam"},
                                                   {"INBOX.Trash", "trash", "folder_trash"}};
    for (const auto& f : systemFolders) {
        const QString path = QLatin1String(f[0]);
        const QString label = L::t(QLatin1String(f[2]));
        addRow(QStringLiteral("lettra-folder-") + path, QLatin1String(f[1]), label, params_.current == path,
               params_.counts.value(path).unread, [st, path, label] {
                   if (st) st->pick(path, label);
               });
    }
    // Rows that open a page instead of a folder. They are never marked as selected and carry no
    // count, and their click goes to params_ directly: the drawer closes first, then the page
    // opens.
    const auto nav = [this, addRow](const QString& name, const QString& icon, const QString& label, const QString& page) {
        DrawerRowButton* r = addRow(QStringLiteral("lettra-nav-") + name, icon, label, false, 0, [this, page] {
            if (params_.closeDrawer) params_.closeDrawer();
            if (params_.openPage) params_.openPage(page);
        });
        r->navRow = true;
    };
    nav(QStringLiteral("scheduled"), QStringLiteral("clock"), L::t(QStringLiteral("folder_scheduled")), QStringLiteral("scheduled"));
    list_->addWidget(drawerDivider(listBody_));

    auto* head = new QWidget(listBody_);
    head->setObjectName(QStringLiteral("lettra-tags-head"));
    auto* hr = new QHBoxLayout(head);
    hr->setContentsMargins(16, 8, 12, 0);
    auto* title = new QLabel(L::t(QStringLiteral("tags_head")).toUpper(), head);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600; letter-spacing: 0.4px;").arg(mailColor(t.muted).name()));
    hr->addWidget(title, 1);
    auto* plus = new KIconButton(QStringLiteral("plus"), L::t(QStringLiteral("folder_new")), head, 18, 32);
    plus->setObjectName(QStringLiteral("lettra-tags-plus"));
    connect(plus, &QAbstractButton::clicked, this, [this] {
        // The plus follows the same order as the page rows, closing the drawer before the
        // "folders" page opens.
        if (params_.closeDrawer) params_.closeDrawer();
        if (params_.openPage) params_.openPage(QStringLiteral("folders"));
    });
    hr->addWidget(plus);
    list_->addWidget(head);

    // Also the case before the first load has finished or when it failed, since the tags are empty
    // then too.
    if (state_->tags().isEmpty()) {
        auto* none = new QLabel(L::t(QStringLiteral("app_folders_empty")), listBody_);
        none->setObjectName(QStringLiteral("lettra-tags-none"));
        none->setTextFormat(Qt::PlainText);
        none->setContentsMargins(16, 6, 16, 6);
        none->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(mailColor(t.muted).name()));
        list_->addWidget(none);
    }
    for (const MailFolder& tag : state_->tags()) {
        // The click handler captures copies, because the list that `tag` refers to is replaced by
        // the next load.
        const QString path = tag.path;
        const QString name = tag.name;
        DrawerRowButton* r = addRow(QStringLiteral("lettra-tag-") + path, {}, name, params_.current == path, tag.unread,
                                    [st, path, name] {
                                        if (st) st->pick(path, name);
                                    });
        // A folder at depth 2 moves 28 px to the right, square and label together.
        r->indent = int(tag.depth) * 14;
        const std::optional<quint32> c = hexColor(tag.color);
        // A folder whose colour cannot be read gets a square in the accent colour.
        r->square = mailColor(c.value_or(t.accent));
    }
    list_->addWidget(drawerDivider(listBody_));
    nav(QStringLiteral("contacts"), QStringLiteral("users"), L::t(QStringLiteral("ct_title")), QStringLiteral("contacts"));
    nav(QStringLiteral("calendar"), QStringLiteral("calendar"), L::t(QStringLiteral("cal_title")), QStringLiteral("calendar"));
    // `me` may still be empty here, for example before the session is loaded, so it is tested
    // before use.
    if (me && me->chatEnabled)
        nav(QStringLiteral("assistant"), QStringLiteral("robot"), me->assistantName, QStringLiteral("assistant"));
    // Takes up the height left over, so a short list stays at the top instead of spreading its
    // rows.
    list_->addStretch();
    // Children added to a parent already on screen start hidden; showing them here brings them up
    // in the same pass that hid the old ones.
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget()) w->show();

    // The box lies in outer_, so the loop that empties list_ does not reach it. It has to be taken
    // out here, or each rebuild would add another one.
    if (quota_) {
        outer_->removeWidget(quota_);
        quota_->deleteLater();
        quota_ = nullptr;
    }
    // No box is built until a quota has arrived or after a reply came without one.
    if (state_->quota()) {
        quota_ = quotaBox(*state_->quota());
        outer_->addWidget(quota_);
        quota_->show();
    }
}

// Turns the raw quota map into figures once and feeds the bar and the text from them, so the two
// agree. The box is a child of the drawer, and the caller adds it to the layout.
QWidget* FolderDrawer::quotaBox(const QJsonObject& quota) {
    const KTokens& t = lettraTheme().tokens;
    const QuotaFigures q = QuotaFigures::from(quota);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("lettra-quota"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 0, 16, 14);
    col->setSpacing(6);
    col->addWidget(drawerDivider(box));
    col->addSpacing(6);
    auto* head = new QLabel(L::t(QStringLiteral("quota_title")), box);
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(mailColor(t.muted).name()));
    col->addWidget(head);
    auto* bar = new DrawerQuotaBar(box);
    bar->setObjectName(QStringLiteral("lettra-quota-bar"));
    bar->share = q.share;
    // The accent is used up to a share of 0.8; above that the figures choose amber and then red.
    bar->colour = mailColor(q.colour(t.accent));
    // The bar's class is local to this source, so the property lets other code read the chosen
    // colour through QObject without knowing the type.
    bar->setProperty("barColour", bar->colour);
    col->addWidget(bar);
    auto* amount = new QLabel(q.text(), box);
    amount->setObjectName(QStringLiteral("lettra-quota-text"));
    amount->setTextFormat(Qt::PlainText);
    amount->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(mailColor(t.muted).name()));
    col->addWidget(amount);
    return box;
}

}  // namespace lettra
