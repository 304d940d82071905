#include "assembly/screen_factories.h"

#include "calls/call_history.h"
#include "calls/call_install.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "desktop/desktop_pane.h"
#include "desktop/desktop_updater.h"
#include "desktop/desktop_window.h"
#include "screens/mail_host/mail_host_screen.h"
#include "screens/office/office_screen.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/agents/agents_screen.h"
#include "screens/chat/composer/composer.h"
#include "screens/home/context/context_tab.h"
#include "screens/home/app_drawer.h"
#include "screens/home/desktop_rail.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_banners.h"
#include "screens/home/lists/home_item_menus.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_list_pane.h"
#include "screens/home/lists/home_lists_hub.h"
#include "screens/home/menu/menu_store.h"
#include "screens/modules/modules_install.h"
#include "screens/purchases/purchases_install.h"
#include "screens/reports/reports_install.h"
#include "screens/site_flow/site_flow_install.h"
#include "screens/vudizu/vudizu_install.h"
#include "screens/announcements/announcements_install.h"
#include "screens/contacts/contact_safety.h"
#include "screens/contacts/contacts_install.h"
#include "screens/chat/actions/message_context_menu.h"
#include "screens/partners/partners_install.h"
#include "screens/tasks/tasks_install.h"
#include "screens/people/people_install.h"
#include "screens/chat_extra/chat_extra_install.h"
#include "screens/chat_extra/chat_info_screen.h"
#include "screens/people/user_detail_screen.h"
#include "widgets/location/profile_last_seen.h"
#include "screens/viewer/viewer_install.h"
#include "api/work/work_api.h"
#include "screens/home/home_pages.h"
#include "screens/settings/profile_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/workspace_screen.h"
#include "shell/closing_sequence.h"
#include "shell/quilta_app.h"
#include "shell/quilta_whats_new.h"
#include "shell/routes.h"
#include "screens/sign_in/login_screen.h"
#include "core/models/chat_user.h"
#include "core/net/session.h"
#include "screens/settings/settings_more_tabs.h"
#include "screens/stories/compose/story_compose_widgets.h"
#include "screens/stories/status_tab.h"
#include "screens/stories/stories_entry.h"
#include "widgets/app_bar.h"
#include "widgets/location/location_dialogs.h"
#include "widgets/location/location_share_sheet.h"
#include "screens/location/live_map_screen.h"
#include "widgets/media/link_media_card.h"

#include "api/stories/stories_store.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace quilta {

QWidget* buildConversationPage(qint64 conversationId, bool embedded, QWidget* parent) {
    auto* room = new ChatRoomScreen(conversationId, embedded, parent);
    auto* composer = new Composer(ChatController::I());
    composer->setConversation(conversationId);
    composer->setEmbedded(embedded);
    composer->setCanWrite(room->canWrite());
    room->setComposer(composer);
    // The attach menu's "Location" opens the share sheet.
    QObject::connect(composer, &Composer::locationRequested, composer,
                     [composer](qint64 id) { fireAndForget(showLocationShareSheet(composer, id)); });
    QObject::connect(room, &ChatRoomScreen::filesDropped, composer,
                     [composer](const QList<PendingAttachment>& files) { fireAndForget(composer->attachFiles(files)); });
    QObject::connect(room, &ChatRoomScreen::replyTargetChosen, composer, [composer] {
        composer->refreshReply();
        composer->focusField();
    });
    return room;
}

namespace {

std::optional<DesktopUpdateState> bannerUpdateStateOf(const std::optional<QJsonObject>& state) {
    if (!state) return std::nullopt;
    DesktopUpdateState s;
    s.state = asStr(state->value(QStringLiteral("state")));
    s.title = DesktopUpdater::bannerText(state);
    s.notes = asStr(state->value(QStringLiteral("notes")));
    s.url = asStr(state->value(QStringLiteral("url")));
    return s;
}

}  // namespace

HomeBanners* buildHomeBanners() {
    auto* banners = new HomeBanners(ChatController::I());
    QPointer<HomeBanners> guard(banners);
    const auto follow = [guard] {
        if (guard) guard->setDesktopUpdate(bannerUpdateStateOf(DesktopUpdater::I().state().value()));
    };
    follow();
    QObject::connect(&DesktopUpdater::I().state(), &ObservableBase::changed, banners, follow);
    banners->setDesktopInstall([] { DesktopUpdater::I().install(); });
    return banners;
}

