// The server menu: reading it, the calls entry, the two splits, loading with its fall-back,
// identities and the forgetting at sign-out.
#include "core/net/api_test_env.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "core/text/app_lang.h"
#include "screens/home/menu_fixtures.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/menu_store.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Makes one entry per target in list order, with keys k0, k1 and so on, so repeated targets still
// get distinct keys: {"chat:0", "chat:0"} gives k0 and k1. Numbering restarts on each call. No
// generated key equals "calls", which callsEntry() relies on to find the entry that the reader
// adds.
QJsonArray items(const QStringList& targets) {
    QJsonArray out;
    int n = 0;
    for (const QString& t : targets) out.append(jItem(QStringLiteral("k%1").arg(n++), t));
    return out;
}

// JSON written with single quotes.
QByteArray quoted(const char* text) { return QByteArray(text).replace(char(39), char(34)); }

// The route load() turns to after a 404 from kRail. fallBack() counts requests on both routes
// separately.
const Route kOld = Route::get(QStringLiteral("api/mobile/menu.php"));

}  // namespace

// These tests hand JSON straight to fromJson(), with no server or store involved. Where a slot has
// a partner ending in _data, QtTest runs it once for each row the partner adds.
class MenuReadingTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test and each data row. The language is shared by the whole
    // process and callsLabelFollowsLanguage() leaves it at pt, so without this reset the expected
    // "Calls" label would depend on which test ran before.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // Reading adds a screen:calls entry directly behind the first chat:0, unless the menu already
    // has one, wherever that stands. So {"chat:0", "dm:5"} gets it at index 1, and {"tab:2",
    // "chat:0", "chat:0"} gets it once, at index 2. A menu with chat:1 but no chat:0 stays as it
    // was.
    void callsEntry_data() {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("after first chat:0") << QStringList{"chat:0", "dm:5"} << QStringList{"chat:0", "screen:calls", "dm:5"};
        QTest::newRow("already has calls") << QStringList{"chat:0", "screen:calls", "dm:5"}
                                           << QStringList{"chat:0", "screen:calls", "dm:5"};
        QTest::newRow("calls before chat") << QStringList{"screen:calls", "chat:0"} << QStringList{"screen:calls", "chat:0"};
        QTest::newRow("no chat:0") << QStringList{"chat:1", "tab:1"} << QStringList{"chat:1", "tab:1"};
        QTest::newRow("two chat:0, one calls") << QStringList{"tab:2", "chat:0", "chat:0"}
                                               << QStringList{"tab:2", "chat:0", "screen:calls", "chat:0"};
        QTest::newRow("chat:0 last") << QStringList{"tab:1", "chat:0"} << QStringList{"tab:1", "chat:0", "screen:calls"};
    }
    void callsEntry() {
        QFETCH(QStringList, targets);
        QFETCH(QStringList, expected);
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(jMenu({jSection("s", items(targets))}));
        // A failed QCOMPARE leaves the test function, so first() below is not reached with an
        // empty list.
        QCOMPARE(menu.sections().size(), 1);
        QCOMPARE(targetsOf(menu.sections().first().items()), expected);
        for (const MenuItemData& i : menu.sections().first().items()) {
            // Entries that came from the JSON have keys such as k0, so this skips them and the
            // checks below apply to the added entry, whose fields come from the reader.
            if (i.key() != QLatin1String("calls")) continue;
            QCOMPARE(i.label(), QStringLiteral("Calls"));
            QCOMPARE(i.icon(), QStringLiteral("fa-phone"));
            QCOMPARE(i.placement(), QStringLiteral("main"));
            QVERIFY(!i.external());
            QVERIFY(i.badgeKey().isEmpty());
        }
    }

    // The language is set before the menu is read. The added entry stands at index 1, behind
    // chat:0, and must already carry the Portuguese label.
    void callsLabelFollowsLanguage() {
        AppLang::code().set(QStringLiteral("pt"));
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(jMenu({jSection("s", items({"chat:0"}))}));
        QCOMPARE(menu.sections().first().items().at(1).label(), QStringLiteral("Ligações"));
    }

    // The reader accepts loosely typed values. The text "null" and a JSON null both become empty
    // text, the number 12 becomes "12" and a boolean used as text becomes "true". For flags, the
    // text "true", the number 1 and the text "1" all count as set.
    void fields() {
        QJsonObject extra{{"label", "Tasks"}, {"label_key", "nav_tasks"}, {"icon", "fa-tasks"}, {"badge_key", "t"},
                          {"scope", "dorvex"}, {"placement", "bottom"}, {"external", "1"}};
        QJsonObject section{{"id", "null"}, {"label", QJsonValue()}, {"label_key", 12}, {"icon", true},
                            {"expanded", "true"}, {"separator_before", 1}, {"items", QJsonArray{jItem("t", "tab:1", extra)}}};
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(jMenu({section}, {jItem("f", "web:x")}));
        const MenuSection& s = menu.sections().first();
        QCOMPARE(s.id(), QString());
        QCOMPARE(s.label(), QString());
        QCOMPARE(s.labelKey(), QStringLiteral("12"));
        QCOMPARE(s.icon(), QStringLiteral("true"));
        QVERIFY(s.expanded());
        QVERIFY(s.separatorBefore());
        const MenuItemData& i = s.items().first();
        QCOMPARE(i.label(), QStringLiteral("Tasks"));
        QCOMPARE(i.labelKey(), QStringLiteral("nav_tasks"));
        QCOMPARE(i.badgeKey(), QStringLiteral("t"));
        QCOMPARE(i.scope(), QStringLiteral("dorvex"));
        QVERIFY(i.atBottom());
        QVERIFY(i.external());
        QCOMPARE(keysOf(menu.footer()), QStringList{"f"});
        // A menu written out and read back must equal the first one, so toJson() has to keep the
        // footer and the converted values, such as the label key that arrived as a number.
        QCOMPARE(WorkspaceMenu::fromJson(menu.toJson()), menu);
    }

    // An entry goes to the bottom for either of two reasons: its placement is exactly "bottom", or
    // its target is screen:profile or screen:settings. The target wins even over an explicit
    // "main". The comparison is case-sensitive, so "Bottom" counts as main.
    void placementDefaultsToMain_data() {
        QTest::addColumn<QJsonValue>("placement");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("atBottom");
        QTest::newRow("missing") << QJsonValue() << "tab:1" << false;
        QTest::newRow("empty") << QJsonValue("") << "tab:1" << false;
        QTest::newRow("bottom") << QJsonValue("bottom") << "tab:1" << true;
        QTest::newRow("profile target") << QJsonValue("main") << "screen:profile" << true;
        QTest::newRow("settings target") << QJsonValue() << "screen:settings" << true;
        QTest::newRow("other text") << QJsonValue("Bottom") << "tab:1" << false;
    }
    void placementDefaultsToMain() {
        QFETCH(QJsonValue, placement);
        QFETCH(QString, target);
        QFETCH(bool, atBottom);
        QJsonObject o = jItem("x", target);
        // A null in the row stands for an absent field, so the member is left out of the object
        // instead of being inserted as a JSON null.
        if (!placement.isNull()) o.insert("placement", placement);
        const MenuItemData item = MenuItemData::fromJson(o);
        // The reader fills in a placement when the field is absent or empty, so code that uses an
        // entry has no empty value to handle.
        QVERIFY(!item.placement().isEmpty());
        QCOMPARE(item.atBottom(), atBottom);
    }

    // Each row gives the number of sections that survive. Values of the wrong type are skipped,
    // and a section left without entries is dropped: with 'a' holding [] and 'b' holding [{}],
    // only 'b' stays, because an empty object still counts as an entry.
    void badInputNeverFails_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("sections");
        QTest::newRow("empty object") << QByteArray("{}") << 0;
        QTest::newRow("sections not a list") << quoted("{'sections': 5, 'footer': 'x'}") << 0;
        QTest::newRow("section not object") << quoted("{'sections': [1, 'a', null, []]}") << 0;
        QTest::newRow("items not objects") << quoted("{'sections': [{'id': 'a', 'items': [1, null]}]}") << 0;
        QTest::newRow("empty items dropped") << quoted("{'sections': [{'id': 'a', 'items': []}, {'id': 'b', 'items': [{}]}]}") << 1;
        QTest::newRow("truncated") << quoted("{'sections': [{'id': 'a', 'items': [{'key'") << 0;
        // These numbers fit a double but lie far outside the range of a 64-bit integer. Used as an
        // id, a key or a flag, they must still leave the section and its entry in place.
        QTest::newRow("huge numbers") << quoted("{'sections': [{'id': 1e308, 'items': [{'key': -1e300, 'external': 1e308}]}]}") << 1;
        QTest::newRow("top-level list") << QByteArray("[1,2]") << 0;
    }
    void badInputNeverFails() {
        QFETCH(QByteArray, json);
        QFETCH(int, sections);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // Truncated text gives a null document, for which array() returns an empty array. That row
        // and the top-level list therefore both check that fromJson() copes with a value that is
        // not an object.
        const QJsonValue v = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        QCOMPARE(WorkspaceMenu::fromJson(v).sections().size(), sections);
    }
};
QUILTA_TEST(MenuReadingTest)

