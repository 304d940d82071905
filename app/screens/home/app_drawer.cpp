/*
 * Builds a fixed frame once (brand band, main area, bottom area, sign-out row) and refills the two
 * areas from the shared MenuStore whenever the menu or a setter's value changes. Rows are not
 * updated in place: rebuildMain() and rebuildBottom() clear their column and create new widgets.
 * What must outlast a rebuild, such as collapsed sections, totals and the user, is therefore kept
 * in the drawer itself. Clicks on menu rows leave through opened(), while the sign-out row runs a
 * coroutine that asks, closes everything down and then emits signedOut().
 */
#include "screens/home/app_drawer.h"

#include "shell/closing_sequence.h"

#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "l10n/home_strings.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/nav_targets.h"
#include "screens/home/nav_entry.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/surfaces.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

constexpr QColor kBand{0xF8, 0xFA, 0xFC};
constexpr QColor kLine{0xE2, 0xE8, 0xF0};
constexpr QColor kDrawerHeading{0x64, 0x74, 0x8B};
constexpr QColor kCount{0xB6, 0xC2, 0xD0};

// A tappable section heading: the upper-cased heading, its entry count and a chevron.
class SectionHeading : public QAbstractButton {
public:
    // Count and state are fixed for the widget's life; a toggle or a new menu leads to a new
    // heading instead of a setter call.
    SectionHeading(const QString& text, int count, bool expanded, QWidget* parent = nullptr)
        : QAbstractButton(parent), count_(count), expanded_(expanded) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {240, 36}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        // Converts 11 pixels to points at 96 dpi: 11 * 0.75 = 8.25.
        f.setPointSizeF(11 * 0.75);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        p.setFont(f);
        const QFontMetricsF fm(f);
        const QRectF chevron(width() - 36, 0, 20, height());
        const QString countText = QString::number(count_);
        const double countW = fm.horizontalAdvance(countText);
        // Reserves room for the count and a gap of 8 on each side of it. In a 304 wide drawer the
        // chevron starts at 268; with a count 14 wide the text may run to 238, the count then
        // spans 246 to 260, and 8 remain before the chevron.
        const double textRight = chevron.left() - countW - 16;
        const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(0.0, textRight - 16));
        p.setPen(kDrawerHeading);
        p.drawText(QRectF(16, 0, textRight - 16, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        p.setPen(kCount);
        // The count follows the text as drawn, after eliding, instead of sticking to the right
        // edge. The extra 2 keeps rounding from clipping the last digit.
        p.drawText(QRectF(16 + fm.horizontalAdvance(shown) + 8, 0, countW + 2, height()), Qt::AlignVCenter,
                   countText);
        paintIcon(p, chevron, expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), kDrawerHeading,
                  18);
    }

private:
    int count_;
    bool expanded_;
};

// The message is taken by value, so it lives in the coroutine while the dialog is open.
QCoro::Task<bool> defaultConfirm(QWidget* context, QString message) {
    ConfirmOptions options;
    options.confirm = s(QStringLiteral("common_logout"));
    options.danger = true;
    co_return co_await confirmDialog(context, message, options);
}

}  // namespace

QCoro::Task<void> runDrawerSignOut(DrawerSignOutSteps steps) {
    // The shared closing sequence, with the drawer's own engine step.
    ClosingSteps closing = closingSteps();
    // Replaces the shared step even when the drawer was given none, whereas clearStories below
    // replaces it only when set.
    closing.stopEngine = steps.stopEngine;
    closing.clearMenu = [] { MenuStore::I().clear(); };
    if (steps.clearStories) closing.clearStories = steps.clearStories;
    co_await runClosingSequence(closing);
}

