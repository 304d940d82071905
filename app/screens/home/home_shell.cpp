/*
 * Builds the main screen and keeps it in step with state that lives outside it: the pane state,
 * the chat engine, the session, the menu, links and push requests. The constructor creates the
 * panes before the page host that wraps them, connects the sources to a few refresh methods, then
 * runs those once for the starting values. A tab choice goes through the page host, whose signal
 * brings it back to applyTab, where the shell's own tab changes. Width goes through relayout,
 * which publishes it on DesktopPane before the parts are arranged. Requests that came before the
 * shell are taken up after its first show.
 */
#include "screens/home/home_shell.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "core/net/session.h"
#include "core/store/office_preferences.h"
#include "desktop/deep_links.h"
#include "desktop/desktop_pane.h"
#include "desktop/push_service.h"
#include "screens/home/app_drawer.h"
#include "screens/home/desktop_rail.h"
#include "screens/home/home_pages.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/shell_panes.h"
#include "screens/home/shell_tab_strip.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "widgets/focus_ring.h"
#include "widgets/ui_style.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

namespace quilta {

Q_LOGGING_CATEGORY(lcShell, "quilta-home-shell")

namespace {

// With nobody signed in this gives a default NavUser, so refreshRail replaces the previous user in
// the rail and the drawer instead of leaving it there.
NavUser navUser() {
    const std::optional<ChatUser>& user = Session::I().user();
    if (!user) return {};
    return NavUser{user->id(), user->name(), user->avatarUrl()};
}

// A missing user counts as not a guest, so signed out, allowedTabs() works with the regular set.
bool isGuest() {
    const std::optional<ChatUser>& user = Session::I().user();
    return user && user->isGuest();
}

}  // namespace

// One set for the whole process, filled in by the features. Each shell copies it while it is
// constructed, so a later change here reaches only shells built afterwards; an existing shell is
// changed through its setters.
HomeShell::Plugins& HomeShell::plugins() {
    static Plugins p;
    return p;
}

HomeShell::HomeShell(const HomeContext& context, bool startServices, QWidget* parent)
    : QWidget(parent), context_(context), startServices_(startServices), plugins_(plugins()) {
    setObjectName(QStringLiteral("home-shell"));
    // Tab goes rail, list, conversation, as they are read, though the rail and the list's header
    // are built again later
    FocusRing::install().keepTreeOrder(this);
    // The function is tested before it is called because calling an empty std::function throws.
    // The other optional plugins are guarded in the same way.
    storiesOn_ = plugins_.storiesEnabled && plugins_.storiesEnabled();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new DesktopRail(startServices_, this);
    railLine_ = new QWidget(this);
    railLine_->setObjectName(QStringLiteral("rail-line"));
    railLine_->setFixedWidth(1);
    // A plain QWidget does not paint its palette's Window colour by itself; without this the line
    // would have no colour of its own.
    railLine_->setAutoFillBackground(true);
    QPalette pal = railLine_->palette();
    pal.setColor(QPalette::Window, Tone::slate200);
    railLine_->setPalette(pal);
    panes_ = new ShellPanes(this);
    pages_ = new HomePages(panes_, this);
    pages_->setExternalOpener([](const QUrl& url) { quilta::openExternal(url.toString()); });
    // Done before the signals below are connected, so no request can open a page on an unbound
    // host.
    pages_->bindToPane();
    row->addWidget(rail_);
    row->addWidget(railLine_);
    // Only the page host stretches: it takes the width left over by the rail and the line, and all
    // of it when those two are hidden.
    row->addWidget(pages_, 1);

    // Navigation requests of the host.
    QPointer<HomeShell> self(this);
    connect(pages_, &HomePages::tabChanged, this, &HomeShell::applyTab);
    connect(pages_, &HomePages::conversationRequested, this, &HomeShell::openConversation);
    // The lookup may outlast this call and even the shell; openDirectId checks for that itself.
    connect(pages_, &HomePages::directRequested, this, [this](qint64 id) { fireAndForget(openDirectId(id)); });
    connect(pages_, &HomePages::workspaceRefreshRequested, this, [] { fireAndForget(ChatController::I().refreshWorkspace(false)); });
    connect(pages_, &HomePages::addByCodeRequested, this, [this](const QString& code) { Routes::openAddByCode(this, code); });
    connect(pages_, &HomePages::firstRouteRequested, this, [] {
        if (Navigator* root = Navigator::root()) root->popToFirst();
    });
    connect(pages_, &HomePages::incomingCallRequested, this, [](const QJsonObject& r) { Routes::onPushCall(r.toVariantMap()); });
    connect(pages_, &HomePages::storiesOfUserRequested, this, [this](qint64 author) {
        if (plugins_.openStoriesOfUser) plugins_.openStoriesOfUser(author);
    });
    connect(pages_, &HomePages::pageChanged, this, &HomeShell::refreshRail);
    // Colleagues' presence dots paint what the server last said only while it answers.
    connect(&ServerReach::I().reachable(), &ObservableBase::changed, this, [this] { update(); });
    connect(pages_, &HomePages::rebuildRequested, this, [this] {
        refreshAllowed();
        refreshRail();
    });

    // The rail.
    rail_->setItemLabel([self](const MenuItemData& item) { return self ? self->itemLabel(item) : navItemLabel(item); });
    connect(rail_, &DesktopRail::opened, this, &HomeShell::openTarget);
    connect(rail_, &DesktopRail::storiesRequested, this, &HomeShell::openStoriesFromRail);
    connect(rail_, &DesktopRail::expandRequested, this, [](bool on) { DesktopPane::I().railExpanded().set(on); });

    // Start: register on the pane state, then listen.
    DesktopPane& pane = DesktopPane::I();
    // These are stored callbacks, not connections, so Qt does not drop them when the shell is
    // destroyed. Each therefore checks the QPointer first.
    pane.registerHome(this, {[self] { if (self) self->focusSearch(); },
                             [self] { if (self) Routes::openContactPicker(self); },
                             [self](int step) { if (self) self->moveSelection(step); }});
    connect(&pane.railExpanded(), &ObservableBase::changed, this, &HomeShell::refreshRail);
    // The receiver here is panes_, not the shell, which is why the destructor has to disconnect it
    // separately.
    connect(&pane.selectedId(), &ObservableBase::changed, panes_, &ShellPanes::syncChat);
    connect(&pane.side(), &ObservableBase::changed, panes_, &ShellPanes::syncSide);
    connect(&pane.listWidth(), &ObservableBase::changed, panes_, &ShellPanes::relayout);
    connect(&MenuStore::I().menu(), &ObservableBase::changed, this, &HomeShell::onMenuChanged);
    connect(&DeepLinks::I().link(), &ObservableBase::changed, this, &HomeShell::onDeepLink);
    ChatController& engine = ChatController::I();
    for (ObservableBase* o : std::initializer_list<ObservableBase*>{&engine.conversations, &engine.groups,
                                                                   &engine.contextStore().conversations, &engine.site().externalQueue})
        connect(o, &ObservableBase::changed, this, &HomeShell::refreshCounts);
    connect(&engine.unreadTotal, &ObservableBase::changed, this, &HomeShell::refreshRail);
    removedHook_ = connect(&engine, &ChatController::conversationRemoved, this, &HomeShell::onConversationRemoved);
    connect(&Session::I(), &Session::changed, this, [this] {
        refreshAllowed();
        refreshRail();
    });

    // A notification click (or the conversation remembered at a session expiry) waits as the
    // pending open request until a shell on screen takes it.
    connect(&PushService::I().openRequest(), &ObservableBase::changed, this, &HomeShell::onPushRoute);

    if (startServices_) fireAndForget(MenuStore::I().load());
    OfficePreferences::load();

    // Runs once the rail, the panes and the pages exist, so a plugin can use the shell's accessors
    // and setters, and before the syncs below, so they already work with what it set.
    if (plugins().attached) plugins().attached(*this);
    panes_->listColumn()->syncTabs();
    panes_->syncChat();
    refreshCounts();
    refreshRail();
    relayout();
}

HomeShell::~HomeShell() {
    // The pane's clearing below must not reach this half-destroyed shell.
    DesktopPane& pane = DesktopPane::I();
    // Qt would end these connections too, but only in the base destructor, after this class's
    // members are gone. unregisterHome below may change pane values, so every listener is cut off
    // before it runs.
    for (QObject* listener : std::initializer_list<QObject*>{this, panes_, pages_}) {
        pane.page().disconnect(listener);
        pane.side().disconnect(listener);
        pane.selectedId().disconnect(listener);
        pane.listWidth().disconnect(listener);
        pane.railExpanded().disconnect(listener);
        OfficePreferences::background().disconnect(listener);
    }
    MenuStore::I().menu().disconnect(this);
    DeepLinks::I().link().disconnect(this);
    PushService::I().openRequest().disconnect(this);
    // A shell that replaced this one keeps its registration and its pane state.
    if (pane.home() == this) pane.unregisterHome(this);
}

// The search starts with the widget itself, so a shell finds itself; null or a widget outside a
// shell gives null.
HomeShell* HomeShell::of(const QWidget* widget) {
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* shell = qobject_cast<HomeShell*>(w)) return shell;
    }
    return nullptr;
}

