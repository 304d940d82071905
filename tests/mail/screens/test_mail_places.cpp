// The mail module keeps the user's place and never leaves a dead end: every page pushed over the
// mailbox goes back with its arrow and with Alt+Left (the profile kit's page in the settings
// too); deleting the account ends in the signed-out view with its toast; switching mailbox in
// the settings keeps the settings open; a language switch reaches the shown mailbox's texts; the
// reader pane's position and the list's mark follow each other; a refresh without the server
// falls back to the offline copy; folders move among their siblings with their subfolders.
#include "core/text/app_lang.h"
#include "mail/lettra_embed_screen.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/accounts/delete_account_screen.h"
#include "mail/screens/accounts/free_account_screen.h"
#include "mail/screens/accounts/linked_accounts_page.h"
#include "mail/screens/folders/folders_state.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/mail_list_model.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/search/search_screen.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/screens/storage/saas_screens.h"
#include "mail/screens/storage/storage_rules.h"
#include "mail/widgets/common.h"
#include "mail/widgets/folder_drawer.h"
#include "mail/widgets/mail_row_tile.h"
#include "mail/widgets/message_bar_view.h"
#include "kits/profile/vareno_profile_screen.h"
#include "mail/mail_accounts_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// Tests call this before they open a page, so a load still under way does not change the list
// beneath it. The result is false after 15 seconds and has to be checked.
bool placesSettled(HomeState& s) {
    return waitUntil([&s] { return !s.loading() && !s.loadingMore() && !s.wantsFill(); }, 15000);
}

// Alt+Left as the keyboard gives it: to the focused widget inside `root`, else to `root`.
void altLeft(QWidget* root) {
    // The focused widget of the application can be null, or lie in another window left over from
    // elsewhere. It is used just when it is root or inside root. Next comes the widget that root
    // remembers as focused, and root itself is the last resort.
    QWidget* target = QApplication::focusWidget();
    if (!target || !(target == root || root->isAncestorOf(target))) target = root->focusWidget() ? root->focusWidget() : root;
    // A key that the target does not handle goes on to its parents, so the press can start deep
    // inside a page and still reach the mailbox around it.
    QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
}

// The visible back arrow of the page shown in `root` (the innermost one).
QAbstractButton* backArrow(QWidget* root) {
    QAbstractButton* best = nullptr;
    int bestDepth = -1;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // A button marked kNotBack is left out even if it carries the back icon. Hidden buttons
        // belong to pages that are covered at the moment.
        if (!b->isVisible() || b->property(kNotBack).toBool()) continue;
        const auto* icon = qobject_cast<KIconButton*>(b);
        // Three marks make a back arrow: the icon named "back", the leading place of an app bar,
        // or the kIsBack property. One of them is enough.
        if (!((icon && icon->iconName() == QLatin1String("back")) || b->objectName() == QLatin1String("app-bar-leading") ||
              b->property(kIsBack).toBool()))
            continue;
        // The depth is the number of parents between the button and root: 0 for a direct child,
        // which still beats the starting value of -1. At equal depth the first one found stays.
        int depth = 0;
        for (QWidget* p = b->parentWidget(); p && p != root; p = p->parentWidget()) ++depth;
        if (depth > bestDepth) {
            best = b;
            bestDepth = depth;
        }
    }
    return best;
}

// Goes the way of the user, through the button, and returns null if another page came up or the
// hub was not built within 5 seconds. The screen stays owned by the mailbox, so the pointer is
// good while that page is open.
SettingsScreen* openSettings(HomeScreen& home) {
    home.findChild<QAbstractButton*>(QStringLiteral("lettra-settings"))->click();
    auto* settings = qobject_cast<SettingsScreen*>(home.topPage());
    if (!settings) return nullptr;
    if (!waitUntil([settings] { return settings->hub() != nullptr; }, 5000)) return nullptr;
    return settings;
}

// The accounts tab of the settings hub.
QWidget* accountsTab(SettingsScreen* settings) {
    // The tab is chosen by its position, 1 being the second. If the order of the tabs changes,
    // this number has to change with it.
    settings->hub()->tabs()->select(1);
    QWidget* tab = nullptr;
    // The tab's content may be built after the selection, so it is looked up again on each round.
    // When the time runs out, the last result is returned, which can be null or still hidden.
    waitUntil([&] {
        tab = settings->findChild<QWidget*>(QStringLiteral("lettra-settings-accounts"));
        return tab && tab->isVisible();
    }, 5000);
    return tab;
}

