// Navigation targets: what each target does through the home shell's navigation host, entry
// labels, the highlighted entry, menu changes and the outside open requests.
#include "core/text/app_lang.h"
#include "l10n/home_strings.h"
#include "screens/home/menu/nav_targets.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Records every call as one text, in order.
class RecordingHost : public NavigationHost {
public:
    // The texts include the arguments, so comparing this list with an expected one checks which
    // calls were made, with what values and in what order.
    QStringList calls;
    // Keys of the pages the host still holds, in the order they were first opened. A page stays
    // here after closePage() and leaves through dropRetainedPage().
    QStringList pages;
    // Key of the page in front, or empty when a tab is showing.
    std::optional<QString> shown;
    // Set to false to act as a shell that is not ready, which makes the push and deep link
    // functions keep their request.
    bool mounted = true;

    bool isMounted() const override { return mounted; }
    void selectTab(HomeTab tab) override { calls << "tab " + homeTabName(tab); }
    // Opening a page again records another call but adds no second key, so a test can tell
    // repeated calls from repeated pages.
    void openPage(const QString& key) override {
        calls << "page " + key;
        if (!pages.contains(key)) pages << key;
        shown = key;
    }
    // Closing hides the page without giving it up: shown is reset while pages keeps the key.
    void closePage() override {
        calls << "close";
        shown.reset();
    }
    void refreshWorkspace() override { calls << "refreshWorkspace"; }
    void openTasks() override { calls << "tasks"; }
    void openCalendar() override { calls << "calendar"; }
    void openSettings() override { calls << "settings"; }
    void openPartners() override { calls << "partners"; }
    void openMyCard() override { calls << "mycard"; }
    void openProfile() override { calls << "profile"; }
    void openWorkspace() override { calls << "workspace"; }
    void openContacts() override { calls << "contacts"; }
    void openExternal(const QString& address) override { calls << "external " + address; }
    void openReport(qint64 id) override { calls << "route report/" + QString::number(id); }
    void openVudizuCase(qint64 id) override { calls << "route vudizu_case/" + QString::number(id); }
    void openModule(const QString& key, const QString& label) override { calls << "module " + key + "|" + label; }
    // The queries, this one along with isMounted() and shownPageKey(), leave no text in calls.
    // Expected lists therefore do not depend on how often the code asks.
    QStringList retainedPageKeys() const override { return pages; }
    // Takes the key out of pages but leaves shown alone, so dropping the page in front needs a
    // closePage() call as well.
    void dropRetainedPage(const QString& key) override {
        calls << "drop " + key;
        pages.removeAll(key);
    }
    std::optional<QString> shownPageKey() const override { return shown; }
    void prewarmTasks() override { calls << "prewarm"; }
    void rebuild() override { calls << "rebuild"; }
    void startIncomingCall(const QJsonObject&) override { calls << "call"; }
    void popToFirstRoute() override { calls << "popToFirst"; }
    void openConversation(qint64 id) override { calls << "conversation " + QString::number(id); }
    void openStoriesOfUser(qint64 id) override { calls << "stories " + QString::number(id); }
    void openAddByCode(const QString& code) override { calls << "add " + code; }
    void openDirectWith(qint64 id) override { calls << "direct " + QString::number(id); }
};

// Builds an entry from its fields without the JSON reader, so an empty label or label key stays
// empty and the label rules can be tested on it.
MenuItemData entry(const QString& key, const QString& target, const QString& label = {}, const QString& labelKey = {}) {
    MenuItemData::Fields f;
    f.key = key;
    f.target = target;
    f.label = label;
    f.labelKey = labelKey;
    return MenuItemData(f);
}

MenuSection section(const QString& id, const QList<MenuItemData>& items) {
    MenuSection::Fields f;
    f.id = id;
    f.items = items;
    return MenuSection(f);
}

}  // namespace