class MenuSplitTest : public QObject {
    Q_OBJECT
private slots:
    // Bottom entries and entries with the dorvex scope leave their own sections. Section a keeps
    // a1 and a2, c keeps c1, and b loses both of its entries and disappears. The scoped entries q
    // and r, taken from a and c, are gathered in menu order into one extra section at the end.
    void mainSections() {
        const QJsonObject dorvex{{"scope", "dorvex"}};
        const QJsonObject bottom{{"placement", "bottom"}};
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(jMenu({
            jSection("a", {jItem("a1", "tab:1"), jItem("q", "screen:quotes", dorvex), jItem("a2", "tab:2")},
                     {{"label", "A"}, {"expanded", true}}),
            jSection("b", {jItem("p", "screen:profile"), jItem("w", "screen:workspace", bottom)}),
            jSection("c", {jItem("r", "screen:reports", dorvex), jItem("c1", "tab:4")}),
        }));
        const QList<MenuSection> main = railMainSections(menu);
        QCOMPARE(main.size(), 3);
        QCOMPARE(main.at(0).id(), QStringLiteral("a"));
        QCOMPARE(keysOf(main.at(0).items()), (QStringList{"a1", "a2"}));
        QCOMPARE(main.at(0).label(), QStringLiteral("A"));
        QVERIFY(main.at(0).expanded());
        QCOMPARE(main.at(1).id(), QStringLiteral("c"));
        QCOMPARE(main.at(2).id(), QStringLiteral("dorvex"));
        QCOMPARE(main.at(2).label(), QStringLiteral("DORVEX"));
        QVERIFY(main.at(2).separatorBefore());
        // The gathered section starts collapsed, although its first entry came from section a,
        // which is expanded.
        QVERIFY(!main.at(2).expanded());
        QCOMPARE(keysOf(main.at(2).items()), (QStringList{"q", "r"}));

        // The menu lists p before w, yet w comes first: entries placed at the bottom by their
        // placement go ahead of the profile entry.
        QCOMPARE(keysOf(railBottomItems(menu)), (QStringList{"w", "p"}));
    }