// A single mailbox with its incoming and outgoing server, which is enough for the tests of the
// free account to have something to open.
QJsonArray placesBoxes() {
    return QJsonArray{freeBox(QStringLiteral("ana@gmail.com"), true, QJsonObject{{"host", "imap.gmail.com"}, {"port", 993}},
                              QJsonObject{{"host", "smtp.gmail.com"}, {"port", 465}})};
}

}  // namespace

// Language and message bar are shared by the whole process, so they are set and reset around each
// test. The screens themselves are built anew in each test that needs them.
class MailPlacesTest : public QObject {
    Q_OBJECT
private slots:
    // Some tests compare with English sentences written out in the code, so the language is fixed
    // and not taken from the machine.
    void init() { quilta::AppLang::set(QStringLiteral("en")); }
    // This runs after a failed test as well, so a switch to Japanese or a bar left open does not
    // reach the next one.
    void cleanup() {
        quilta::AppLang::resetForTest();
        MailMessageBar::I().resetForTest();
    }

    // Every page the mailbox pushes shows a back arrow; the arrow and Alt+Left both return.
    void backFromEveryPage_data() {
        QTest::addColumn<QString>("page");
        // The names serve as row names and, for the places opened through openPlace(), also as its
        // argument. "settings", "compose" and "reader" are opened in their own way in the test.
        for (const char* page : {"search", "folders", "scheduled", "calendar", "assistant", "contacts", "settings", "compose", "reader"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }
    void backFromEveryPage() {
        QFETCH(QString, page);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(4));
        env.start();
        HomeScreen home;
        // The width has to stay below 1000 px. There the reader is pushed as a page of its own and
        // the floating compose button is there to click; in the wide layout the reader would go
        // into the pane and the depth would not grow.
        home.resize(800, 700);
        home.show();
        QVERIFY(placesSettled(home.state()));
        const auto open = [&] {
            if (page == QLatin1String("settings")) QVERIFY(openSettings(home));
            else if (page == QLatin1String("compose")) home.findChild<QAbstractButton*>(QStringLiteral("lettra-compose-fab"))->click();
            else if (page == QLatin1String("reader")) home.state().openThread(home.state().threads().first());
            else home.openPlace(page);
            // Depth 1 is the mailbox alone, so 2 means that exactly one page lies over it.
            QVERIFY(waitUntil([&] { return home.pageDepth() == 2; }, 5000));
        };
        // The page is opened twice, first closed by its arrow and then by key. The second opening
        // also shows that the first return left the mailbox usable.
        for (const bool byKey : {false, true}) {
            open();
            // Read anew in each round, because the page of the round before has been closed.
            QWidget* top = home.topPage();
            QVERIFY2(backArrow(top), qPrintable(page + QStringLiteral(": no back arrow")));
            // The key goes to the mailbox screen, not to the page. altLeft() then finds the
            // focused widget within it, as a real key press would.
            if (byKey) altLeft(&home);
            else backArrow(top)->click();
            QVERIFY2(waitUntil([&] { return home.pageDepth() == 1; }, 5000), qPrintable(page + (byKey ? QStringLiteral(" by key") : QStringLiteral(" by arrow"))));
            // The depth alone could be right while the mailbox stays hidden, so it also has to be
            // visible again.
            QVERIFY(home.topPage()->isVisible());
        }
    }

    // The free account's profile page (a kit page in the settings' own stack) has a back arrow;
    // Alt+Left walks back page by page to the mailbox.
    void profilePageIsNoDeadEnd() {
        MailAccountsEnv env;
        env.startFree(placesBoxes());
        installLinkedAccountPages();  // as the module's root view does
        HomeScreen home;
        home.resize(900, 700);
        home.show();
        QVERIFY(placesSettled(home.state()));
        SettingsScreen* settings = openSettings(home);
        QVERIFY(settings);
        QWidget* tab = accountsTab(settings);
        QVERIFY(tab);
        tab->findChild<QAbstractButton*>(QStringLiteral("free_account"))->click();
        FreeAccountScreen* account = nullptr;
        // The page is created after the click, so the lookup is repeated inside the condition and
        // its result kept. The visibility check tells the page in front from one that is built but
        // not shown yet.
        QVERIFY(waitUntil([&] { return (account = settings->findChild<FreeAccountScreen*>()) && account->isVisible(); }, 5000));
        QAbstractButton* profileRow = nullptr;
        // The row is awaited on its own, since it can be added after the page itself has appeared.
        QVERIFY(waitUntil([&] { return (profileRow = account->findChild<QAbstractButton*>(QStringLiteral("free_profile"))) != nullptr; }, 5000));
        profileRow->click();
        quilta::VarenoProfileScreen* profile = nullptr;
        QVERIFY(waitUntil([&] { return (profile = settings->findChild<quilta::VarenoProfileScreen*>()) && profile->isVisible(); }, 5000));
        // The search is limited to the profile page. An arrow of the settings around it would not
        // count as its own.
        QAbstractButton* back = backArrow(profile);
        QVERIFY(back);
        QCOMPARE(back->objectName(), QStringLiteral("lettra-page-back"));
        // Going back may delete the page or just hide it. The QPointer turns null on deletion, so
        // both outcomes can be tested without touching a dead object.
        QPointer<QWidget> alive(profile);
        // Three presses undo three steps: from the profile to the account page, from there to the
        // accounts tab, and from the tab to the mailbox. Each step is awaited before the next
        // press, or two presses could hit the same page.
        altLeft(&home);
        QVERIFY(waitUntil([&] { return !alive || !alive->isVisible(); }, 5000));
        QVERIFY(account->isVisible());
        altLeft(&home);
        QVERIFY(waitUntil([&] { return tab->isVisible(); }, 5000));
        altLeft(&home);
        QVERIFY(waitUntil([&] { return home.pageDepth() == 1; }, 5000));
        // The back arrow works the same way.
        settings = openSettings(home);
        QVERIFY(settings);
        // The settings were opened afresh for this, as the earlier screen went away with the last
        // Alt+Left. One click on the arrow at the hub leads straight to the mailbox.
        backArrow(home.topPage())->click();
        QVERIFY(waitUntil([&] { return home.pageDepth() == 1; }, 5000));
    }

    // Deleting the free account: the toast of its kind, every page closed, and the module's
    // signed-out view (no endless "Opening your mailbox…"); Sign in starts again.
    void deletionEndsSignedOut() {
        MailAccountsEnv env;
        env.startFree(placesBoxes());
        LettraEmbedScreen page(&env.host, [] {}, QStringLiteral("https://mail.example"));
        page.resize(900, 700);
        page.show();
        // The screen starts up in steps, so the state and the mailbox are awaited together. After
        // this home() can be used without a null check.
        QVERIFY(waitUntil([&] { return page.stateName() == QLatin1String("running") && page.home(); }, 5000));
        HomeScreen* home = page.home();
        QVERIFY(placesSettled(home->state()));
        SettingsScreen* settings = openSettings(*home);
        QVERIFY(settings);
        accountsTab(settings)->findChild<QAbstractButton*>(QStringLiteral("free_account"))->click();
        FreeAccountScreen* account = nullptr;
        QVERIFY(waitUntil([&] { return (account = settings->findChild<FreeAccountScreen*>()) && account->isVisible(); }, 5000));
        QAbstractButton* deleteRow = nullptr;
        QVERIFY(waitUntil([&] { return (deleteRow = account->findChild<QAbstractButton*>(QStringLiteral("free_delete"))) != nullptr; }, 5000));
        deleteRow->click();
        DeleteAccountScreen* del = nullptr;
        QVERIFY(waitUntil([&] { return (del = settings->findChild<DeleteAccountScreen*>()) && del->isVisible(); }, 5000));
        // The word to type comes from the screen itself, so the test holds for whatever word it
        // asks for.
        del->confirmation()->setText(DeleteAccountScreen::word());
        del->button()->click();
        // Typing the word and pressing the button is not enough: a question still has to be
        // answered with yes before the account is deleted.
        QVERIFY(MailAccountsEnv::answer(true));
        // From here on the pointers to the mailbox, the settings and their pages must not be used,
        // because the signed-out view takes the place of them all.
        QVERIFY(waitUntil([&] { return page.stateName() == QLatin1String("signed_out"); }, 5000));
        QCOMPARE(MailAccountsEnv::toastText(), L::t(QStringLiteral("free_del_ok")));
        QVERIFY(!page.home());
        // The view could say signed out with nothing deleted. So the backend is asked as well, and
        // the mail state has to have stopped running.
        QVERIFY(env.backend.accountDeleted());
        QVERIFY(!env.state().isRunning());
        auto* signIn = page.findChild<QPushButton*>(QStringLiteral("lettra-embed-sign-in"));
        QVERIFY(signIn && signIn->isVisible());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("lettra-embed-back"))->isVisible());
        // The server refuses the deleted account: the failed view says why, with Try again.
        signIn->click();
        // The account is gone for good, so signing in again must end in a view with an answer and
        // not in a wait without end.
        QVERIFY(waitUntil([&] { return page.stateName() == QLatin1String("failed"); }, 5000));
    }

    // Switching mailbox in Settings › Accounts keeps the user on that page; the mailbox under it
    // starts again at the new mailbox's inbox.
    void switchKeepsSettingsOpen() {
        MailAccountsEnv env;
        env.startLinked({QStringLiteral("ana@x.test"), QStringLiteral("bo@x.test")});
        LettraEmbedScreen page(&env.host, [] {}, QStringLiteral("https://mail.example"));
        page.resize(900, 700);
        page.show();
        QVERIFY(waitUntil([&] { return page.stateName() == QLatin1String("running") && page.home(); }, 5000));
        // The mailbox is watched through a QPointer. If the switch replaced the screen with a new
        // one, the comparison further down would fail.
        QPointer<HomeScreen> home = page.home();
        QVERIFY(placesSettled(home->state()));
        // The list is moved away from the inbox first. Otherwise finding INBOX after the switch
        // would not show that the mailbox had started again.
        home->state().goFolder(QStringLiteral("INBOX.Sent"), {});
        SettingsScreen* settings = openSettings(*home);
        QVERIFY(settings);
        QWidget* tab = accountsTab(settings);
        QVERIFY(tab);
        // The first row of the tab leads to the page with the linked accounts. The page is ready
        // once it shows a card for each of the two.
        tab->findChildren<NavRow*>().first()->click();
        ContasPage* contas = nullptr;
        QVERIFY(waitUntil([&] { return (contas = settings->findChild<ContasPage*>()) && contas->cards().size() == 2; }, 5000));
        AccountCard* other = nullptr;
        // The card is found by the address it carries, so the order of the cards does not matter.
        for (AccountCard* c : contas->cards())
            if (c->property("email").toString() == QLatin1String("bo@x.test")) other = c;
        QVERIFY(other);
        // This pointer turns null if the page is destroyed. A page rebuilt in the same place would
        // therefore not pass for the one the user was on.
        QPointer<ContasPage> stays(contas);
        other->useButton()->click();
        // The active account can change before the page has finished its work, so the end of the
        // busy state is awaited too. The page pointer is tested before it is used.
        QVERIFY(waitUntil([&] { return env.state().me()->activeAccount == QLatin1String("bo@x.test") && stays && stays->busy().isEmpty(); }, 5000));
        QVERIFY(stays && stays->isVisible());
        // Three things together make up the promise: the same mailbox screen, the settings still
        // on top of it, and the list below back at the inbox.
        QCOMPARE(page.home(), home.data());
        QCOMPARE(home->topPage(), static_cast<QWidget*>(settings));
        QCOMPARE(home->state().folder(), QStringLiteral("INBOX"));
        QVERIFY(placesSettled(home->state()));
    }

    // A language switch with the mailbox shown reaches Compose, the tabs, the filter chips, the
    // banners and the title at once.
    void languageSwitchReachesTheMailbox() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3));
        // The figures fit each other: 14012640215 of 16106127360 bytes is 87 percent, the value
        // given as pct. They are set before env.start(), so the first answer already brings the
        // warning.
        env.backend.saasMe = QJsonObject{{"saas", true},
                                         {"quota", QJsonObject{{"level", "warn"}, {"pct", 87}, {"used", 14012640215.0}, {"limit", 16106127360.0}}}};
        env.start();
        for (const int width : {800, 1200}) {
            // The round before ended in Japanese. Without going back to English the switch below
            // would change nothing, and the new screen would be built in Japanese from the start.
            quilta::AppLang::set(QStringLiteral("en"));
            HomeScreen home;
            home.resize(width, 700);
            home.show();
            QVERIFY(placesSettled(home.state()));
            auto* banner = home.findChild<SaasQuotaBanner*>();
            // The banner exists from the beginning but is shown after the quota has arrived. Its
            // text and quota are read further down, so the wait has to come first.
            QVERIFY(waitUntil([&] { return banner->shown(); }, 5000));
            // No wait follows this line. The texts below have to be replaced within the call, not
            // at some later turn of the event loop.
            quilta::AppLang::set(QStringLiteral("ja"));
            QCOMPARE(L::code(), QStringLiteral("ja"));
            // Looks the text up in Japanese by name, whatever the current language is, so the
            // expected side does not depend on the switch under test.
            const auto ja = [](const char* key) { return L::textIn(QStringLiteral("ja"), QString::fromLatin1(key)); };
            if (width < 1000)
                QCOMPARE(home.findChild<QPushButton*>(QStringLiteral("lettra-compose-fab"))->text(), ja("compose"));
            else
                QCOMPARE(home.findChild<QAbstractButton*>(QStringLiteral("lettra-compose-wide"))->text(), ja("compose"));
            QCOMPARE(home.findChild<QAbstractButton*>(QStringLiteral("lettra-tab-principal"))->text(), ja("tab_principal"));
            QCOMPARE(home.findChild<QAbstractButton*>(QStringLiteral("lettra-tab-atualizacoes"))->text(), ja("tab_atualizacoes"));
            QCOMPARE(home.findChild<QAbstractButton*>(QStringLiteral("lettra-filter-unread"))->text(), ja("kit_filter_unread"));
            QCOMPARE(home.findChild<MailBanner*>(QStringLiteral("lettra-offline-banner"))->text(), ja("app_offline_banner"));
            QCOMPARE(banner->text(), StorageRules::bannerText(StorageRules::Banner::Warn, *banner->quota()));
            // The first comparison builds its text with the same rule as the banner, so both could
            // be English together. This one rules that out, with the same 87 filled in.
            QVERIFY(banner->text() != L::textIn(QStringLiteral("en"), QStringLiteral("saas_level_warn_store"), {{"pct", "87"}}));
            QCOMPARE(home.findChild<QLabel*>(QStringLiteral("lettra-title"))->text(), ja("folder_inbox"));
            if (width >= 1000) {
                FolderDrawer* drawer = home.dockedDrawer();
                QVERIFY(drawer);
                // The mailbox has no folders of the user's own, so the docked drawer shows the
                // line for an empty list, and that line has to be translated as well.
                QVERIFY(drawer->findChild<QWidget*>(QStringLiteral("lettra-tags-none")));
                QCOMPARE(drawer->findChild<QLabel*>(QStringLiteral("lettra-tags-none"))->text(), L::t(QStringLiteral("app_folders_empty")));
            }
        }
    }

    // The pane's "n of m" follows a list reload; the list's mark follows previous/next.
    void paneAndListFollowEachOther() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(6));
        env.start();
        HomeScreen home;
        // Wide enough for the pane beside the list, so the reader and the marked row are visible
        // together.
        home.resize(1300, 800);
        home.show();
        QVERIFY(placesSettled(home.state()));
        home.state().openThread(home.state().threads().at(1));
        ReaderScreen* reader = nullptr;
        QVERIFY(waitUntil([&] { return (reader = home.findChild<QWidget*>(QStringLiteral("lettra-pane"))->findChild<ReaderScreen*>()) != nullptr; }, 5000));
        // The second thread was opened, so the position counted from zero is 1, in a list of six.
        QCOMPARE(reader->state().idx(), 1);
        QCOMPARE(reader->state().list().size(), 6);
        // Previous: the list marks the mail now open, and the pane keeps its reader.
        QPointer<ReaderScreen> same(reader);
        // One step back from position 1 leads to 0. The pane's row and the list's mark both have
        // to move there, and the mark on row 1 has to go.
        QVERIFY(reader->state().go(-1));
        QCOMPARE(home.state().paneRow()->uid, home.state().threads().first().head().uid);
        QVERIFY(home.model().tile(0).active);
        QVERIFY(!home.model().tile(1).active);
        // The reader moves to the other mail by itself and is not replaced. The same object is
        // used again below.
        QVERIFY(same);
        // A new mail on top: the position follows the list.
        QJsonObject fresh = FakeMailBackend::makeRow(99, QStringLiteral("Newest"), QStringLiteral("Kenji"), QStringLiteral("k@x.test"),
                                                     QStringLiteral("2026-12-31T10:00:00Z"), true);
        home.state().onNewMail({MailRow::fromJson(fresh)});
        QVERIFY(waitUntil([&] { return same && same->state().list().size() == 7; }, 5000));
        // The open mail was at 0 and the new one came in above it, so it is now at 1 of seven.
        // Staying at 0 would mean that the position points to a mail the user did not open.
        QCOMPARE(same->state().idx(), 1);
    }

    // Refresh with the server gone: the cached list with the offline banner, as on opening.
    void refreshOfflineShowsTheCopy() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(5));
        env.start();
        HomeScreen home;
        home.resize(800, 700);
        home.show();
        QVERIFY(placesSettled(home.state()));
        // Checked before the server goes away, so that the flag found later can come from the
        // refresh alone.
        QVERIFY(!home.state().offline());
        env.mailOffline();
        home.findChild<QAbstractButton*>(QStringLiteral("lettra-refresh"))->click();
        // The end of loading is part of the condition, because the rows are compared right after
        // and must not be caught in the middle of the fallback.
        QVERIFY(waitUntil([&] { return home.state().offline() && !home.state().loading(); }, 10000));
        QCOMPARE(home.state().rows().size(), 5);
        QCOMPARE(home.listCase(), QStringLiteral("list"));
        QVERIFY(home.findChild<QWidget*>(QStringLiteral("lettra-offline-banner"))->isVisible());
        env.mailOnline();
    }

    // A bar that stays until answered ("Add … to contacts?") has a close button; a short toast has
    // none. An error toast never covers the focused control that made it.
    void barsCanBeDismissedAndStayClear() {
        QWidget parent;
        parent.resize(600, 400);
        auto* save = new QPushButton(QStringLiteral("Save"), &parent);
        // The button takes y 344 to 392 in a window 400 px high, near the lower edge, so a bar
        // placed there without regard to the focus would lie on top of it.
        save->setGeometry(0, 344, 600, 48);
        MailMessageBarView view(&parent);
        parent.show();
        parent.activateWindow();
        // Keyboard focus needs an active window, and the last part of the test depends on focus.
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        MailMessageBar::I().resetForTest();
        bool added = false;
        MailMessageBar::I().show(MailMessageBar::Bar{QStringLiteral("Add Bo to contacts?"), false, QStringLiteral("Add"), [&added] { added = true; }});
        auto* close = view.findChild<QAbstractButton*>(QStringLiteral("lettra-message-bar-close"));
        QVERIFY(close && close->isVisible());
        close->click();
        // Closing is not the same as answering: the bar goes and the view hides at once, while the
        // action behind "Add" must not run.
        QVERIFY(!MailMessageBar::I().current());
        QVERIFY(!added);
        QVERIFY(!view.isVisible());
        MailMessageBar::I().toast(QStringLiteral("Saved"));
        // The same button object serves one bar after the other and is hidden for the short toast,
        // so the pointer found above stays in use.
        QVERIFY(!close->isVisible());
        // The failure of the Save button's own request shows above it.
        save->setFocus();
        QVERIFY(QApplication::focusWidget() == save || parent.focusWidget() == save);
        // A window that is not active still remembers its focused child, which is enough for the
        // check above. The place of the toast depends on the real keyboard focus, so without it
        // there is nothing to test.
        if (QApplication::focusWidget() != save) QSKIP("the offscreen window did not take the keyboard focus");
        MailMessageBar::I().toast(QStringLiteral("Failed: the server did not answer"), true);
        QVERIFY(view.isVisible());
        // Both widgets are children of the same parent, so their geometries share one coordinate
        // system and can be compared directly.
        QVERIFY2(!view.geometry().intersects(save->geometry()), "the toast covers the Save button");
        MailMessageBar::I().resetForTest();
    }

    // The search footer names the one folder searched.
    void searchFooterNamesTheFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        QTest::newRow("inbox") << "INBOX" << QString::fromUtf8("Search for “berth” in Inbox");
        QTest::newRow("sent") << "INBOX.Sent" << QString::fromUtf8("Search for “berth” in Sent");
        // A folder of the user is named by the last part of its path, Asia, without the parents
        // before it.
        QTest::newRow("a folder of the user") << "INBOX.Clients.Asia" << QString::fromUtf8("Search for “berth” in Asia");
    }
    void searchFooterNamesTheFolder() {
        QFETCH(QString, folder);
        // This shows that the label really is English, so a wrong language fails here and not in
        // the comparison of the whole sentence.
        QCOMPARE(HomeState::folderLabel(QStringLiteral("INBOX")), QStringLiteral("Inbox"));
        QTEST(SearchScreen::footerText(QStringLiteral("berth"), folder), "text");
    }

    // A folder moves among its siblings with its subfolders.
    void folderReorder_data() {
        // "from" and "to" are positions in the flat list: 0 Clients, 1 Asia, 2 Europe, 3 Finance,
        // 4 Invoices, 5 Ops. "to" is the row aimed at, not the position the folder ends up in.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        // Clients (Asia, Europe), Finance (Invoices), Ops.
        QTest::newRow("Alt+Up on Finance") << 3 << 2 << QStringList{"Finance", "Invoices", "Clients", "Asia", "Europe", "Ops"};
        // Position 1 is Asia, a subfolder of Clients itself. Moving down still means passing the
        // next sibling, so Clients goes behind Finance and Invoices with both its subfolders.
        QTest::newRow("Alt+Down on Clients") << 0 << 1 << QStringList{"Finance", "Invoices", "Clients", "Asia", "Europe", "Ops"};
        QTest::newRow("Alt+Down on Finance") << 3 << 4 << QStringList{"Clients", "Asia", "Europe", "Ops", "Finance", "Invoices"};
        QTest::newRow("Alt+Up on Europe") << 2 << 1 << QStringList{"Clients", "Europe", "Asia", "Finance", "Invoices", "Ops"};
        // Position 0 is the parent, not a sibling, so Asia has nothing to pass and the list comes
        // back unchanged.
        QTest::newRow("first child stays") << 1 << 0 << QStringList{"Clients", "Asia", "Europe", "Finance", "Invoices", "Ops"};
        QTest::newRow("last child stays") << 2 << 3 << QStringList{"Clients", "Asia", "Europe", "Finance", "Invoices", "Ops"};
        QTest::newRow("last sibling stays") << 5 << 5 << QStringList{"Clients", "Asia", "Europe", "Finance", "Invoices", "Ops"};
        // Asia is no sibling of Ops, but it lies within Clients, which is one. The drop counts for
        // Clients, and as the move goes upwards, Ops lands in front of it.
        QTest::newRow("Ops dropped on Asia") << 5 << 1 << QStringList{"Ops", "Clients", "Asia", "Europe", "Finance", "Invoices"};
        // Invoices lies below Finance, and neither is a sibling of Asia. A drop must not move a
        // folder to another parent, so nothing changes.
        QTest::newRow("Asia dropped on Invoices") << 1 << 4 << QStringList{"Clients", "Asia", "Europe", "Finance", "Invoices", "Ops"};
    }
    void folderReorder() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        // The name is the last part of the path, so "INBOX.Clients.Asia" gives "Asia". Parent and
        // depth are passed by hand and have to match the path.
        const auto folder = [](const QString& path, const QString& parent, int depth) {
            MailFolder f;
            f.path = path;
            f.name = path.section(QLatin1Char('.'), -1);
            f.parent = parent;
            f.delimiter = QStringLiteral(".");
            f.depth = depth;
            return f;
        };
        // The list is in tree order, each parent directly followed by its subfolders. The
        // positions in the data rows count along this list, so adding a folder here shifts them.
        const QList<MailFolder> folders{folder("INBOX.Clients", "", 0),         folder("INBOX.Clients.Asia", "INBOX.Clients", 1),
                                        folder("INBOX.Clients.Europe", "INBOX.Clients", 1), folder("INBOX.Finance", "", 0),
                                        folder("INBOX.Finance.Invoices", "INBOX.Finance", 1), folder("INBOX.Ops", "", 0)};
        QStringList names;
        // Comparing names is enough because they are all different, and a lost or doubled folder
        // would show as well.
        for (const MailFolder& f : FoldersState::reordered(folders, from, to)) names << f.name;
        QCOMPARE(names, order);
    }
};

QUILTA_TEST(MailPlacesTest)
#include "test_mail_places.moc"