// Both callbacks get their defaults before the body runs, because the rebuilds at its end already
// call itemLabel_, and calling an empty std::function throws.
AppDrawer::AppDrawer(QWidget* parent) : QWidget(parent), itemLabel_(&navItemLabel), confirm_(&defaultConfirm) {
    setObjectName(QStringLiteral("app-drawer"));
    setFixedWidth(kWidth);
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new QLabel(QStringLiteral("QUILTA"));
    band->setObjectName(QStringLiteral("drawer-header"));
    band->setFixedHeight(64);
    band->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    band->setStyleSheet(QStringLiteral("background: %1; border-bottom: 1px solid %2; color: #0D6EFD;"
                                       " font-weight: 800; font-size: 22px; letter-spacing: 3px; padding-left: 20px;")
                            .arg(kBand.name(), kLine.name()));
    column->addWidget(band);

    main_ = new QWidget();
    main_->setObjectName(QStringLiteral("drawer-main"));
    auto* mainColumn = new QVBoxLayout(main_);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the main area all spare height, which pins the bottom entries and the
    // sign-out row to the lower edge.
    column->addWidget(main_, 1);

    bottom_ = new QWidget();
    bottom_->setObjectName(QStringLiteral("drawer-bottom"));
    auto* bottomColumn = new QVBoxLayout(bottom_);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(0);
    column->addWidget(bottom_);

    column->addWidget(navDivider(QStringLiteral("drawer-signout-divider")));
    NavEntryLook out;
    out.style = NavEntryLook::Style::DrawerCompact;
    out.icon = QStringLiteral("logout");
    out.label = s(QStringLiteral("common_logout"));
    // Sits outside both rebuilt areas, so it stays usable while the menu is loading, failed or
    // empty.
    auto* signOutRow = new NavEntry(out);
    signOutRow->setObjectName(QStringLiteral("drawer-signout"));
    connect(signOutRow, &QAbstractButton::clicked, this, [this] { fireAndForget(signOut()); });
    column->addWidget(signOutRow);
    column->addSpacing(8);

    MenuStore& store = MenuStore::I();
    // A new menu touches both areas. Loading, error and badge counters appear only in the main
    // one, so those signals leave the bottom alone.
    connect(&store.menu(), &ObservableBase::changed, this, [this] {
        rebuildMain();
        rebuildBottom();
    });
    connect(&store.loading(), &ObservableBase::changed, this, &AppDrawer::rebuildMain);
    connect(&store.error(), &ObservableBase::changed, this, &AppDrawer::rebuildMain);
    connect(&MenuBadges::I().counters(), &ObservableBase::changed, this, &AppDrawer::rebuildMain);
    // The signals report later changes only, so the present state of the store is drawn here.
    rebuildMain();
    rebuildBottom();
}

void AppDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

void AppDrawer::setItemLabel(std::function<QString(const MenuItemData&)> itemLabel) {
    // An empty function restores the default label, so makeEntry() can call itemLabel_ without a
    // check.
    itemLabel_ = itemLabel ? std::move(itemLabel) : std::function<QString(const MenuItemData&)>(&navItemLabel);
    rebuildMain();
    rebuildBottom();
}

void AppDrawer::setUnreadTotal(qint64 total) {
    // An unchanged total skips the rebuild, which would create a new scroll area that starts at
    // the top again.
    if (unreadTotal_ == total) return;
    unreadTotal_ = total;
    rebuildMain();
}

void AppDrawer::setMissedCalls(qint64 count) {
    if (missedCalls_ == count) return;
    missedCalls_ = count;
    rebuildMain();
}

void AppDrawer::setUser(const NavUser& user) {
    if (user_ == user) return;
    user_ = user;
    // Only the compact bottom rows show the user's picture and name, so the main list is left as
    // it is.
    rebuildBottom();
}

void AppDrawer::toggleSection(const QString& sectionId) {
    // Stores the opposite of what shows now. A section never toggled counts as open, so its first
    // toggle stores false; the value is kept by section ID and outlives menu reloads.
    expanded_.insert(sectionId, !isSectionExpanded(sectionId));
    rebuildMain();
}

// Looks the row up by object name and gives null when there is none. The pointer is good only
// until the next rebuild replaces the row.
NavEntry* AppDrawer::entry(const QString& identity) const { return findChild<NavEntry*>(identity); }

// Includes the sign-out row, which is a NavEntry too.
QList<NavEntry*> AppDrawer::entries() const { return findChildren<NavEntry*>(); }

NavEntry* AppDrawer::makeEntry(const MenuItemData& item, bool compact) {
    NavEntryLook look;
    look.style = compact ? NavEntryLook::Style::DrawerCompact : NavEntryLook::Style::Drawer;
    look.label = itemLabel_(item);
    if (compact) {
        setNavEntryPicture(look, item, user_);
        // The user's own entry, recognised by its avatar, shows the person's name; without a known
        // name the item's label stays.
        if (look.avatar && !user_.name.isEmpty()) look.label = user_.name;
    } else {
        look.icon = iconForFa(item.icon());
        look.count = railItemCount(item, unreadTotal_, missedCalls_);
        look.external = item.external();
    }
    auto* row = new NavEntry(look);
    row->setObjectName(compact ? QString(QStringLiteral("drawer-") + item.key())
                               : navEntryIdentity(item, QStringLiteral("drawer-")));
    // The item is captured by value because the lists the rows are built from are gone once the
    // rebuild returns.
    connect(row, &QAbstractButton::clicked, this, [this, item] { emit opened(item); });
    return row;
}