// Changes this shell's copy only; the shared plugins() and other shells keep their factory.
void HomeShell::setListPaneFactory(ListPaneFactory factory) {
    plugins_.listPane = std::move(factory);
    panes_->listColumn()->resetLists();
}

void HomeShell::setConversationFactory(ConversationFactory factory) {
    plugins_.conversation = std::move(factory);
    panes_->resetChat();
}

// Worked out anew on each call: the guest state is read live from the session, while storiesOn_ is
// the value last stored by the constructor or refreshAllowed().
QList<HomeTab> HomeShell::allowedTabs() const { return allowedHomeTabs(storiesOn_, isGuest()); }

bool HomeShell::isSelected(qint64 id) const {
    DesktopPane& pane = DesktopPane::I();
    // Compared as optionals, so an empty selection matches no id, not even 0. The selection may
    // still be set in the narrow layout, hence the test for wide.
    return pane.wide && pane.selectedId().value() == std::optional<qint64>(id);
}

QList<qint64> HomeShell::withRecentRoom(QList<qint64> rooms, qint64 id) {
    // Removing first makes a repeated id move instead of appearing twice: 1 to 8 with 3 shown
    // again becomes 1, 2, 4, 5, 6, 7, 8, 3. Showing 9 instead makes nine entries, and the loop
    // drops 1.
    rooms.removeAll(id);
    rooms << id;
    while (rooms.size() > kMaxRecentRooms) rooms.removeFirst();
    return rooms;
}

