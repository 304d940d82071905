/*
 * Builds the wide layout's rail out of a fixed top row, a scrolling main list and an optional
 * foot, and replaces all three whenever anything they show changes. Store signals and the setters
 * both end in rebuild(), which reads the menu, the counters and the owner's stored values afresh.
 * The width is animated on its own path: setRailWidth() rebuilds only when the labels appear or
 * vanish. Because the rows are short-lived, the scroll position and the request to reveal the
 * active entry are carried across a rebuild and applied by keepScroll().
 */
#include "screens/home/desktop_rail.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "l10n/home_strings.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/nav_targets.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <utility>

namespace quilta {

namespace {

// The rail fills itself with this in paintEvent(); the scroll area, its viewport and its content
// stay transparent so that it shows through.
constexpr QColor kRailBackground{0xF8, 0xFA, 0xFC};
constexpr QColor kHeading{0x94, 0xA3, 0xB8};

}  // namespace

// The two targets are tested before the badge key, so a chat or calls entry takes the number its
// owner supplied even if the menu gives it a badge key as well.
qint64 railItemCount(const MenuItemData& item, qint64 unreadTotal, qint64 missedCalls) {
    if (item.target() == QLatin1String("chat:0")) return unreadTotal;
    if (item.target() == QLatin1String("screen:calls")) return missedCalls;
    return MenuBadges::I().of(item.badgeKey());
}

// The result becomes the row's object name, which is what entry() searches for. With the prefix
// "rail-", an item whose key is "x" becomes "rail-x", while the calls and AI entries ignore both
// prefix and key.
QString navEntryIdentity(const MenuItemData& item, const QString& prefix) {
    if (item.target() == QLatin1String("screen:calls")) return QStringLiteral("calls-rail");
    if (navPageKey(item) == QLatin1String("screen:ai")) return QStringLiteral("agents-rail");
    return prefix + item.key();
}

// The layout has to be in place before the closing rebuild(), which casts layout() to a
// QVBoxLayout without a check. Nothing is loaded here: the first build shows whatever the stores
// already hold, and the connections bring in later changes.
DesktopRail::DesktopRail(bool startServices, QWidget* parent)
    : QWidget(parent), startServices_(startServices), itemLabel_(&navItemLabel) {
    setObjectName(QStringLiteral("desktop-rail"));
    setFixedWidth(width_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // Start and end values are both set as ints in setExpanded(), so every step arrives as a whole
    // pixel width.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setRailWidth(v.toInt()); });

    connect(&MenuStore::I().menu(), &ObservableBase::changed, this, &DesktopRail::rebuild);
    connect(&MenuStore::I().error(), &ObservableBase::changed, this, &DesktopRail::rebuild);
    connect(&MenuStore::I().loading(), &ObservableBase::changed, this, &DesktopRail::rebuild);
    connect(&MenuBadges::I().counters(), &ObservableBase::changed, this, &DesktopRail::rebuild);
    rebuild();
}

DesktopRail::~DesktopRail() = default;

// A widget can be shown many times, so started_ limits this to the first one; a second pass would
// connect the application state twice. The state is followed only from here on, so the badge poll
// is not started by it before the rail has been on screen.
void DesktopRail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_ || !startServices_) return;
    started_ = true;
    fireAndForget(MenuStore::I().load());
    MenuBadges::I().start();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &DesktopRail::onApplicationState);
}

// An inactive application, one that has merely lost the focus, matches neither branch, so the poll
// stays as it was. Only hiding or suspending stops it, and becoming active starts it again.
void DesktopRail::onApplicationState(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) MenuBadges::I().start();
    else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) MenuBadges::I().stop();
}

// An empty function falls back to navItemLabel, which keeps itemLabel_ callable: addEntry() calls
// it without a test.
void DesktopRail::setItemLabel(std::function<QString(const MenuItemData&)> itemLabel) {
    itemLabel_ = itemLabel ? std::move(itemLabel) : std::function<QString(const MenuItemData&)>(&navItemLabel);
    rebuild();
}

// As in the other setters, an unchanged value returns early, because a rebuild throws away and
// recreates the rows.
void DesktopRail::setStoriesEnabled(bool on) {
    if (storiesEnabled_ == on) return;
    storiesEnabled_ = on;
    rebuild();
}

// Moves the highlight from the "chat:0" entry to Stories while no page is shown. With a page open
// the flag is kept but has no effect on either row.
void DesktopRail::setStatusActive(bool on) {
    if (statusActive_ == on) return;
    statusActive_ = on;
    rebuild();
}