namespace {

// The lists share one hub; the shell shown now is its other side.
void bindListsToShell(HomeShell& shell) {
    HomeListsHub& hub = HomeListsHub::I();
    QPointer<HomeShell> self(&shell);
    hub.selectTab = [self](HomeTab tab) {
        if (self) self->selectTab(tab);
    };
    hub.tabAllowed = [self](HomeTab tab) { return !self || self->allowedTabs().contains(tab); };
    shell.searchText().set(hub.searchText.value());
    QObject::connect(&hub.searchText, &ObservableBase::changed, &shell,
                     [self] { self->searchText().set(HomeListsHub::I().searchText.value()); });
    shell.setListedIds(hub.listedIds.value());
    QObject::connect(&hub.listedIds, &ObservableBase::changed, &shell,
                     [self] { self->setListedIds(HomeListsHub::I().listedIds.value()); });
    shell.setFocusSearchHandler([self] {
        if (!self) return;
        const HomeTab target = searchFocusTarget(self->tab());
        if (target != self->tab()) self->selectTab(target);
        for (HomeListPane* pane : self->findChildren<HomeListPane*>()) {
            if (pane->tab() == target && pane->isVisible()) {
                pane->focusSearch();
                return;
            }
        }
    });
}

// The Suppliers tab: rows open through the lists' hub, long presses show the conversation menu,
// waiting portal threads are joined and opened.
QWidget* buildContextTab() {
    auto* tab = new ContextTab(ChatController::I(), {});
    QPointer<QWidget> self(tab);
    ContextTab::Callbacks callbacks;
    callbacks.onOpen = [self](qint64 id) {
        if (self) HomeListsHub::I().openConversation(self, id);
    };
    callbacks.onMenu = [self](const Conversation& conversation) {
        if (!self) return;
        fireAndForget(showConversationMenu(self, ChatController::I(), HomeListsHub::I().sharedActions(), conversation));
    };
    callbacks.onQueueItem = [self](const ExternalQueueItem& item) {
        if (self) HomeListsHub::I().openQueueItem(self, item);
    };
    tab->setCallbacks(std::move(callbacks));
    return tab;
}

}  // namespace

namespace {

// The direct conversation with a user, found or created by the lists' actions (kept alive
// until the answer is in).
QCoro::Task<std::optional<qint64>> directConversationWith(std::shared_ptr<HomeItemActions> actions, qint64 userId) {
    co_return co_await actions->directConversation(userId);
}

// The settings, own profile and workspace pages; the settings' office switch asks the menu store.
void installSettingsPages() {
    SettingsScreen::MenuProbe probe;
    probe.holdsOffice = [] {
        const std::optional<WorkspaceMenu>& menu = MenuStore::I().menu().value();
        if (!menu) return false;
        for (const MenuSection& section : menu->sections())
            for (const MenuItemData& item : section.items())
                if (item.target() == QLatin1String("screen:office")) return true;
        return false;
    };
    probe.changes = []() -> ObservableBase* { return &MenuStore::I().menu(); };
    SettingsScreen::setMenuProbe(probe);
    // The settings' sign-out and deletion forget the menu like the drawer's sign-out.
    closingSteps().clearMenu = [] { MenuStore::I().clear(); };
    if (!Routes::hasPageBuilder(QStringLiteral("settings"))) {
        Routes::setPageBuilder(QStringLiteral("settings"),
                               [](const PageArgs&) -> QWidget* { return new SettingsScreen(ChatController::I()); });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("profile"))) {
        Routes::setPageBuilder(QStringLiteral("profile"),
                               [](const PageArgs&) -> QWidget* { return new ProfileScreen(ChatController::I()); });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("workspace")))
        Routes::setPageBuilder(QStringLiteral("workspace"), [](const PageArgs&) -> QWidget* { return new WorkspaceScreen(); });
}

// The lists, and the missed-calls badge: it runs while a home shell is open and its count goes
// to the shell's rail and drawer.
void bindShellServices(HomeShell& shell) {
    bindListsToShell(shell);
    CallHistoryBadge& badge = CallHistoryBadge::I();
    QPointer<HomeShell> guard(&shell);
    QObject::connect(&badge.count, &ObservableBase::changed, &shell, [guard] {
        if (!guard) return;
        const qint64 count = CallHistoryBadge::I().count.value();
        guard->rail()->setMissedCalls(count);
        guard->drawer()->setMissedCalls(count);
    });
    // A shell that replaced this one keeps the badge running.
    QObject::connect(&shell, &QObject::destroyed, [] {
        if (!DesktopPane::I().home()) CallHistoryBadge::I().stop();
    });
    badge.start();
}