ShellListColumn* HomeShell::listColumn() const { return panes_->listColumn(); }
ShellTabStrip* HomeShell::tabStrip() const { return panes_->listColumn()->tabStrip(); }
ShellPaneDivider* HomeShell::divider() const { return panes_->divider(); }
RetainedStack* HomeShell::chatPane() const { return panes_->chatPane(); }
DesktopSidePanel* HomeShell::sidePanel() const { return panes_->sidePanel(); }
AppDrawer* HomeShell::drawer() const { return panes_->listColumn()->drawer(); }
QWidget* HomeShell::listFor(HomeTab tab) const { return panes_->listColumn()->tabStack()->pageFor(homeTabName(tab)); }

// ---- Layout ----

void HomeShell::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

bool HomeShell::eventFilter(QObject* watched, QEvent* event) {
    // Only while hidden: a visible shell gets its own resizeEvent. The event is passed on, so the
    // navigator still handles it.
    if (watched == holder_ && event->type() == QEvent::Resize && !isVisible()) relayout();
    return QWidget::eventFilter(watched, event);
}

void HomeShell::relayout() {
    DesktopPane& pane = DesktopPane::I();
    // a page pushed over the shell hides it: the window's width is its navigator's
    const int available = isVisible() || !holder_ ? width() : holder_->width();
    // The limit itself is wide: at 820 px the rail shows, at 819 px it does not.
    const bool wide = available >= DesktopPane::kWideFrom;
    // Written before anything is arranged, since isSelected() and the deferred calls below read
    // the layout from the pane state, not from wide_.
    pane.wide = wide;
    pane.availableWidth = available;
    // The stored list width is fetched only when a wide layout first needs it; the check spares
    // later resizes another load.
    if (wide && !pane.widthLoaded()) pane.loadListWidth();
    if (!wide && pane.side().value()) {
        // Narrowed with the side panel open: it closes once this frame is done.
        QPointer<HomeShell> self(this);
        // All of it is tested again when the timer fires: by then the window may be wide again, or
        // the shell gone or replaced by another home.
        QTimer::singleShot(0, this, [self] {
            if (self && !DesktopPane::I().wide && DesktopPane::I().home() == self) DesktopPane::I().closeSide();
        });
    }
    // Taken before wide_ is overwritten. wide_ starts as false, so a first layout at 1000 px
    // counts as a change and emits wideChanged(true), while a first one at 600 px emits nothing.
    const bool changed = wide != wide_;
    wide_ = wide;
    rail_->setVisible(wide);
    railLine_->setVisible(wide);
    pages_->setWide(wide);
    if (changed) {
        if (wide) panes_->listColumn()->closeDrawer();
        panes_->listColumn()->syncTabs();
        emit wideChanged(wide);
        if (wide) {
            // A conversation pushed in the narrow layout moves into the wide layout's pane
            // (once this frame is done, the navigator may be the one being resized).
            QPointer<HomeShell> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && DesktopPane::I().wide) self->adoptPushedConversation();
            });
        }
    }
    panes_->syncSide();  // lays the panes out too
}