    // With no ordinary section left ahead of it, the gathered section has nothing to be separated
    // from, so its separator is off. In mainSections() it follows a and c and the separator is on.
    void onlyPlatformEntries() {
        const QJsonObject dorvex{{"scope", "dorvex"}};
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(
            jMenu({jSection("a", {jItem("q", "screen:quotes", dorvex)}), jSection("b", {jItem("r", "x", dorvex)})}));
        const QList<MenuSection> main = railMainSections(menu);
        QCOMPARE(main.size(), 1);
        QVERIFY(!main.first().separatorBefore());
        QCOMPARE(keysOf(main.first().items()), (QStringList{"q", "r"}));
    }

    // Bottom entries form three groups: other targets, then profile, then settings, each in menu
    // order across sections. Here x and y come first, then p although s precedes it in the menu,
    // then s and s2. The footer entry f is left out even though it targets screen:settings.
    void bottomOrder() {
        const QJsonObject bottom{{"placement", "bottom"}};
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(
            jMenu({jSection("a", {jItem("s", "screen:settings"), jItem("p", "screen:profile"), jItem("x", "tab:1", bottom)}),
                   jSection("b", {jItem("y", "tab:2", bottom), jItem("s2", "screen:settings")})},
                  {jItem("f", "screen:settings")}));
        QCOMPARE(keysOf(railBottomItems(menu)), (QStringList{"x", "y", "p", "s", "s2"}));
        // Every section entry moved to the bottom, so neither section remains in the main part.
        QVERIFY(railMainSections(menu).isEmpty());
    }