void DesktopRail::setPage(const std::optional<QString>& pageKey) {
    if (page_ == pageKey) return;
    page_ = pageKey;
    // Must be set before rebuild(), which reads and clears it. Rebuilds caused by a counter or a
    // label therefore leave the list where the user scrolled it.
    revealActive_ = true;
    // Another page may show other counts: ask the server now rather than at the next tick.
    if (startServices_) fireAndForget(MenuBadges::I().refresh());
    rebuild();
}

// A repeated call for the same state is ignored only when the rail is at rest. During an animation
// it goes on, so the run restarts from the current width, or jumps to the end if animations have
// been turned off meanwhile.
void DesktopRail::setExpanded(bool expanded) {
    if (expanded_ == expanded && animation_->state() != QAbstractAnimation::Running) return;
    expanded_ = expanded;
    const int target = expanded ? kExpandedWidth : kCollapsedWidth;
    animation_->stop();
    if (!animated_ || !animationsEnabled()) {
        setRailWidth(target);
        // Needed for collapsing: expanded_ is already false, so setRailWidth() sees no change in
        // isLabelled() and would leave the labelled rows in place.
        rebuild();
        return;
    }
    rebuild();  // collapsing hides the labels at once
    // Starting from the current width lets a reversal go on smoothly: collapsing at 140 px runs
    // from 140 to 56, not from 232.
    animation_->setStartValue(width_);
    animation_->setEndValue(target);
    animation_->start();
}

// Rebuilds only on crossing the label threshold. Expanding from 56 to 232 rebuilds once, at the
// first step of 200 px or more; a collapse does not rebuild here, as expanded_ is false
// throughout.
void DesktopRail::setRailWidth(int width) {
    const bool wasLabelled = isLabelled();
    width_ = width;
    setFixedWidth(width);
    if (isLabelled() != wasLabelled) rebuild();
}

bool DesktopRail::isLabelled() const { return expanded_ && width_ >= kLabelsFrom; }

void DesktopRail::setUnreadTotal(qint64 total) {
    if (unreadTotal_ == total) return;
    unreadTotal_ = total;
    rebuild();
}

void DesktopRail::setMissedCalls(qint64 count) {
    if (missedCalls_ == count) return;
    missedCalls_ = count;
    rebuild();
}

void DesktopRail::setStoriesUnseen(bool unseen) {
    if (storiesUnseen_ == unseen) return;
    storiesUnseen_ = unseen;
    rebuild();
}

void DesktopRail::setUser(const NavUser& user) {
    if (user_ == user) return;
    user_ = user;
    rebuild();
}

// Finds rows in the list and the foot alike, and gives null for a name not shown now. Look the row
// up again after any change, since a rebuild makes new ones.
NavEntry* DesktopRail::entry(const QString& identity) const { return findChild<NavEntry*>(identity); }

QList<NavEntry*> DesktopRail::entries() const { return findChildren<NavEntry*>(); }

// Walks the list and then the foot. Stretches and spacings have no widget and are skipped; the top
// row and the retry row belong to the outer column and are not included. Without a menu both parts
// are null and the result is empty.
QStringList DesktopRail::layoutIdentities() const {
    QStringList out;
    for (QWidget* part : {static_cast<QWidget*>(scroll_ ? scroll_->widget() : nullptr), foot_}) {
        if (!part || !part->layout()) continue;
        QLayout* l = part->layout();
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = l->itemAt(i)->widget()) out.append(w->objectName());
    }
    return out;
}

void DesktopRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kRailBackground);
}

void DesktopRail::addDivider(QVBoxLayout* column, const QString& identity) {
    column->addSpacing(0);
    column->addWidget(navDivider(identity, 12));
}

