#include "screens/home/shell_panes.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "desktop/desktop_pane.h"
#include "l10n/home_strings.h"
#include "screens/home/app_drawer.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/menu_store.h"
#include "screens/home/shell_pane_divider.h"
#include "screens/home/shell_stand_ins.h"
#include "screens/home/shell_tab_strip.h"
#include "shell/desktop_pane_views.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "widgets/escape_layers.h"
#include "widgets/ui_style.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

namespace {

// A free function, so that the constructor below can pass its address as a sign-out step. The task
// finishes only after the engine's own stop() has.
QCoro::Task<void> stopEngineForSignOut() { co_await ChatController::I().stop(); }

// Gives the page key of a conversation, such as "room-42" for id 42. syncChat() uses it both to
// register builders and to pick the active page, so the two cannot drift apart.
QString roomKey(qint64 id) { return QStringLiteral("room-") + QString::number(id); }

}  // namespace

// ---- ShellListColumn ----

ShellListColumn::ShellListColumn(HomeShell* shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("home-list-column"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const HomeShell::Plugins& plugins = shell_->plugins_;
    header_ = plugins.header ? plugins.header() : nullptr;
    if (!header_) header_ = new ShellHeaderStandIn(shell_);
    column->addWidget(header_);
    strip_ = new ShellTabStrip(this);
    column->addWidget(strip_);
    banners_ = plugins.banners ? plugins.banners() : nullptr;
    if (banners_) column->addWidget(banners_);
    tabs_ = new RetainedStack(this);
    tabs_->setObjectName(QStringLiteral("home-tab-stack"));
    column->addWidget(tabs_, 1);

    // The lambdas hold a QPointer, which becomes null when the shell is destroyed, so a late
    // callback does nothing instead of using a dead pointer.
    QPointer<HomeShell> s(shell_);
    connect(strip_, &ShellTabStrip::tabClicked, this, [s](HomeTab tab) {
        if (!s) return;
        s->selectTab(tab);
        // The refreshes run on a click in the strip, even on the tab that is already current.
        // Changing the tab by another path does not pass through here.
        if (tab == HomeTab::site) {
            fireAndForget(ChatController::I().refreshWorkspace(false));
            fireAndForget(ChatController::I().site().refreshQueue(true));
        }
        if (tab == HomeTab::people) fireAndForget(ChatController::I().refreshPersonalContacts());
    });

    // The scrim and the drawer stay out of the layout because they lie over the other widgets.
    // placeDrawer() sets their geometry by hand.
    scrim_ = new QWidget(this);
    scrim_->setObjectName(QStringLiteral("drawer-scrim"));
    scrim_->setAutoFillBackground(true);
    QPalette pal = scrim_->palette();
    pal.setColor(QPalette::Window, Tone::scrim);
    scrim_->setPalette(pal);
    scrim_->installEventFilter(this);
    scrim_->hide();
    drawer_ = new AppDrawer(this);
    drawer_->hide();
    drawer_->setItemLabel([s](const MenuItemData& item) { return s ? s->itemLabel(item) : QString(); });
    DrawerSignOutSteps steps;
    steps.stopEngine = &stopEngineForSignOut;
    drawer_->setSignOutSteps(steps);
    connect(drawer_, &AppDrawer::opened, this, [this, s](const MenuItemData& item) {
        closeDrawer();
        if (s) s->openTarget(item);
    });
    // Escape closes an open drawer before anything else of the shell.
    EscapeLayers::install(this, [this] {
        if (!isDrawerOpen()) return false;
        closeDrawer();
        return true;
    });
    // The header's menu button (narrow layout only) opens the drawer.
    if (auto* header = qobject_cast<HomeHeader*>(header_)) connect(header, &HomeHeader::drawerRequested, this, &ShellListColumn::openDrawer);
}

// Pushes the shell's tab state down to header, strip and stack. The stack gets a builder for each
// allowed tab, including people, which the strip leaves out, so that tab can still be active
// without a button. Pages are registered before setActive() names one of them.
void ShellListColumn::syncTabs() {
    const QList<HomeTab> allowed = shell_->allowedTabs();
    if (auto* header = qobject_cast<HomeHeader*>(header_)) header->setNarrow(!shell_->isWide());
    strip_->setTabs(stripHomeTabs(allowed, shell_->isWide()));
    strip_->setCurrent(shell_->tab());
    QHash<QString, RetainedStack::Builder> builders;
    QPointer<HomeShell> s(shell_);
    for (HomeTab tab : allowed) {
        builders.insert(homeTabName(tab), [s, tab]() -> QWidget* {
            if (!s) return nullptr;
            QWidget* list = s->plugins_.listPane ? s->plugins_.listPane(tab) : nullptr;
            return list ? list : new ShellListStandIn(tab, s);
        });
    }
    tabs_->setPages(builders);
    tabs_->setActive(homeTabName(shell_->tab()));
}

void ShellListColumn::resetLists() {
    // Emptying the stack first means syncTabs() registers its builders with no earlier list left
    // under the same key.
    tabs_->setPages({});
    syncTabs();
}

// Does nothing when the drawer is already open, so the refreshes run once per opening. The menu
// and badge loads also depend on the shell's startServices_ flag.
void ShellListColumn::openDrawer() {
    if (isDrawerOpen()) return;
    if (shell_->plugins_.refreshMissedCalls) shell_->plugins_.refreshMissedCalls();
    if (shell_->startServices_) {
        fireAndForget(MenuStore::I().load());
        fireAndForget(MenuBadges::I().refresh());
    }
    placeDrawer();
    scrim_->show();
    // The order of the raise() calls matters: the scrim covers the column, then the drawer goes
    // above the scrim. Reversed, the scrim would take the drawer's clicks.
    scrim_->raise();
    drawer_->show();
    drawer_->raise();
}

void ShellListColumn::closeDrawer() {
    scrim_->hide();
    drawer_->hide();
}

// isVisibleTo(this) asks whether the drawer is shown relative to this column, so an open drawer
// still counts as open while the column or the window is hidden. isVisible() would report false
// then.
bool ShellListColumn::isDrawerOpen() const { return drawer_->isVisibleTo(this); }

void ShellListColumn::placeDrawer() {
    scrim_->setGeometry(rect());
    // At least 56 px of scrim stay free on the right for closing the drawer by a press. A 300 px
    // column allows at most 244 px of drawer, and a column under 56 px gives 0 rather than a
    // negative width.
    drawer_->setGeometry(0, 0, std::min(AppDrawer::kWidth, std::max(0, width() - 56)), height());
}

void ShellListColumn::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeDrawer();
}