    // The store holds no menu until a load succeeds or a saved one is found. Both splits take that
    // empty optional and return empty lists, so a caller needs no check of its own.
    void noMenu() {
        QVERIFY(railMainSections(std::nullopt).isEmpty());
        QVERIFY(railBottomItems(std::nullopt).isEmpty());
    }
};
QUILTA_TEST(MenuSplitTest)

class MenuLoadTest : public QObject {
    Q_OBJECT
private slots:
    void requestCarriesCapsAndLanguage() {
        MenuWorld world;
        AppLang::code().set(QStringLiteral("ja"));
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"chat:0"}))})));
        // runTask() returns when the load has finished, so the checks below see its final state.
        runTask(MenuStore::I().load());
        const RecordedRequest r = world.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.queryValue("caps"), QString::fromLatin1(MenuStore::kCaps));
        // The app's code ja is sent as jp, while pt goes out unchanged, as
        // languageSwitchLoadsAgain() shows.
        QCOMPARE(r.queryValue("ui_lang"), QStringLiteral("jp"));
        // MenuWorld begins with a user signed in under this token, so the test makes no signIn()
        // call.
        QCOMPARE(r.bearerToken(), QByteArray("tok-a"));
        QVERIFY(MenuStore::I().menu().value().has_value());
        QCOMPARE(targetsOf(MenuStore::I().menu().value()->sections().first().items()),
                 (QStringList{"chat:0", "screen:calls"}));
        QVERIFY(!MenuStore::I().loading().value());
        QVERIFY(!MenuStore::I().error().value());
    }

    // A 404 from kRail is the one status here that leads to a request on kOld. In the 500 and 403
    // rows kOld is ready to answer 200, so a count of zero shows that it was not asked, not that
    // it failed.
    void fallBack_data() {
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<int>("fallbackRequests");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("404 then ok") << 404 << 200 << 1 << true;
        QTest::newRow("404 then 404") << 404 << 404 << 1 << false;
        QTest::newRow("500: no fall-back") << 500 << 200 << 0 << false;
        QTest::newRow("403: no fall-back") << 403 << 200 << 0 << false;
    }
    void fallBack() {
        QFETCH(int, firstStatus);
        QFETCH(int, secondStatus);
        QFETCH(int, fallbackRequests);
        QFETCH(bool, loaded);
        MenuWorld world;
        world.dorvex().on(kRail, Reply::error(firstStatus, "nope"));
        world.dorvex().on(kOld, secondStatus == 200 ? Reply::json(jMenu({jSection("a", items({"tab:1"}))}))
                                                    : Reply::error(secondStatus, "gone"));
        runTask(MenuStore::I().load());
        QCOMPARE(world.dorvex().requestCount(kRail), 1);
        QCOMPARE(world.dorvex().requestCount(kOld), fallbackRequests);
        // The fall-back request must carry the same caps as the first one. The condition also
        // protects first(), since nothing is recorded on kOld when the count is zero.
        if (fallbackRequests) QCOMPARE(world.dorvex().requests(kOld).first().queryValue("caps"), QString::fromLatin1(MenuStore::kCaps));
        QCOMPARE(MenuStore::I().menu().value().has_value(), loaded);
        // On a first load exactly one of menu and error is set. Once a menu is held both can be,
        // as failureKeepsHeldMenu() shows.
        QCOMPARE(MenuStore::I().error().value().has_value(), !loaded);
        QVERIFY(!MenuStore::I().loading().value());
    }

    void failureKeepsHeldMenu() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})));
        runTask(MenuStore::I().load());
        world.dorvex().on(kRail, Reply::error(500, "down", "Server down"));
        // The load is forced because a plain load() for an unchanged identity returns without a
        // request, and the 500 would not be met. A failed reload sets the error but leaves the
        // menu that is already shown.
        runTask(MenuStore::I().load(true));
        QVERIFY(MenuStore::I().menu().value().has_value());
        QVERIFY(MenuStore::I().error().value().has_value());
        // The next good load clears the error.
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:2"}))})));
        runTask(MenuStore::I().load(true));
        QVERIFY(!MenuStore::I().error().value());
        QCOMPARE(targetsOf(MenuStore::I().menu().value()->sections().first().items()), QStringList{"tab:2"});
    }

    // A plain load() is skipped once the menu for the current identity is held, while load(true)
    // goes out regardless. The request count therefore runs 1, 1, 2.
    void sameIdentityDoesNotFetchAgain() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})));
        runTask(MenuStore::I().load());
        runTask(MenuStore::I().load());
        QCOMPARE(world.dorvex().requestCount(kRail), 1);
        runTask(MenuStore::I().load(true));
        QCOMPARE(world.dorvex().requestCount(kRail), 2);
    }

    void loadInFlightIsNotRepeated() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})).after(100));
        auto first = MenuStore::I().load();
        // load() runs up to its first wait as soon as it is called, so the loading flag is on
        // before runTask() is involved. The delayed answer keeps it on for the second call.
        QVERIFY(MenuStore::I().loading().value());
        runTask(MenuStore::I().load());  // returns at once: the same identity is in flight
        // The first load is brought to its end before counting, so the single request is shown to
        // serve both calls.
        runTask(std::move(first));
        QCOMPARE(world.dorvex().requestCount(kRail), 1);
    }

    // The language is part of the identity that load() compares. After the switch to pt a plain
    // load(), without force, must send a second request, because the held menu has labels in the
    // earlier language.
    void languageSwitchLoadsAgain() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})));
        runTask(MenuStore::I().load());
        AppLang::code().set(QStringLiteral("pt"));
        runTask(MenuStore::I().load());
        QCOMPARE(world.dorvex().requestCount(kRail), 2);
        QCOMPARE(world.dorvex().lastRequest().queryValue("ui_lang"), QStringLiteral("pt"));
    }

    void clearDuringLoadDiscardsAnswer() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})).after(150));
        auto task = MenuStore::I().load();
        // Waiting until the server has the request puts clear() between request and answer. The
        // delay of 150 leaves room for that; without the wait, clear() could run before anything
        // was sent.
        QVERIFY(world.dorvex().waitForRequests(kRail, 1));
        MenuStore::I().clear();
        // clear() ends the loading state at once, without waiting for the request in flight. The
        // late answer then changes nothing: no menu, no error and no loading flag.
        QVERIFY(!MenuStore::I().loading().value());
        runTask(std::move(task));
        QVERIFY(!MenuStore::I().menu().value().has_value());
        QVERIFY(!MenuStore::I().loading().value());
        QVERIFY(!MenuStore::I().error().value());
    }

    void newerForcedLoadWins() {
        MenuWorld world;
        // once() serves the first request, slowly and with tab:1; later requests get tab:2 at once
        // from on(). The older request is thus the last to be answered.
        world.dorvex().once(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})).after(200));
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:2"}))})));
        auto slow = MenuStore::I().load();
        QVERIFY(world.dorvex().waitForRequests(kRail, 1));
        runTask(MenuStore::I().load(true));
        QCOMPARE(targetsOf(MenuStore::I().menu().value()->sections().first().items()), QStringList{"tab:2"});
        // The older answer arrives after the forced load has finished. It must be dropped, or the
        // menu would go back from tab:2 to tab:1.
        runTask(std::move(slow));
        QCOMPARE(targetsOf(MenuStore::I().menu().value()->sections().first().items()), QStringList{"tab:2"});
        QVERIFY(!MenuStore::I().loading().value());
    }

    void answerForAnotherUserIsDiscarded() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})).after(150));
        auto task = MenuStore::I().load();
        QVERIFY(world.dorvex().waitForRequests(kRail, 1));
        // The user changes while a request made under the earlier token is still open. Its answer
        // belongs to the former user, so storing it would show that user's menu to user 8.
        world.env.signIn(QStringLiteral("tok-b"), 8);
        runTask(std::move(task));
        QVERIFY(!MenuStore::I().menu().value().has_value());
    }

    // Signing out (or another user signing in) forgets the previous user's menu and counters,
    // and lifts a badge poll the server had stopped.
    void sessionEndForgetsMenuAndCounters() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})));
        world.dorvex().on(Route::get("api/mobile/menu_badges.php"),
                          Reply::json(QJsonObject{{"counters", QJsonObject{{"t", 4}}}}));
        runTask(MenuStore::I().load());
        runTask(MenuBadges::I().refresh());
        QCOMPARE(MenuBadges::I().of("t"), 4);
        world.dorvex().on(Route::get("api/mobile/menu_badges.php"), Reply::error(403, "forbidden"));
        // A 403 on the badge route stops the poll. Sign-out must lift that stop together with the
        // counters, or the next user would get no badges because of the former user's refusal.
        runTask(MenuBadges::I().refresh());
        QVERIFY(MenuBadges::I().isStopped());

        runTask(Session::I().logout());
        QVERIFY(!MenuStore::I().menu().value().has_value());
        QCOMPARE(MenuBadges::I().counters().value(), BadgeCounters());
        QVERIFY(!MenuBadges::I().isStopped());

        // A profile update of the same user keeps the menu.
        world.env.signIn(QStringLiteral("tok-c"), 9);
        runTask(MenuStore::I().load());
        QVERIFY(MenuStore::I().menu().value().has_value());
        ChatUser::Fields f;
        f.id = 9;
        f.name = QStringLiteral("Renamed");
        // The session gets a new user object with the same id, 9, and another name. Forgetting the
        // menu on any session change would fail here; the id has to differ.
        runTask(Session::I().setUser(ChatUser(f)));
        QVERIFY(MenuStore::I().menu().value().has_value());
    }

    // Signing in again inside a running app: the new shell asks for its menu while the sign-in is
    // still being delivered, before the store hears of the new user. The menu still arrives, for
    // the same user as before and for another one.
    void signInAgainWhileTheShellLoads_data() {
        QTest::addColumn<qint64>("user");
        QTest::newRow("same user") << qint64(7);
        QTest::newRow("another user") << qint64(8);
    }
    void signInAgainWhileTheShellLoads() {
        QFETCH(qint64, user);
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})).after(30));
        runTask(MenuStore::I().load());
        runTask(Session::I().logout());
        QVERIFY(!MenuStore::I().menu().value().has_value());
        // The root view hears of the session before the store does (it listened first).
        QObject early;
        // This connection is made before resetForTest() because Qt calls slots in the order they
        // were connected, which puts this load ahead of anything the store connects later. The
        // early object is the context, so the connection ends with it when the test returns.
        connect(&Session::I(), &Session::changed, &early, [] {
            if (Session::I().isLoggedIn()) fireAndForget(MenuStore::I().load());
        });
        MenuStore::resetForTest();
        world.env.signIn(QStringLiteral("tok-again"), user);
        // The load was started without keeping its task, so there is nothing to pass to runTask()
        // and the test waits for the result to appear.
        QVERIFY(waitUntil([] { return MenuStore::I().menu().value().has_value(); }, 5000));
        QCOMPARE(targetsOf(MenuStore::I().menu().value()->sections().first().items()), QStringList{"tab:1"});
        QVERIFY(waitUntil([] { return !MenuStore::I().loading().value(); }, 5000));
        // The new token shows that the menu was fetched for the new session and is not left over
        // from the load before sign-out.
        QCOMPARE(world.dorvex().lastRequest().bearerToken(), QByteArray("tok-again"));
    }

    // Signing out and in inside a running app: the counters of the rail load again for whoever
    // signed in, and keep polling, as at a first start.
    void countersLoadAgainAfterSignIn_data() { signInAgainWhileTheShellLoads_data(); }
    void countersLoadAgainAfterSignIn() {
        QFETCH(qint64, user);
        MenuWorld world;
        // With a manual clock the poll interval passes when the test calls advance(), so the
        // counters seen right after signing in come from the sign-in itself and not from a poll
        // that fell due.
        ManualClock& clock = world.env.useManualClock(1'700'000'000'000LL);
        const Route badges = Route::get("api/mobile/menu_badges.php");
        world.dorvex().on(badges, Reply::json(QJsonObject{{"counters", QJsonObject{{"tasks", 3}}}}));
        MenuBadges::I().start();  // the rail is shown
        QVERIFY(waitUntil([] { return MenuBadges::I().of("tasks") == 3; }, 5000));

        runTask(Session::I().logout());
        QCOMPARE(MenuBadges::I().counters().value(), BadgeCounters());
        world.dorvex().on(badges, Reply::json(QJsonObject{{"counters", QJsonObject{{"tasks", 1}}}}));
        // start() is not called again: the one call made when the rail appeared must be enough to
        // resume after sign-in. The answer changed from 3 to 1, so seeing 1 proves a new request.
        world.env.signIn(QStringLiteral("tok-next"), user);
        QVERIFY2(waitUntil([] { return MenuBadges::I().of("tasks") == 1; }, 5000), "the counters stayed empty after signing in");
        QCOMPARE(world.dorvex().lastRequest().bearerToken(), QByteArray("tok-next"));
        QVERIFY(MenuBadges::I().isPolling());
        // The count is taken before the clock moves. One interval later there must be at least one
        // more request, which shows that the poll really runs and does not merely report itself as
        // polling.
        const int asked = world.dorvex().requestCount(badges);
        clock.advance(MenuBadges::kPollMs);
        QVERIFY(world.dorvex().waitForRequests(badges, asked + 1));
    }
};
QUILTA_TEST(MenuLoadTest)