void DesktopRail::addEntry(QVBoxLayout* column, const MenuItemData& item) {
    NavEntryLook look;
    look.style = NavEntryLook::Style::Rail;
    look.labelled = isLabelled();
    look.label = itemLabel_(item);
    look.count = railItemCount(item, unreadTotal_, missedCalls_);
    look.active = railItemActive(item, page_);
    // With no page shown, the chat panes and the stories share the same space, so the chat entry
    // gives up its highlight to the Stories row.
    if (statusActive_ && !page_ && item.target() == QLatin1String("chat:0")) look.active = false;
    look.external = item.external();
    setNavEntryPicture(look, item, user_);
    auto* row = new NavEntry(look);
    row->setObjectName(navEntryIdentity(item, QStringLiteral("rail-")));
    // The content widget is handed to the scroll area only after the list is filled, so a scroll
    // area without a widget means that this row goes into the list. Foot entries come later, fail
    // the test and are never scrolled to.
    if (look.active && scroll_ && !scroll_->widget()) activeInList_ = row;
    // The item is captured by value, so a click reports the entry this row was built from,
    // whatever the store holds by then.
    connect(row, &QAbstractButton::clicked, this, [this, item] { emit opened(item); });
    column->addWidget(row);
}

void DesktopRail::addStories(QVBoxLayout* column) {
    NavEntryLook look;
    look.style = NavEntryLook::Style::Rail;
    look.labelled = isLabelled();
    look.label = homeText(QStringLiteral("stories"));
    look.icon = QStringLiteral("web_stories");
    look.active = statusActive_ && !page_;
    look.dot = storiesUnseen_;
    auto* row = new NavEntry(look);
    row->setObjectName(QStringLiteral("stories-rail"));
    if (look.active && scroll_ && !scroll_->widget()) activeInList_ = row;
    connect(row, &QAbstractButton::clicked, this, &DesktopRail::storiesRequested);
    column->addWidget(row);
}

void DesktopRail::addRetry(QVBoxLayout* column) {
    NavEntryLook look;
    look.style = NavEntryLook::Style::Rail;
    look.labelled = isLabelled();
    look.label = homeText(QStringLiteral("try_again"));
    look.icon = QStringLiteral("refresh");
    auto* row = new NavEntry(look);
    row->setObjectName(QStringLiteral("rail-retry"));
    row->setToolTip(s(QStringLiteral("menu_error_title")) + QStringLiteral(" · ") + look.label);
    // A change of the loading state triggers a rebuild, so the row is greyed out while a load runs
    // and enabled again afterwards.
    row->setEnabled(!MenuStore::I().loading().value());
    connect(row, &QAbstractButton::clicked, this, [] { fireAndForget(MenuStore::I().load(true)); });
    column->addWidget(row);
}

// The list is built anew on every change: it keeps where the user had scrolled it, and a newly
// shown page brings its entry into view (else the highlight can sit out of sight while the entry
// now under the pointer looks picked).
void DesktopRail::keepScroll(int value, bool revealActive) {
    QPointer<QScrollArea> area(scroll_);
    QPointer<NavEntry> active(activeInList_);
    // Shared so that the lambda, which is created before the connection exists, can later
    // disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto apply = [this, area, active, value, revealActive, connection] {
        // A queued call can arrive after another rebuild has put a new scroll area in place; it
        // must not act on the old one.
        if (!area || area != scroll_) return;
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(value);
        if (revealActive && active) area->ensureWidgetVisible(active, 0, 8);
        const bool seen = !revealActive || !active ||
                          area->viewport()->rect().contains(QRect(active->mapTo(area->viewport(), QPoint(0, 0)), active->size()));
        // Until the list is laid out its range is short; once the kept place fits (and the page's
        // entry is in sight), the user's own scrolling and a resize are left alone.
        if (bar->maximum() >= value && seen) disconnect(*connection);
    };
    // Queued: the range changes before the list's entries have their places.
    *connection = connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, apply, Qt::QueuedConnection);
    // Lay the new list out now where the rail has its size, so the place is kept without a jump.
    layout()->activate();
    if (QWidget* content = area->widget(); content && content->layout()) content->layout()->activate();
    apply();
}