bool ShellListColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrim_ && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        // Returning true consumes the press, so it closes the drawer and goes no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShellListColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

// ---- ShellPanes ----

ShellPanes::ShellPanes(HomeShell* shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("chats"));
    list_ = new ShellListColumn(shell_, this);
    divider_ = new ShellPaneDivider(this);
    chat_ = new RetainedStack(this);
    chat_->setObjectName(QStringLiteral("chat-pane"));

    // A drag adds its step to the stored width and moves nothing itself. The columns follow when
    // relayout() next reads that width.
    divider_->setOnDrag([](double dx) {
        DesktopPane& pane = DesktopPane::I();
        pane.setListWidth(pane.listWidth().value() + dx, pane.availableWidth);
    });
    divider_->setOnReset([] {
        DesktopPane& pane = DesktopPane::I();
        pane.setListWidth(HomeShell::kResetListWidth, pane.availableWidth);
    });
}

ShellPanes::~ShellPanes() = default;

void ShellPanes::syncChat() {
    DesktopPane& pane = DesktopPane::I();
    const std::optional<qint64> selected = pane.selectedId().value();
    // The selected room joins the recent list before the builders are made, so the loop below can
    // register the page that setActive() will ask for.
    if (selected) shell_->recentRooms_ = HomeShell::withRecentRoom(shell_->recentRooms_, *selected);
    QHash<QString, RetainedStack::Builder> builders;
    QPointer<HomeShell> s(shell_);
    builders.insert(QStringLiteral("status"), [s]() -> QWidget* {
        QWidget* view = s && s->plugins_.statusPane ? s->plugins_.statusPane() : nullptr;
        if (!view) view = placeholderPage(homeText(QStringLiteral("stories")), homeText(QStringLiteral("stories_pane")));
        view->setObjectName(QStringLiteral("status-pane"));
        return view;
    });
    builders.insert(QStringLiteral("room-null"), [] { return new DesktopEmptyPane(); });
    for (qint64 id : std::as_const(shell_->recentRooms_)) {
        builders.insert(roomKey(id), [s, id]() -> QWidget* {
            QWidget* view = s && s->plugins_.conversation ? s->plugins_.conversation(id) : nullptr;
            if (!view) {
                PageArgs args;
                args.id = id;
                args.embedded = true;
                // The label is filled in only when the engine knows the conversation. Otherwise
                // the route is built with the id alone.
                if (const std::optional<Conversation> c = ChatController::I().conversation(id)) args.label = c->displayName();
                view = Routes::build(QStringLiteral("chat_room"), args);
            }
            return view;
        });
    }
    chat_->setPages(builders);
    QString key;
    // The status tab takes precedence over a selected conversation. The selection itself is
    // untouched, so leaving the tab brings that room back.
    if (shell_->tab() == HomeTab::status) key = QStringLiteral("status");
    else key = selected ? roomKey(*selected) : QStringLiteral("room-null");
    chat_->setActive(key);
}