void HomeShell::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The shell is shown again each time a page over it is popped; the event filter and the start
    // requests must be set up only once.
    if (firstShown_) return;
    firstShown_ = true;
    // Looked up here and not in the constructor, because the shell may be placed in its navigator
    // only after it is built.
    if (Navigator* nav = Navigator::of(this); nav && nav != holder_) {
        holder_ = nav;
        nav->installEventFilter(this);
    }
    // After the first frame: a link or a notification click that arrived before the shell existed.
    QPointer<HomeShell> self(this);
    QTimer::singleShot(0, this, [self] {
        // The pointer is tested before each call, since acting on the request navigates and could
        // destroy the shell before the link's turn.
        if (self) self->onPushRoute();
        if (self) self->onDeepLink();
    });
}

// ---- Tabs ----

void HomeShell::selectTab(HomeTab tab) {
    // Clears the focus only when it lies inside this shell; a focused field in another window
    // keeps it.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    pages_->selectTab(tab);
}

void HomeShell::applyTab(HomeTab tab) {
    // A refused tab returns before tab_ is touched, so listeners of tabChanged never hear of it.
    // The fallback comes back through this method, so it relies on Chats being among the allowed
    // tabs; otherwise it would be refused again and again.
    if (!allowedTabs().contains(tab)) {
        // Not offered to this user: Chats instead (the host then reports that change).
        pages_->selectTab(HomeTab::chats);
        return;
    }
    // Only the signal depends on a real change; the parts below are synced even when the same tab
    // is reported again.
    if (tab_ != tab) {
        tab_ = tab;
        emit tabChanged(tab);
    }
    panes_->listColumn()->syncTabs();
    panes_->syncChat();
    refreshRail();
}