class NavTargetTest : public QObject {
    Q_OBJECT
private slots:
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // Each target with a page shown: the calls the host receives, in order.
    void dispatch_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("calls");
        // The label comes last with an empty default because the module row is the one that needs
        // it.
        auto row = [](const char* name, const QString& key, const QString& target, const QStringList& calls,
                      const QString& label = {}) { QTest::newRow(name) << key << target << label << calls; };
        row("calls page", "calls", "screen:calls", {"page screen:calls"});
        row("purchases page", "p", "screen:my_purchases", {"page screen:my_purchases"});
        row("agents page", "x", "screen:ai", {"page screen:ai"});
        row("dm opens agents", "x", "dm:17", {"page screen:ai"});
        // The keys ai_helper and ai open the agents page whatever the target says: neither the
        // chat tab nor the web address below is used.
        row("ai key wins over target", "ai_helper", "chat:1", {"page screen:ai"});
        row("ai key with web target", "ai", "web:https://x.test", {"page screen:ai"});
        // The page is closed before the tab is selected, since a tab chosen behind an open page
        // would stay covered.
        row("chat:0", "c", "chat:0", {"close", "tab chats"});
        row("chat:1", "c", "chat:1", {"close", "tab groups"});
        row("chat:2", "c", "chat:2", {"close", "tab people"});
        // Chat numbers are held to the range 0 to 2, so 5 becomes 2 (people) and -3 becomes 0
        // (chats). Missing, unreadable or overflowing numbers count as 0.
        row("chat:5 is people", "c", "chat:5", {"close", "tab people"});
        row("chat:-3 is chats", "c", "chat:-3", {"close", "tab chats"});
        row("chat: alone", "c", "chat:", {"close", "tab chats"});
        row("chat:x", "c", "chat:x", {"close", "tab chats"});
        row("chat huge", "c", "chat:99999999999999999999999", {"close", "tab chats"});
        row("tab:0", "t", "tab:0", {"close", "tab chats"});
        // Targets tab:1 to tab:3 open screens of their own instead of selecting a tab, so the page
        // shown is not closed first.
        row("tab:1 tasks", "t", "tab:1", {"tasks"});
        row("tab:2 calendar", "t", "tab:2", {"calendar"});
        row("tab:3 settings", "t", "tab:3", {"settings"});
        // The site tab also asks for fresh workspace data, after the tab has been selected.
        row("tab:4 site", "t", "tab:4", {"close", "tab site", "refreshWorkspace"});
        row("tab:5 context", "t", "tab:5", {"close", "tab context"});
        // Unlike chat numbers, tab numbers are not brought into range. One that is unknown,
        // missing or unreadable does nothing, and the page shown stays open.
        row("tab:6 nothing", "t", "tab:6", {});
        row("tab: nothing", "t", "tab:", {});
        row("tab:-1 nothing", "t", "tab:-1", {});
        row("tab:abc nothing", "t", "tab:abc", {});
        row("web", "w", "web:https://example.com/a?b=1", {"external https://example.com/a?b=1"});
        row("partners", "k", "screen:partners", {"partners"});
        row("my_card", "k", "screen:my_card", {"mycard"});
        row("mycard", "k", "screen:mycard", {"mycard"});
        row("profile", "k", "screen:profile", {"profile"});
        row("settings", "k", "screen:settings", {"settings"});
        row("workspace", "k", "screen:workspace", {"workspace"});
        row("contacts", "k", "screen:contacts", {"contacts"});
        row("report:12", "k", "report:12", {"route report/12"});
        // Report and case ids must be positive numbers. Zero, negative and unreadable ids lead to
        // no call at all.
        row("report:0", "k", "report:0", {});
        row("report:abc", "k", "report:abc", {});
        row("vudizu_case:7", "k", "vudizu_case:7", {"route vudizu_case/7"});
        row("vudizu_case:-2", "k", "vudizu_case:-2", {});
        // A screen name with no rule of its own is opened as a module, with the entry's own label
        // passed along. Without a label the part after the bar is empty; the key is not put in its
        // place.
        row("module", "k", "screen:quotes", {"module quotes|Quotes"}, "Quotes");
        row("module without label", "k", "screen:lettra", {"module lettra|"});
        row("unknown", "k", "somewhere:1", {});
        row("empty", "k", "", {});
    }
    void dispatch() {
        QFETCH(QString, key);
        QFETCH(QString, target);
        QFETCH(QString, label);
        QFETCH(QStringList, calls);
        RecordingHost host;
        host.pages = {"screen:calls"};
        host.shown = QStringLiteral("screen:calls");
        openNavTarget(host, entry(key, target, label));
        QCOMPARE(host.calls, calls);
    }

    void parseForms() {
        QCOMPARE(parseNavTarget("screen:mycard").text, QStringLiteral("screen:my_card"));
        // A bad id is already rejected when the target is parsed, so opening it needs no further
        // check of the number.
        QCOMPARE(parseNavTarget("report:abc").kind, NavTarget::Kind::None);
        QCOMPARE(parseNavTarget("report:12").number, 12);
        QVERIFY(!parseNavTarget("tab:6").closesPage);
        QVERIFY(parseNavTarget("tab:0").closesPage);
        QVERIFY(!parseNavTarget("tab:00").closesPage);  // only the exact texts close the page
        // The text still parses as tab number 0. What differs from tab:0 is the closing of the
        // page, which is decided by the text and not by the number.
        QCOMPARE(parseNavTarget("tab:00").kind, NavTarget::Kind::Tab);
        // A leading plus is accepted, but one stray character makes the whole text invalid: 4x
        // gives no number, not 4. Digits outside ASCII are refused too.
        QCOMPARE(navTargetNumber("+4"), std::optional<qint64>(4));
        QCOMPARE(navTargetNumber("4x"), std::nullopt);
        QCOMPARE(navTargetNumber("٣"), std::nullopt);
    }

    // The targets screen:ai and dm:3 lead to the same page key, so entries of either sort share
    // one page instead of stacking two.
    void agentsPageTwiceIsOnePage() {
        RecordingHost host;
        openNavTarget(host, entry("a", "screen:ai"));
        openNavTarget(host, entry("b", "dm:3"));
        QCOMPARE(host.pages, QStringList{"screen:ai"});
    }

    // The label is the first of these that exists: the entry's own label, the text for its label
    // key, a text chosen by the ai key or the target, and at last the key itself. An unknown label
    // key is passed over, so no_such_key with screen:settings still gives "Settings".
    void labels_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelKey");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own label") << "en" << "k" << "chat:0" << "Inbox" << "nav_settings" << "Inbox";
        QTest::newRow("known key") << "en" << "k" << "x" << "" << "nav_settings" << "Settings";
        QTest::newRow("unknown key, target rule") << "en" << "k" << "screen:settings" << "" << "no_such_key" << "Settings";
        QTest::newRow("chat:0") << "en" << "k" << "chat:0" << "" << "" << "Chats";
        QTest::newRow("chat:1") << "en" << "k" << "chat:1" << "" << "" << "Groups";
        QTest::newRow("chat:2") << "en" << "k" << "chat:2" << "" << "" << "People";
        QTest::newRow("tab:4") << "en" << "k" << "tab:4" << "" << "" << "Clients";
        QTest::newRow("tab:5") << "en" << "k" << "tab:5" << "" << "" << "Suppliers";
        QTest::newRow("tab:1") << "en" << "k" << "tab:1" << "" << "" << "Tasks";
        QTest::newRow("tab:1 pt") << "pt" << "k" << "tab:1" << "" << "" << "Tarefas";
        QTest::newRow("tab:1 ja") << "ja" << "k" << "tab:1" << "" << "" << "タスク";
        QTest::newRow("tab:2") << "en" << "k" << "tab:2" << "" << "" << "Calendar";
        QTest::newRow("profile") << "en" << "k" << "screen:profile" << "" << "" << "My profile";
        QTest::newRow("workspace") << "en" << "k" << "screen:workspace" << "" << "" << "My company";
        QTest::newRow("workspace ja") << "ja" << "k" << "screen:workspace" << "" << "" << "自社ワークスペース";
        QTest::newRow("ai key") << "en" << "ai_bot" << "dm:4" << "" << "" << "AI assistant";
        QTest::newRow("ai key pt") << "pt" << "ai" << "dm:4" << "" << "" << "Assistente de IA";
        QTest::newRow("key itself") << "en" << "reports" << "screen:reports" << "" << "" << "reports";
    }
    void labels() {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, target);
        QFETCH(QString, label);
        QFETCH(QString, labelKey);
        QFETCH(QString, expected);
        // Replaces the English set by init(), because navItemLabel() takes its texts in the
        // current language.
        AppLang::code().set(lang);
        QCOMPARE(navItemLabel(entry(key, target, label, labelKey)), expected);
    }

    void homeTextsInEveryLanguage() {
        for (const QString& lang : AppLang::supported()) {
            AppLang::code().set(lang);
            QSet<QString> seen;
            for (const QString& key : homeTextKeys()) {
                const QString text = homeText(key);
                // homeText() returns the key itself when it has no text for it, so a result equal
                // to the key means that the translation is absent in this language.
                QVERIFY2(!text.isEmpty() && text != key, qPrintable(lang + " " + key));
                seen.insert(text);
            }
            // A set keeps equal texts once, so two keys with the same text in one language make it
            // smaller than the key list.
            QCOMPARE(seen.size(), homeTextKeys().size());  // no two texts left the same by mistake
        }
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(homeText(QStringLiteral("no_such_text")), QStringLiteral("no_such_text"));
    }

    // The same fields are filled step by step, and each new one must win over those already there:
    // the id gives a known name or itself, the label key beats the id, and the label beats both.
    void sectionLabels() {
        MenuSection::Fields f;
        f.id = QStringLiteral("account");
        QCOMPARE(navSectionLabel(MenuSection(f)), QStringLiteral("Account"));
        f.id = QStringLiteral("quilta");
        QCOMPARE(navSectionLabel(MenuSection(f)), QStringLiteral("QUILTA"));
        f.id = QStringLiteral("other");
        QCOMPARE(navSectionLabel(MenuSection(f)), QStringLiteral("other"));
        f.labelKey = QStringLiteral("nav_settings");
        QCOMPARE(navSectionLabel(MenuSection(f)), QStringLiteral("Settings"));
        f.label = QStringLiteral("Mine");
        QCOMPARE(navSectionLabel(MenuSection(f)), QStringLiteral("Mine"));
    }

    // Without a page, chat:0 is the highlighted entry; with a page shown, an entry is highlighted
    // when it leads to that page. This is why dm:5 and an entry with the ai key are both active
    // while screen:ai is shown.
    void active_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("page");  // "-" for none
        QTest::addColumn<bool>("active");
        QTest::newRow("chat:0 no page") << "c" << "chat:0" << "-" << true;
        QTest::newRow("chat:1 no page") << "c" << "chat:1" << "-" << false;
        QTest::newRow("chat:0 with page") << "c" << "chat:0" << "screen:calls" << false;
        QTest::newRow("calls page") << "c" << "screen:calls" << "screen:calls" << true;
        QTest::newRow("dm while agents") << "c" << "dm:5" << "screen:ai" << true;
        QTest::newRow("ai key while agents") << "ai" << "tab:1" << "screen:ai" << true;
        QTest::newRow("tab:1 page") << "t" << "tab:1" << "tab:1" << true;
    }
    void active() {
        QFETCH(QString, key);
        QFETCH(QString, target);
        QFETCH(QString, page);
        QFETCH(bool, active);
        // Turns the "-" of the data rows into an empty optional, because a text column has no
        // value of its own for an absent page.
        const std::optional<QString> p = page == QLatin1String("-") ? std::nullopt : std::optional<QString>(page);
        QCOMPARE(railItemActive(entry(key, target), p), active);
    }
};
QUILTA_TEST(NavTargetTest)