void AppDrawer::rebuildMain() {
    QLayout* column = main_->layout();
    clearNavColumn(column);
    MenuStore& store = MenuStore::I();
    const std::optional<WorkspaceMenu>& menu = store.menu().value();

    // Spinner and error show only while there is no menu at all, so a reload in the background
    // leaves the current entries in place.
    if (!menu && store.loading().value()) {
        mainState_ = QStringLiteral("spinner");
        auto* holder = new QWidget();
        auto* centre = new QVBoxLayout(holder);
        auto* spinner = new Spinner(20);
        spinner->setObjectName(QStringLiteral("drawer-spinner"));
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        column->addWidget(holder);
        return;
    }
    if (!menu && store.error().value()) {
        mainState_ = QStringLiteral("error");
        auto* retry = new KButton(homeText(QStringLiteral("try_again")), KButton::Kind::Filled);
        retry->setObjectName(QStringLiteral("drawer-retry"));
        connect(retry, &QAbstractButton::clicked, this, [] { fireAndForget(MenuStore::I().load(true)); });
        auto* state = new EmptyState(s(QStringLiteral("menu_error_title")), QStringLiteral("error_outline"), retry);
        state->setObjectName(QStringLiteral("drawer-error"));
        column->addWidget(state);
        return;
    }
    // A missing menu with neither loading nor error also arrives here.
    const QList<MenuSection> sections = railMainSections(menu);
    if (sections.isEmpty()) {
        mainState_ = QStringLiteral("empty");
        auto* state = new EmptyState(s(QStringLiteral("menu_empty")), QStringLiteral("apps"));
        state->setObjectName(QStringLiteral("drawer-empty"));
        column->addWidget(state);
        return;
    }

    mainState_ = QStringLiteral("sections");
    QScrollArea* scroll = navScrollArea(QStringLiteral("drawer-scroll"), 6);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("drawer-content"));
    content->setStyleSheet(QStringLiteral("#drawer-content { background: white; }"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 6, 0, 6);
    list->setSpacing(0);
    for (const MenuSection& section : sections) {
        if (section.separatorBefore()) list->addWidget(navDivider(QStringLiteral("drawer-dorvex-separator")));
        const bool open = isSectionExpanded(section.id());
        auto* heading = new SectionHeading(navSectionLabel(section).toUpper(), int(section.items().size()), open);
        heading->setObjectName(QStringLiteral("drawer-heading-") + section.id());
        // Copied for the lambda, which outlives the loop's section.
        const QString id = section.id();
        connect(heading, &QAbstractButton::clicked, this, [this, id] { toggleSection(id); });
        list->addWidget(heading);
        // A closed section keeps its heading and count, so it can be opened again.
        if (!open) continue;
        for (const MenuItemData& item : section.items()) list->addWidget(makeEntry(item, false));
    }
    list->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll);
}

void AppDrawer::rebuildBottom() {
    QLayout* column = bottom_->layout();
    clearNavColumn(column);
    const QList<MenuItemData> items = railBottomItems(MenuStore::I().menu().value());
    // Returns before the divider, so an empty bottom area leaves no stray line.
    if (items.isEmpty()) return;
    column->addWidget(navDivider(QStringLiteral("drawer-bottom-divider")));
    for (const MenuItemData& item : items) column->addWidget(makeEntry(item, true));
}

QCoro::Task<void> AppDrawer::signOut() {
    if (signingOut_) co_return;
    // The drawer may be destroyed during either wait below, so members are touched only after this
    // pointer is checked.
    QPointer<AppDrawer> self(this);
    const QString question = homeText(QStringLiteral("sign_out_question"));
    const bool yes = co_await confirm_(this, question);
    if (!self || !yes) co_return;
    signingOut_ = true;
    // Works on a copy, so the running sequence does not depend on the drawer's own field.
    const DrawerSignOutSteps steps = signOut_;
    co_await runDrawerSignOut(steps);
    if (!self) co_return;
    signingOut_ = false;
    emit signedOut();
}

}  // namespace quilta