void HomeShell::refreshAllowed() {
    storiesOn_ = plugins_.storiesEnabled && plugins_.storiesEnabled();
    // The current tab can vanish when stories go off or the user changes. The early return is
    // enough, because the host's tab change runs applyTab, which syncs the tabs.
    if (!allowedTabs().contains(tab_)) {
        pages_->selectTab(HomeTab::chats);
        return;
    }
    panes_->listColumn()->syncTabs();
}

void HomeShell::refreshCounts() {
    ChatController& engine = ChatController::I();
    tabStrip()->setCounts(homeTabCounts(engine.conversations.value(), engine.groups.value(), engine.site().externalQueue.value()));
    tabStrip()->setStatusDot(plugins_.storiesUnseen && plugins_.storiesUnseen());
}

// Reads every value afresh and takes nothing from the signal that called it, so any source can be
// connected to it. The drawer gets the same unread, missed and user values as the rail, so both
// layouts agree.
void HomeShell::refreshRail() {
    DesktopPane& pane = DesktopPane::I();
    const PanePageRef page = pane.page().value();
    rail_->setStoriesEnabled(allowedTabs().contains(HomeTab::status));
    rail_->setStatusActive(tab_ == HomeTab::status);
    rail_->setPage(page ? std::optional<QString>(page->key) : std::nullopt);
    rail_->setExpanded(pane.railExpanded().value());
    const qint64 unread = ChatController::I().unreadTotal.value();
    const qint64 missed = plugins_.missedCalls ? plugins_.missedCalls() : 0;
    rail_->setUnreadTotal(unread);
    rail_->setMissedCalls(missed);
    rail_->setStoriesUnseen(plugins_.storiesUnseen && plugins_.storiesUnseen());
    const NavUser user = navUser();
    rail_->setUser(user);
    AppDrawer* d = drawer();
    d->setUnreadTotal(unread);
    d->setMissedCalls(missed);
    d->setUser(user);
}

// ---- Operations ----

void HomeShell::openConversation(qint64 id) { Routes::openConversation(this, id); }

QCoro::Task<void> HomeShell::openDirectId(qint64 userId) {
    // A copy kept in the coroutine's frame: plugins_ dies with the shell, but the function must
    // stay alive while its task is suspended.
    const auto open = plugins_.openDirect;
    if (!open) co_return;
    QPointer<HomeShell> self(this);
    std::optional<qint64> id;
    try {
        id = co_await open(userId);
    } catch (...) {
        id.reset();  // the engine reports its own failures
    }
    // After the wait only self may be used, as the shell can be gone. A shell hidden by then, say
    // under a pushed page, does not open the conversation.
    if (!self || !id || !self->isVisible()) co_return;
    self->openConversation(*id);
}

void HomeShell::moveSelection(int step) {
    // Needed for more than speed: with an empty list the upper bound below would be -1, which
    // std::clamp does not allow, and at() would have no element.
    if (listedIds_.isEmpty()) return;
    const std::optional<qint64> selected = DesktopPane::I().selectedId().value();
    const qsizetype i = selected ? listedIds_.indexOf(*selected) : -1;
    qsizetype target = 0;
    // With nothing selected, or a selection the list does not show, +1 starts at the first row and
    // -1 at the last. Otherwise the index is clamped: in a list of three, +1 from index 2 gives 3,
    // held at 2.
    if (i < 0) target = step >= 1 ? 0 : listedIds_.size() - 1;
    else target = std::clamp<qsizetype>(i + step, 0, listedIds_.size() - 1);
    openConversation(listedIds_.at(target));
}

void HomeShell::openStoriesFromRail() {
    // A shown page covers the panes, so it is closed first; otherwise the Status tab would change
    // underneath it.
    DesktopPane::I().closePage();
    selectTab(HomeTab::status);
}

void HomeShell::openTarget(const MenuItemData& item) { pages_->openItem(item); }