class NavRequestsTest : public QObject {
    Q_OBJECT
private slots:
    // Pages the new menu no longer offers are dropped: tab:1 and screen:ai go, screen:quotes stays
    // through section a and screen:calls through the footer. screen:settings stays although no
    // entry leads to it. The shown page tab:1 is among those dropped, so it is closed as well.
    void menuChangePrunesPages() {
        RecordingHost host;
        host.pages = {"tab:1", "screen:calls", "screen:ai", "screen:settings", "screen:quotes"};
        host.shown = QStringLiteral("tab:1");
        const WorkspaceMenu menu({section("a", {entry("q", "screen:quotes"), entry("c", "chat:0")})}, {entry("f", "screen:calls")});
        applyMenuChange(host, menu);
        QCOMPARE(host.pages, (QStringList{"screen:calls", "screen:settings", "screen:quotes"}));
        QVERIFY(host.calls.contains("close"));
        // Prewarming the tasks depends on the menu having a tab:1 entry, which this menu lacks.
        // The next menu has one, and there prewarm comes before rebuild.
        QVERIFY(!host.calls.contains("prewarm"));
        QCOMPARE(host.calls.last(), QStringLiteral("rebuild"));

        RecordingHost again;
        again.pages = {"tab:1"};
        applyMenuChange(again, WorkspaceMenu({section("a", {entry("t", "tab:1")})}, {}));
        QCOMPARE(again.calls, (QStringList{"prewarm", "rebuild"}));

        // An absent menu is not the same as an empty one: it says nothing about which pages are
        // allowed, so the held page is kept and the host gets no call.
        RecordingHost none;
        none.pages = {"tab:1"};
        applyMenuChange(none, std::nullopt);
        QVERIFY(none.calls.isEmpty());
    }