// Stories in the shell: the status tab's list and right-hand pane, the tab switch and its dot,
// the keeper that starts the store with the first shown shell, and the notification target.
void installStoriesInShell() {
    installStoriesScreens();
    // The settings' notifications tab: the story switch, unless stories are off for this user
    // (a guest, or a company whose server said so).
    settingsStoriesCard() = []() -> QWidget* {
        const std::optional<ChatUser>& user = Session::I().user();
        if (user && user->isGuest()) return nullptr;
        if (StoriesStore::I().loaded() && !StoriesStore::I().enabled()) return nullptr;
        auto* card = new StoryPushSwitchCard();
        card->setObjectName(QStringLiteral("settings-stories-card"));
        return card;
    };
    // The conversation bar's avatar: the story or the profile when the person has stories.
    ChatRoomHeader::setStoryTap([](QWidget* context, qint64 userId, const QString& title, std::function<void()> onInfo) {
        fireAndForget(storyAvatarTap(context, userId, title, std::move(onInfo)));
    });
    HomeShell::Plugins& plugins = HomeShell::plugins();
    const HomeShell::ListPaneFactory lists = plugins.listPane;
    plugins.listPane = [lists](HomeTab tab) -> QWidget* {
        if (tab != HomeTab::status) return lists ? lists(tab) : nullptr;
        auto* pane = new StatusListPane(false);
        QPointer<StatusListPane> guard(pane);
        QTimer::singleShot(0, pane, [guard] {
            if (!guard) return;
            if (HomeShell* shell = HomeShell::of(guard)) guard->setWide(shell->isWide());
        });
        return pane;
    };
    if (!plugins.statusPane) plugins.statusPane = [] { return new StatusDesktopPane(); };
    if (!plugins.storiesEnabled) plugins.storiesEnabled = [] { return storiesEnabledFor(); };
    if (!plugins.storiesUnseen) plugins.storiesUnseen = [] { return storiesUnseen(); };
    if (!plugins.openStoriesOfUser) {
        plugins.openStoriesOfUser = [](qint64 authorId) {
            auto* context = qobject_cast<QWidget*>(const_cast<QObject*>(DesktopPane::I().home()));
            fireAndForget(openStoriesOfUser(context, authorId));
        };
    }
    if (!plugins.openDirect) {
        plugins.openDirect = [](qint64 userId) {
            return directConversationWith(HomeListsHub::I().sharedActions(), userId);
        };
    }
    const std::function<void(HomeShell&)> attached = plugins.attached;
    plugins.attached = [attached](HomeShell& shell) {
        if (attached) attached(shell);
        new StoriesKeeper(&shell);
        QPointer<HomeShell> guard(&shell);
        QObject::connect(&StoriesStore::I(), &StoriesStore::changed, &shell, [guard] {
            if (guard) guard->onStoriesChanged();
        });
        QObject::connect(&shell, &HomeShell::wideChanged, &shell, [guard](bool wide) {
            if (!guard) return;
            for (StatusListPane* pane : guard->findChildren<StatusListPane*>()) pane->setWide(wide);
        });
    };
}

}  // namespace