QString HomeShell::itemLabel(const MenuItemData& item) const { return navItemLabel(item); }

void HomeShell::focusSearch() {
    if (focusSearch_) focusSearch_();
}

void HomeShell::openDrawer() { panes_->listColumn()->openDrawer(); }
void HomeShell::closeDrawer() { panes_->listColumn()->closeDrawer(); }
bool HomeShell::isDrawerOpen() const { return panes_->listColumn()->isDrawerOpen(); }

bool HomeShell::handleOpenRequest(std::optional<QJsonObject>& request) { return consumePushOpenRequest(*pages_, request); }

bool HomeShell::handleBack() {
    const PanePageRef page = DesktopPane::I().page().value();
    if (!page) return false;
    // The cast gives null for a missing navigator, so such a page is simply closed.
    auto* nav = qobject_cast<Navigator*>(page->navigator.data());
    if (nav && nav->canPop()) nav->maybePop();
    else DesktopPane::I().closePage();
    // The back counts as used whenever a page was shown, whatever its navigator did with the pop.
    return true;
}

void HomeShell::onStoriesChanged() {
    const bool on = plugins_.storiesEnabled && plugins_.storiesEnabled();
    // refreshAllowed() reads and stores the setting itself, so storiesOn_ must not be updated
    // here. The dot can change without the setting, so the refreshes below always run.
    if (on != storiesOn_) refreshAllowed();
    refreshCounts();
    refreshRail();
}

void HomeShell::adoptPushedConversation() {
    Navigator* root = Navigator::root();
    if (!root || !root->canPop()) return;
    static const QString prefix = QStringLiteral("chat_room/");
    const QString top = root->routeNames().constLast();
    if (!top.startsWith(prefix)) return;  // another page over it stays where it is
    bool ok = false;
    // The whole rest must be a number: "chat_room/42" gives 42, while "chat_room/42/info" fails to
    // convert and stays where it is.
    const qint64 id = top.mid(prefix.size()).toLongLong(&ok);
    if (ok && id != 0) openConversation(id);  // wide: pops it and selects it in the pane
}

void HomeShell::onConversationRemoved(qint64 id) {
    // A conversation the user left, deleted or handed on closes where it is shown: the chat pane
    // goes back to its placeholder (with the side panel about it), and a conversation pushed on
    // top of the application's pages is popped.
    DesktopPane& pane = DesktopPane::I();
    recentRooms_.removeAll(id);
    // The pane and the navigator are checked separately, since either may show the conversation.
    // The side panel closes first, while the selection it belongs to is still set.
    if (pane.selectedId().value() == std::optional<qint64>(id)) {
        pane.closeSide();
        pane.selectedId().set(std::nullopt);
    }
    Navigator* root = Navigator::root();
    if (!root || !root->canPop()) return;
    const QString route = QStringLiteral("chat_room/") + QString::number(id);
    // The full name is compared, not a prefix, so removing 4 leaves "chat_room/42" open. Only the
    // top route is looked at; one lying under another page stays.
    if (root->routeNames().constLast() == route) root->pop();
}

void HomeShell::onMenuChanged() {
    applyMenuChange(*pages_, MenuStore::I().menu().value());
}

void HomeShell::onPushRoute() {
    std::optional<QJsonObject> request = PushService::I().openRequest().value();
    if (!request) return;
    // Cleared only when handled; otherwise the request stays pending for a later attempt. Clearing
    // it triggers this method again, which then stops at the empty check.
    if (handleOpenRequest(request)) PushService::I().openRequest().set(std::nullopt);
}

void HomeShell::onDeepLink() {
    std::optional<QUrl> link = DeepLinks::I().link().value();
    if (!link) return;
    // The same rule as for push requests: a link that is not consumed stays in the store.
    if (consumeDeepLink(*pages_, link)) DeepLinks::I().link().set(std::nullopt);
}

}  // namespace quilta