    // One request leads to one action, tried in this order: call, conversation, story author,
    // address. A true call wins over conversation_id 3, and author 4 wins over the address, while
    // author 0 counts as absent and lets the address through.
    void pushRequests_data() {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("call") << QJsonObject{{"call", true}, {"conversation_id", 3}} << QStringList{"call"};
        // Only a JSON true marks a call, whereas ids may arrive as text: "12" below opens
        // conversation 12.
        QTest::newRow("call as text is not a call") << QJsonObject{{"call", "true"}, {"conversation_id", 3}}
                                                    << QStringList{"popToFirst", "conversation 3"};
        QTest::newRow("conversation text") << QJsonObject{{"conversation_id", "12"}}
                                           << QStringList{"popToFirst", "conversation 12"};
        QTest::newRow("story author") << QJsonObject{{"story_author", 4}, {"url", "https://x"}} << QStringList{"stories 4"};
        QTest::newRow("url") << QJsonObject{{"story_author", 0}, {"url", "https://x.test/a"}}
                             << QStringList{"external https://x.test/a"};
        QTest::newRow("nothing") << QJsonObject{{"story_author", 0}, {"url", ""}} << QStringList{};
        QTest::newRow("garbage") << QJsonObject{{"conversation_id", QJsonArray{1}}, {"story_author", "x"}} << QStringList{};
    }
    void pushRequests() {
        QFETCH(QJsonObject, request);
        QFETCH(QStringList, calls);
        RecordingHost host;
        std::optional<QJsonObject> pending = request;
        QVERIFY(consumePushOpenRequest(host, pending));
        // The request is used up even when it led to no call, so a garbled one is not tried again
        // and again.
        QVERIFY(!pending);
        QCOMPARE(host.calls, calls);
    }