void installScreenFactories() {
    QuiltaApp::Factories& f = QuiltaApp::factories();
    if (!f.signIn) {
        f.signIn = [](const SignInContext& ctx) -> QWidget* {
            auto* page = new LoginScreen(ctx.sessionExpired, ctx.onSignedIn);
            if (ctx.sessionExpired) page->fillEmail(ctx.expiredEmail);
            // The browser's sign-in ends here: bring the window back in front.
            page->setShowAndFocus([] { DesktopWindow::I().showAndFocus(); });
            return page;
        };
    }
    if (!f.home) f.home = [](const HomeContext& ctx) -> QWidget* { return Routes::wrapCalls(new HomeShell(ctx)); };
    installCallScreens();
    installSiteFlow();
    installPartnersPages();
    installTasksPages();
    installMailHostScreen();
    installOfficeScreen();
    installModulePages();
    installVudizuPages();
    installReportsPages();
    installPurchasesPage();
    installContactsPages();
    installAnnouncementsPage();
    // The message menu's "report" opens the contacts' report sheet.
    if (!MessageActionServices::reportSheet()) {
        MessageActionServices::reportSheet() = [](QWidget* context, ReportRequest request) {
            return showReportSheet(context, request.conversationId, request.isPersonalContact, request.userId, request.name,
                                   request.messageId);
        };
    }
    installViewerPages();
    installPeoplePages();
    // the person page of someone other than the user carries the contact safety bar
    if (!UserDetailScreen::hooks().safetyBar) {
        UserDetailScreen::hooks().safetyBar = [](qint64 userId, const QString& name, bool personal,
                                                 std::function<QCoro::Task<bool>(QString)> confirm,
                                                 std::function<void()> removed) -> QWidget* {
            ContactSafetyBar::Values values;
            values.userId = userId;
            values.name = name;
            values.isPersonal = personal;
            values.confirm = std::move(confirm);
            values.onChanged = std::move(removed);
            return new ContactSafetyBar(std::move(values));
        };
    }
    installChatExtraPages();
    // the information page of a person carries the same contact safety bar
    if (!ChatInfoScreen::hooks().safetyBar) {
        ChatInfoScreen::hooks().safetyBar = [](qint64 userId, const QString& name, bool personal, qint64 conversationId,
                                               std::function<QCoro::Task<bool>(QString)> confirm,
                                               std::function<void()> removed) -> QWidget* {
            ContactSafetyBar::Values values;
            values.userId = userId;
            values.name = name;
            values.isPersonal = personal;
            values.conversationId = conversationId;
            values.confirm = std::move(confirm);
            values.onChanged = std::move(removed);
            return new ContactSafetyBar(std::move(values));
        };
    }
    // the person page's avatar opens the stories of that person
    if (!UserDetailScreen::hooks().openStories) {
        UserDetailScreen::hooks().openStories = [](QWidget* context, qint64 userId) {
            fireAndForget(openStoriesOfUser(context, userId));
        };
    }
    QuiltaWhatsNew::install();
    // the location services ask and inform through the app's dialogs and message bar
    installLocationPrompts();
    // location cards open the live map; map links open like any other link of the app
    installLocationScreens();
    // a colleague's person page shows where they were last seen
    if (!UserDetailScreen::hooks().lastSeen)
        UserDetailScreen::hooks().lastSeen = [](qint64 userId) -> QWidget* { return new ProfileLastSeen(userId); };
    // the external media cards of links open their address like any other link of the app
    LinkMediaCard::externalOpener() = [](const QString& address) { openExternal(address); };

    HomeShell::Plugins& plugins = HomeShell::plugins();
    if (!plugins.listPane) {
        plugins.listPane = [](HomeTab tab) -> QWidget* {
            if (tab == HomeTab::context) return buildContextTab();
            return HomeListPane::handles(tab) ? new HomeListPane(tab, ChatController::I()) : nullptr;
        };
    }
    if (!plugins.header) plugins.header = [] { return new HomeHeader(ChatController::I(), HomeListsHub::I()); };
    if (!plugins.banners) plugins.banners = [] { return buildHomeBanners(); };
    if (!plugins.attached) plugins.attached = bindShellServices;
    {
        // The shell asks for the default task board whenever its menu holds the Tasks tab.
        std::function<void(HomeShell&)> earlier = plugins.attached;
        plugins.attached = [earlier](HomeShell& shell) {
            if (earlier) earlier(shell);
            if (HomePages* pages = shell.pages())
                QObject::connect(pages, &HomePages::tasksPrewarmRequested, pages, [] { fireAndForget(WorkApi::prewarmTasks()); });
        };
    }
    if (!plugins.missedCalls) plugins.missedCalls = [] { return CallHistoryBadge::I().count.value(); };
    if (!plugins.refreshMissedCalls) plugins.refreshMissedCalls = [] { CallHistoryBadge::I().refresh(); };
    if (!plugins.conversation)
        plugins.conversation = [](qint64 conversationId) { return buildConversationPage(conversationId, true, nullptr); };
    if (!Routes::hasPageBuilder(QStringLiteral("agents"))) {
        Routes::setPageBuilder(QStringLiteral("agents"),
                               [](const PageArgs&) -> QWidget* { return new AgentsScreen(ChatController::I()); });
    }
    installSettingsPages();
    installStoriesInShell();
    if (!Routes::hasPageBuilder(QStringLiteral("chat_room"))) {
        Routes::setPageBuilder(QStringLiteral("chat_room"),
                               [](const PageArgs& args) { return buildConversationPage(args.id, args.embedded, nullptr); });
    }
}

}  // namespace quilta