// A start while the server does not answer: the last menu the user had shows, and a menu that
// could not be loaded loads again by itself once the server answers.
class MenuRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void lastMenuShowsWhileTheServerDoesNotAnswer() {
        MenuWorld world;
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1", "tab:2"}))})));
        runTask(MenuStore::I().load());
        // The next start: nothing in memory, the server unreachable.
        OfflineSnapshots::clearMemory();
        // Clearing the snapshots' memory and resetting the store leaves the stored copy from the
        // first load as the one source for the menu. The dropped connection below gives no answer
        // at all, unlike an error status.
        MenuStore::resetForTest();
        world.dorvex().on(kRail, Reply::drop());
        runTask(MenuStore::I().load());
        QVERIFY(MenuStore::I().menu().value().has_value());
        QCOMPARE(targetsOf(MenuStore::I().menu().value()->sections().first().items()), (QStringList{"tab:1", "tab:2"}));
        // The saved menu does not hide the failure: menu and error are both set, so the store
        // still knows that it has to load again.
        QVERIFY(MenuStore::I().error().value().has_value());

        // Another user never sees it.
        MenuStore::resetForTest();
        world.env.signIn(QStringLiteral("tok-b"), 8);
        runTask(MenuStore::I().load());
        // The server still drops connections, so a menu here could come only from the saved copy,
        // and that belongs to the former user.
        QVERIFY(!MenuStore::I().menu().value().has_value());
    }

    void failedMenuLoadsAgainByItself_data() {
        QTest::addColumn<bool>("byAttempt");  // the back-off's attempt, else the server's return
        QTest::newRow("server answers again") << false;
        QTest::newRow("back-off attempt") << true;
    }
    void failedMenuLoadsAgainByItself() {
        QFETCH(bool, byAttempt);
        MenuWorld world;
        world.dorvex().on(kRail, Reply::drop());
        runTask(MenuStore::I().load());
        QVERIFY(!MenuStore::I().menu().value().has_value());
        QVERIFY(MenuStore::I().error().value().has_value());

        // The clock is made manual before noteUnreachable(), so the back-off delay is measured on
        // it and advance() can pass it without real waiting.
        ManualClock& clock = world.env.useManualClock(1'000'000);
        ServerReach::I().noteUnreachable();
        world.dorvex().on(kRail, Reply::json(jMenu({jSection("a", items({"tab:1"}))})));
        // Nothing in this test calls load() again. The menu has to arrive through ServerReach,
        // either when the first back-off delay has passed or when another answer shows that the
        // server is back.
        if (byAttempt) clock.advance(ServerReach::kRetryDelaysMs[0]);
        else ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([] { return MenuStore::I().menu().value().has_value() && !MenuStore::I().error().value(); }, 5000));
        const int asked = world.dorvex().requestCount(kRail);

        // A menu that loaded is not asked for again at the next return.
        ServerReach::I().noteUnreachable();
        // The error was cleared by the successful load, so this second return of the server gives
        // the store no reason to ask, and the count stays at its earlier value.
        ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([] { return !MenuStore::I().loading().value(); }, 5000));
        QCOMPARE(world.dorvex().requestCount(kRail), asked);
    }
};
QUILTA_TEST(MenuRecoveryTest)

#include "test_menu_store.moc"