// The scroll value is read before the column is cleared, and the pointers are reset right after,
// so no code below can reach a part of the previous build.
void DesktopRail::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int keptScroll = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    const bool reveal = std::exchange(revealActive_, false);
    activeInList_ = nullptr;
    clearNavColumn(column);
    scroll_ = nullptr;
    foot_ = nullptr;
    const bool labelled = isLabelled();

    // Top row: brand and toggle, or the toggle alone.
    top_ = new QWidget();
    top_->setObjectName(QStringLiteral("rail-top"));
    top_->setFixedHeight(52);
    auto* topRow = new QHBoxLayout(top_);
    topRow->setContentsMargins(labelled ? 16 : 0, 8, labelled ? 10 : 0, 8);
    toggle_ = new IconBtn(labelled ? QStringLiteral("menu_open") : QStringLiteral("menu"));
    toggle_->setObjectName(QStringLiteral("rail-toggle"));
    toggle_->setBoxSize(36);
    toggle_->setIconPx(18);
    toggle_->setToolTip(homeText(labelled ? QStringLiteral("collapse_menu") : QStringLiteral("expand_menu")));
    connect(toggle_, &QAbstractButton::clicked, this, [this] { emit expandRequested(!expanded_); });
    if (labelled) {
        auto* brand = new QLabel(QStringLiteral("QUILTA"));
        brand->setObjectName(QStringLiteral("rail-brand"));
        brand->setStyleSheet(QStringLiteral("color: #0D6EFD; font-weight: 800; font-size: 15px; letter-spacing: 2px;"));
        topRow->addWidget(brand);
        topRow->addStretch();
        topRow->addWidget(toggle_);
    } else {
        topRow->addStretch();
        topRow->addWidget(toggle_);
        topRow->addStretch();
    }
    column->addWidget(top_);

    const std::optional<WorkspaceMenu>& menu = MenuStore::I().menu().value();
    if (!menu) {
        // Without any menu (none kept from an earlier run either) a failed load leaves a way to
        // ask again, never an empty column; the store also asks again by itself.
        if (MenuStore::I().error().value()) addRetry(column);
        column->addStretch();
        return;
    }

    // Main list.
    const QList<MenuSection> sections = railMainSections(menu);
    bool anyChat = false;
    // Stories belongs right after the chat entry. When no main section has one, it opens the first
    // section instead; with no sections at all it is not shown.
    for (const MenuSection& s : sections)
        for (const MenuItemData& i : s.items()) anyChat = anyChat || i.target() == QLatin1String("chat:0");

    scroll_ = navScrollArea(QStringLiteral("rail-scroll"), 4,
                            QStringLiteral("QScrollArea, #rail-content { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("rail-content"));
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 4, 0, 4);
    list->setSpacing(2);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const MenuSection& section = sections.at(i);
        // A section's own separator is drawn in both widths. The plain divider stands in for the
        // missing heading when collapsed, but not before the first section and not next to a
        // separator. With three sections of which the second has a separator, the third alone gets
        // a plain divider.
        if (section.separatorBefore()) addDivider(list, QStringLiteral("rail-dorvex-separator"));
        if (labelled) {
            auto* heading = new QLabel(navSectionLabel(section).toUpper());
            heading->setObjectName(QStringLiteral("rail-heading-") + section.id());
            QFont f = heading->font();
            // Converts pixels to points: 10.5 * 0.75 is 7.875 pt, which is 10.5 px at 96 dpi.
            f.setPointSizeF(10.5 * 0.75);
            f.setWeight(QFont::DemiBold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            heading->setFont(f);
            heading->setStyleSheet(QStringLiteral("color: %1; padding: 10px 18px 4px 18px;").arg(kHeading.name()));
            list->addWidget(heading);
        } else if (i > 0 && !section.separatorBefore()) {
            addDivider(list, QStringLiteral("rail-divider"));
        }
        if (storiesEnabled_ && i == 0 && !anyChat) addStories(list);
        for (const MenuItemData& item : section.items()) {
            addEntry(list, item);
            if (storiesEnabled_ && item.target() == QLatin1String("chat:0")) addStories(list);
        }
    }
    list->addStretch();
    // Comes after the rows are added: QScrollArea wants the content's layout set beforehand, and
    // addEntry() and addStories() use the missing widget to recognise list rows.
    scroll_->setWidget(content);
    // The stretch factor gives the list all the spare height, which holds the foot at the bottom
    // edge.
    column->addWidget(scroll_, 1);

    // Foot: the bottom entries.
    const QList<MenuItemData> bottom = railBottomItems(menu);
    if (!bottom.isEmpty()) {
        foot_ = new QWidget();
        foot_->setObjectName(QStringLiteral("rail-foot"));
        auto* footColumn = new QVBoxLayout(foot_);
        footColumn->setContentsMargins(0, 0, 0, 8);
        footColumn->setSpacing(2);
        addDivider(footColumn, QStringLiteral("rail-foot-divider"));
        for (const MenuItemData& item : bottom) addEntry(footColumn, item);
        column->addWidget(foot_);
    }
    // Last, because the foot takes height from the list and so affects both the scroll range and
    // what is in sight.
    keepScroll(keptScroll, reveal);
}

}  // namespace quilta