    // While the shell is not mounted both functions return false and leave the request in place,
    // so the caller can offer it again later. Once mounted, the same two requests are carried out
    // and nothing was lost in between.
    void requestsWaitForTheShell() {
        RecordingHost host;
        host.mounted = false;
        std::optional<QJsonObject> pending = QJsonObject{{"conversation_id", 5}};
        QVERIFY(!consumePushOpenRequest(host, pending));
        QVERIFY(pending);
        std::optional<QUrl> link = QUrl("quilta://add?c=AB12");
        QVERIFY(!consumeDeepLink(host, link));
        QVERIFY(link);
        host.mounted = true;
        QVERIFY(consumePushOpenRequest(host, pending));
        QVERIFY(consumeDeepLink(host, link));
        QCOMPARE(host.calls, (QStringList{"popToFirst", "conversation 5", "add AB12"}));
    }

    // The code in c is percent-decoded before use, so XY%2099 arrives as "XY 99", and an empty one
    // is ignored. The peer must be a positive number, so abc and 0 open nothing.
    void deepLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("add") << "quilta://add?c=XY%2099" << QStringList{"add XY 99"};
        QTest::newRow("add without c") << "quilta://add" << QStringList{};
        QTest::newRow("add empty c") << "quilta://add?c=" << QStringList{};
        QTest::newRow("office") << "quilta://office?peer=42" << QStringList{"direct 42"};
        QTest::newRow("office bad peer") << "quilta://office?peer=abc" << QStringList{};
        QTest::newRow("office zero") << "quilta://office?peer=0" << QStringList{};
        QTest::newRow("auth is not ours") << "quilta://auth?code=1" << QStringList{};
    }
    void deepLinks() {
        QFETCH(QString, link);
        QFETCH(QStringList, calls);
        RecordingHost host;
        std::optional<QUrl> pending = QUrl(link);
        // Links that lead to no call, the auth one included, are still reported as handled and
        // cleared.
        QVERIFY(consumeDeepLink(host, pending));
        QVERIFY(!pending);
        QCOMPARE(host.calls, calls);
    }
};
QUILTA_TEST(NavRequestsTest)

#include "test_nav_targets.moc"