void ShellPanes::resetChat() {
    chat_->setPages({});
    syncChat();
}

// Makes the side panel match the shared entry, or removes it when the layout is narrow or the
// available width is below kSideFrom. The entry stays stored, so a later call with enough room
// builds the panel again. A panel that already shows the wanted entry is kept.
void ShellPanes::syncSide() {
    DesktopPane& pane = DesktopPane::I();
    const SidePanelRef entry = pane.side().value();
    const bool shown = entry && shell_->isWide() && pane.availableWidth >= DesktopPane::kSideFrom;
    const SidePanelRef wanted = shown ? entry : SidePanelRef();
    if (side_ && side_->entry() != wanted) {
        DesktopSidePanel* old = side_.data();
        // side_ is cleared before the old panel is hidden and deleted, so code reached during
        // either step finds no panel rather than a dying one.
        side_ = nullptr;
        old->hide();
        delete old;
    }
    if (wanted && !side_) {
        side_ = new DesktopSidePanel(wanted, this);
        side_->setObjectName(QStringLiteral("side-") + wanted->key);
        side_->show();
    }
    relayout();
}

// Places the children by hand, as this widget has no layout. In the narrow layout the list takes
// the full area and the rest is hidden but not destroyed. The update() calls are needed because
// paintEvent() draws a line whose position depends on the result.
void ShellPanes::relayout() {
    DesktopPane& pane = DesktopPane::I();
    const int w = width(), h = height();
    if (!shell_->isWide()) {
        list_->setGeometry(0, 0, w, h);
        list_->show();
        divider_->hide();
        chat_->hide();
        if (side_) side_->hide();
        update();
        return;
    }
    const Widths at = widths(w, pane.listWidth().value(), pane.availableWidth, side_ != nullptr);
    list_->setGeometry(0, 0, at.list, h);
    divider_->setGeometry(at.list, 0, ShellPaneDivider::kWidth, h);
    const int chatX = at.list + ShellPaneDivider::kWidth;
    chat_->setGeometry(chatX, 0, at.chat, h);
    list_->show();
    divider_->show();
    chat_->show();
    if (side_) {
        // The panel is aligned to the right edge. The kSideLine pixel that widths() reserves
        // between chat and panel is where paintEvent() draws the separator.
        side_->setGeometry(w - at.side, 0, at.side, h);
        side_->show();
    }
    update();
}

ShellPanes::Widths ShellPanes::widths(int total, double listWidth, double available, bool side) {
    Widths out;
    out.list = int(DesktopPane::clampListWidth(listWidth, available));
    out.side = side ? DesktopPane::kSideWidth : 0;
    // Captures by reference, so each call sees the current out.list and out.side, including the
    // changes made below.
    const auto chatLeft = [&] { return total - out.list - ShellPaneDivider::kWidth - (side ? out.side + kSideLine : 0); };
    if (side && chatLeft() < kChatBesideSide) {
        // The wanted list width stays stored; only this layout narrows it.
        out.list = std::max(int(DesktopPane::kMinListWidth), out.list - (kChatBesideSide - chatLeft()));
        if (chatLeft() < kChatBesideSide) out.side = std::max(kLeastSideWidth, out.side - (kChatBesideSide - chatLeft()));
    }
    // When both have reached their minimum the chat may get less than kChatBesideSide, and in a
    // very small window 0 instead of a negative width.
    out.chat = std::max(0, chatLeft());
    return out;
}

void ShellPanes::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void ShellPanes::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (side_ && shell_->isWide()) {
        p.setPen(Tone::slate200);
        const int x = width() - side_->width() - kSideLine;
        p.drawLine(x, 0, x, height());
    }
}

DesktopSidePanel* ShellPanes::sidePanel() const { return side_.data(); }

}  // namespace quilta
