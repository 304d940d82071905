// The team and person pages and the location settings: stale people and live devices at their
// boundaries, the team map's pins and the status lines, the rules form (parsing, first fill,
// save then policy refresh, refusals), the "Last seen" pill, and the settings' tabs, cards,
// switch flows and history deletion, against the fake chat server.
#include "widgets/toast.h"
#include "core/base/json.h"
#include "core/location/connection_location.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "core/location/location_test_env.h"
#include "screens/location/location_settings_screen.h"
#include "screens/location/team_location_logic.h"
#include "screens/location/team_location_screen.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/location/location_history_view.h"
#include "widgets/location/profile_last_seen.h"
#include "widgets/widget_test_util.h"

#include <QtCore/QJsonArray>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// A whole second, so times formatted without milliseconds lose nothing and ages such as 600 and
// 601 seconds are exact.
constexpr qint64 kTeamNow = 1'790'000'000'000LL;

// A shown widget of that name under `root` (pages replace their content and delete the old later).
QWidget* shownChild(QWidget* root, const QString& name) {
    // findChild() could return a replaced widget that still waits for deletion. isVisible() also
    // requires the parents to be shown, so the page has to be shown before this finds anything.
    for (QWidget* w : root->findChildren<QWidget*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

QString teamIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// The latitude is a number and the longitude a text, so that each test using a device's position
// also covers reading both forms.
QJsonObject teamDevice(const QString& key, const QString& platform, qint64 secondsAgo) {
    return QJsonObject{{"key", key}, {"platform", platform}, {"lat", 35.6}, {"lng", "139.7"}, {"accuracy_m", 20},
                       {"seen_at", teamIso(kTeamNow - secondsAgo * 1000)}};
}

// The record is one hour old, which statusLines expects as "1 h ago". Without a position it is an
// IP record and still carries a place name, so a place name alone does not show that a position
// exists.
QJsonObject teamLast(bool position, const QString& policy = "company") {
    QJsonObject last{{"created_at", teamIso(kTeamNow - 3600 * 1000)}, {"policy", policy}, {"place_en", "Shibuya, Tokyo"}};
    if (position) {
        last.insert("lat", 35.65);
        last.insert("lng", 139.70);
        last.insert("source", "gps");
    } else {
        last.insert("source", "ip");
    }
    return last;
}

// The "pin" key marks the newer format, in which age and the stale mark count; staleBoundary
// removes it to get a person of the older one. The last record always has a position here, and
// tests that need another replace it.
QJsonObject newerPerson(qint64 id, qint64 seenSecondsAgo, QJsonArray devices) {
    return QJsonObject{{"user_id", id}, {"name", QStringLiteral("Person %1").arg(id)}, {"pin", true}, {"enabled", true},
                       {"seen_at", teamIso(kTeamNow - seenSecondsAgo * 1000)}, {"devices", devices}, {"last", teamLast(true)}};
}

}  // namespace

// The first tests call the rules directly and pass kTeamNow; the later ones run whole pages
// against the fake server. Pages begin loading when they are built, so each test prepares the
// server's data before creating one.
class LocationScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<LocationTestEnv> env_;
    LocationTestEnv& env() { return *env_; }

private slots:
    void init() {
        stillWorld();
        env_ = std::make_unique<LocationTestEnv>();
    }
    void cleanup() { env_.reset(); }

    // ---- team rules ----

    void staleBoundary_data() {
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<bool>("stale");
        QJsonObject p = newerPerson(1, 600, {});
        // Without active_s the limit is 600 seconds, and exactly 600 still counts as current.
        QTest::newRow("600 s, active_s absent") << p << false;
        QTest::newRow("601 s") << newerPerson(1, 601, {}) << true;
        // The row above already holds its own copy of p, so this change affects only the next row.
        // There the mark makes a person stale whose age alone would still pass.
        p.insert("stale", true);
        QTest::newRow("marked stale") << p << true;
        QJsonObject longer = newerPerson(1, 900, {});
        // active_s replaces the 600 seconds: an age of 900 is accepted here, again with the limit
        // itself included.
        longer.insert("active_s", 900);
        QTest::newRow("900 s with active_s 900") << longer << false;
        QJsonObject older = newerPerson(1, 9000, {});
        // Without "pin" neither the age of 9000 seconds nor the mark makes the person stale.
        older.remove("pin");
        older.insert("stale", true);
        QTest::newRow("older format is never stale") << older << false;
        QJsonObject unreadable = newerPerson(1, 0, {});
        unreadable.insert("seen_at", "yesterday");
        // A person whose time cannot be read is not called stale. For devices it is the other way
        // round: an unreadable time means not live.
        QTest::newRow("seen_at unreadable") << unreadable << false;
    }
    void staleBoundary() {
        QFETCH(QJsonObject, person);
        QFETCH(bool, stale);
        QCOMPARE(locteam::isStale(person, kTeamNow), stale);
    }

    void liveDeviceBoundary_data() {
        QTest::addColumn<QJsonObject>("device");
        QTest::addColumn<bool>("live");
        QTest::newRow("600 s") << teamDevice("a", "ios", 600) << true;
        QTest::newRow("601 s") << teamDevice("a", "ios", 601) << false;
        QJsonObject noLat = teamDevice("a", "ios", 5);
        // A device needs a position to be live, however recent it is.
        noLat.remove("lat");
        QTest::newRow("no lat") << noLat << false;
        QJsonObject marked = teamDevice("a", "ios", 5);
        marked.insert("stale", true);
        QTest::newRow("marked stale") << marked << false;
        QJsonObject created = teamDevice("a", "ios", 5);
        // created_at stands in when seen_at is absent; a seen_at that is present but unreadable is
        // a case of its own, tested below.
        created.remove("seen_at");
        created.insert("created_at", teamIso(kTeamNow - 30 * 1000));
        QTest::newRow("created_at without seen_at") << created << true;
        QJsonObject bad = teamDevice("a", "ios", 5);
        bad.insert("seen_at", "soon");
        QTest::newRow("unreadable time") << bad << false;
    }
    void liveDeviceBoundary() {
        QFETCH(QJsonObject, device);
        QFETCH(bool, live);
        QCOMPARE(locteam::liveDevices(newerPerson(1, 0, {device}), kTeamNow).size(), live ? 1 : 0);
    }

    void teamPins() {
        QJsonObject older = QJsonObject{{"user_id", 5}, {"name", "Dana"}, {"enabled", false}, {"last", teamLast(true, "personal")}};
        QJsonObject ipOnly = QJsonObject{{"user_id", 6}, {"name", "Emil"}, {"enabled", true}, {"last", teamLast(false)}};
        // Person 3 gives a pin for each of two live devices. Person 4 was seen 700 seconds ago and
        // is stale, so neither the device of one second ago nor the last position gives a pin.
        // Person 5, in the older format, gets one from the last record, and person 6 none, having
        // only an IP record. That makes three.
        const QList<QJsonObject> people{newerPerson(3, 10, {teamDevice("a", "ios", 10), teamDevice("b", "android", 20)}),
                                        newerPerson(4, 700, {teamDevice("c", "linux", 1)}), older, ipOnly};
        const QList<MapPin> pins = locteam::pins(people, kTeamNow);
        QCOMPARE(pins.size(), 3);
        // A device's pin joins user and device key, so two devices of one person stay distinct. A
        // pin from the last record has the user id alone, as pins[2] shows with "5".
        QCOMPARE(pins[0].idText(), QStringLiteral("3~a"));
        QCOMPARE(pins[1].idText(), QStringLiteral("3~b"));
        QCOMPARE(pins[0].icon, std::optional<QString>("smartphone"));
        QCOMPARE(pins[0].point, (LatLng{35.6, 139.7}));
        QCOMPARE(pins[0].accuracyM, std::optional<qint64>(20));
        QCOMPARE(pins[0].userId, std::optional<qint64>(3));
        QCOMPARE(pins[2].idText(), QStringLiteral("5"));
        QVERIFY(!pins[2].icon);
        QVERIFY(!pins[2].active);  // off and not the company's record
        // two phones give one icon; a phone and a computer two
        QCOMPARE(locteam::platformIcons(people[0], kTeamNow), QStringList{"smartphone"});
        QCOMPARE(locteam::platformIcons(newerPerson(3, 1, {teamDevice("a", "ios", 1), teamDevice("b", "windows", 1)}), kTeamNow),
                 (QStringList{"smartphone", "computer"}));
        // Staleness of the person outweighs a fresh device here too.
        QVERIFY(locteam::platformIcons(people[1], kTeamNow).isEmpty());
    }

    void statusLines_data() {
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("lacks");
        QTest::newRow("stale with a last position")
            << newerPerson(4, 700, {}) << "No current position · last position at " << QStringList{"1 h ago"} << QStringList{"seen"};
        // With an IP record there is no last position to name, so that half of the line is left
        // out instead of showing the place name.
        QJsonObject staleIp = newerPerson(4, 700, {});
        staleIp.insert("last", teamLast(false));
        QTest::newRow("stale, last by IP") << staleIp << "No current position" << QStringList{} << QStringList{"last position"};
        // The device given here is replaced below by the same one with "net" set to office, which
        // turns "near ..." into the text about the company network.
        QJsonObject office = newerPerson(3, 10, {teamDevice("a", "windows", 10)});
        QJsonObject desk = teamDevice("a", "windows", 10);
        desk.insert("net", "office");
        office.insert("devices", QJsonArray{desk});
        QTest::newRow("office, one device") << office << "at the office (company network) · seen " << QStringList{}
                                            << QStringList{"devices", " · off"};
        QTest::newRow("two devices") << newerPerson(3, 10, {teamDevice("a", "ios", 10), teamDevice("b", "linux", 20)}) << "near "
                                     << QStringList{" · 2 devices"} << QStringList{"off"};
        // No "pin" and no devices, so the line is built from the last record. " · off" comes from
        // `enabled` being false.
        QJsonObject off{{"user_id", 5}, {"enabled", false}, {"last", teamLast(true, "personal")}};
        QTest::newRow("off") << off << "near Shibuya, Tokyo · seen " << QStringList{" · off"} << QStringList{};
    }
    void statusLines() {
        QFETCH(QJsonObject, person);
        QFETCH(QString, starts);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, lacks);
        // The app's clock is set to the instant passed as argument, so the line's ages agree
        // whichever of the two they are measured from.
        env().clock.setNow(kTeamNow);
        const QString line = locteam::statusLine(person, kTeamNow);
        QVERIFY2(line.startsWith(starts), qPrintable(line));
        for (const QString& c : contains) QVERIFY2(line.contains(c), qPrintable(line));
        for (const QString& l : lacks) QVERIFY2(!line.contains(l), qPrintable(line));
    }

    void rulesParsing_data() {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("retention");
        QTest::addColumn<int>("sentInterval");
        QTest::addColumn<int>("sentRetention");
        // Text that is no whole number is replaced by the default, 15 minutes for the interval and
        // 30 days for the retention.
        QTest::newRow("letters and empty") << "abc" << "" << 15 << 30;
        // Zero is a valid number and is sent as it is, not taken for "nothing entered".
        QTest::newRow("zero stays") << "0" << "7" << 0 << 7;
        QTest::newRow("spaces") << " 20 " << "400" << 20 << 400;
        // "2.5" is not cut to 2 but replaced by 15, while -3 is passed on. Together with the 400
        // above this shows that the form sets no range of its own.
        QTest::newRow("decimal is not a number") << "2.5" << "-3" << 15 << -3;
    }
    void rulesParsing() {
        QFETCH(QString, interval);
        QFETCH(QString, retention);
        QFETCH(int, sentInterval);
        QFETCH(int, sentRetention);
        QCOMPARE(locteam::parseRules(interval, retention), (locteam::Rules{sentInterval, sentRetention}));
    }

    // ---- team page ----

    void formFilledOnceThenSavedAndPolicyRefreshed() {
        env().clock.setNow(kTeamNow);
        env().location.prefsFor(7).insert("interval_min", 20);
        env().location.teamItems = [] { return QJsonArray{newerPerson(3, 10, {teamDevice("a", "ios", 10)})}; };
        // The first argument decides about the app bar: with false the page has one, with true, as
        // in the next test, it has none.
        TeamLocationScreen page(false, QString());
        QCOMPARE(page.title(), QStringLiteral("Last seen"));
        QVERIFY(page.appBar());
        QVERIFY(quilta::test::waitUntil([&] { return page.people().has_value(); }, 3000));
        QCOMPARE(page.intervalField()->text(), QStringLiteral("20"));
        // The server's preferences were given an interval but no retention in this test, so 30 is
        // the default.
        QCOMPARE(page.retentionField()->text(), QStringLiteral("30"));
        // the user types; a refresh a minute later leaves the fields alone
        page.intervalField()->setText("abc");
        // The server's value changes too, so a refresh that filled the form again would show 25
        // and be noticed.
        env().location.prefsFor(7).insert("interval_min", 25);
        // Moves the test's clock by one refresh period, so the second team request comes without
        // waiting a real minute.
        env().advance(TeamLocationScreen::kRefreshMs);
        QVERIFY(env().waitRequests("location_team", 2));
        // The request has been sent, but its reply must also be handled before the field can prove
        // that it was left alone.
        env().settle(20);
        QCOMPARE(page.intervalField()->text(), QStringLiteral("abc"));
        // Save: letters go as 15; the fields then show what the server keeps
        const int prefsBefore = env().requests("location_prefs");
        runTask(page.save());
        const RecordedRequest sent = env().chat().requests(Route::chatAction("location_admin_save")).last();
        QCOMPARE(sent.value("interval_min"), QStringLiteral("15"));
        QCOMPARE(sent.value("retention_days"), QStringLiteral("30"));
        QCOMPARE(page.status(), QStringLiteral("Saved."));
        QCOMPARE(page.intervalField()->text(), QStringLiteral("15"));
        QVERIFY(env().waitRequests("location_prefs", prefsBefore + 1));
        // a failed save keeps what was typed
        env().location.failWith("location_admin_save", 500);
        page.retentionField()->setText("90");
        runTask(page.save());
        QCOMPARE(page.status(), QStringLiteral("Could not save."));
        QCOMPARE(page.retentionField()->text(), QStringLiteral("90"));
    }

    void refusalsAndLayouts() {
        env().clock.setNow(kTeamNow);
        env().location.failWith("location_team", 403, "forbidden", "Admins only.");
        auto page = std::make_unique<TeamLocationScreen>(true, QString());
        page->resize(700, 700);
        page->show();
        QVERIFY(!page->appBar());
        // A refusal counts as an answer: the list exists and is empty, which differs from not
        // having loaded yet, and the server's message takes its place on the page.
        QVERIFY(quilta::test::waitUntil([&] { return page->people().has_value(); }, 3000));
        QVERIFY(page->people()->isEmpty());
        QCOMPARE(page->findChild<QLabel*>("team-empty")->text(), QStringLiteral("Admins only."));
        QCOMPARE(page->layoutMode(), TeamLocationScreen::Layout::Narrow);
        // an allowed load fills the list (the form stays as it was: the list existed)
        env().location.failWith("location_team", 0);
        // Person 4 is 900 seconds old and stale, so the map is there for person 3 alone. When
        // person 3 is taken away further down, no pin is left.
        env().location.teamItems = [] {
            return QJsonArray{newerPerson(3, 10, {teamDevice("a", "ios", 10)}), newerPerson(4, 900, {})};
        };
        runTask(page->load());
        QCOMPARE(page->people()->size(), 2);
        QVERIFY(page->intervalField()->text().isEmpty());
        QVERIFY(page->findChild<QWidget*>("team-person-3"));
        QVERIFY(page->map());
        // a later refusal changes nothing on screen
        env().location.failWith("location_team", 403, "forbidden", "No.");
        runTask(page->load());
        QCOMPARE(page->people()->size(), 2);
        // The status still has the text of the first refusal, so the "No." of this one was
        // dropped.
        QCOMPARE(page->status(), QStringLiteral("Admins only."));
        // wide: map and side list; without pins the grid of cards
        page->resize(1200, 700);
        QCoreApplication::processEvents();
        QCOMPARE(page->layoutMode(), TeamLocationScreen::Layout::WideMap);
        QVERIFY(shownChild(page.get(), "team-count"));
        env().location.failWith("location_team", 0);
        env().location.teamItems = [] { return QJsonArray{newerPerson(4, 900, {})}; };
        runTask(page->load());
        // The width is unchanged; the layout switches because the one person left has no pin.
        QCOMPARE(page->layoutMode(), TeamLocationScreen::Layout::WideGrid);
        // Asked through shownChild, because the replaced side list may still exist for a moment as
        // a hidden widget.
        QVERIFY(!shownChild(page.get(), "team-count"));
    }

    void personPageAndLastSeen() {
        env().location.prefsFor(3).insert("last", QJsonObject{{"id", 77}, {"lat", 35.6}, {"lng", 139.7}, {"source", "gps"},
                                                              {"place_en", "Ginza, Tokyo"}, {"created_at", teamIso(kTeamNow)}});
        UserLocationScreen person(3, "Bruno");
        QVERIFY(quilta::test::waitUntil([&] { return person.last().has_value(); }, 3000));
        QVERIFY(person.map());
        // The pin's id is that of the record, not of the person, whose id travels separately in
        // userId.
        QCOMPARE(person.map()->options().pins.first().idText(), QStringLiteral("77"));
        QCOMPARE(person.map()->options().pins.first().userId, std::optional<qint64>(3));  // the person's colour
        QCOMPARE(person.history()->options().userId, std::optional<qint64>(3));

        // Neither of these asks the server: 0 is no person and 7 is the signed-in user. This is
        // known as soon as the object is built, and the empty one takes up no room in the layout.
        ProfileLastSeen none(0);
        ProfileLastSeen me(7);
        QVERIFY(!none.asked());
        QVERIFY(!me.asked());
        QCOMPARE(me.sizeHint(), QSize(0, 0));
        ProfileLastSeen them(3);
        QVERIFY(them.asked());
        QVERIFY(quilta::test::waitUntil([&] { return them.record().has_value(); }, 3000));
        QVERIFY(them.text().startsWith(QStringLiteral("Last seen near Ginza, Tokyo · ")));
        QVERIFY(them.sizeHint().height() > 0);
        // an IP-only record is shown as well; no record, nothing
        env().location.prefsFor(6).insert("last", QJsonObject{{"source", "ip"}, {"country_code", "DE"}});
        ProfileLastSeen ip(6);
        QVERIFY(quilta::test::waitUntil([&] { return ip.record().has_value(); }, 3000));
        QVERIFY(ip.text().contains(QStringLiteral("IP · DE")));
        ProfileLastSeen nobody(8);
        // The fourth request is that of `nobody`, after those of the page, `them` and `ip`.
        // Waiting for it matters, because without a reply the missing record would say nothing.
        QVERIFY(env().waitRequests("location_user", 4));
        env().settle(20);
        QVERIFY(!nobody.record());
    }

    // ---- location settings ----

    void tabsByTeamPermission_data() {
        QTest::addColumn<QJsonValue>("canViewTeam");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("allowed") << QJsonValue(true) << QStringList{"status", "history", "team"};
        QTest::newRow("not allowed") << QJsonValue(false) << QStringList{"status", "history"};
        // Undefined stands for a key that is absent; below it is left out of the preferences
        // altogether.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringList{"status", "history"};
        // The text "1" counts as permission just like true.
        QTest::newRow("text 1") << QJsonValue("1") << QStringList{"status", "history", "team"};
    }
    void tabsByTeamPermission() {
        QFETCH(QJsonValue, canViewTeam);
        QFETCH(QStringList, tabs);
        QJsonObject prefs{{"policy", "company"}};
        if (!canViewTeam.isUndefined()) prefs.insert("can_view_team", canViewTeam);
        QCOMPARE(locsettings::tabIds(prefs), tabs);
        // The rule was checked by itself above; now the same preferences go through the server,
        // and the screen has to arrive at the same tabs. They are set first because the screen
        // loads when it is built.
        env().location.defaults = prefs;
        LocationSettingsScreen screen;
        QVERIFY(quilta::test::waitUntil([&] { return screen.prefs().has_value(); }, 3000));
        QStringList ids;
        for (const VarenoSettingsTab& t : screen.tabs()->tabs()) ids << t.id;
        QCOMPARE(ids, tabs);
    }

    void companyAndPersonalCards() {
        // `enabled` is false and the company card is shown all the same: under the company policy
        // there is no switch for the person to use.
        env().location.defaults = QJsonObject{{"policy", "company"}, {"enabled", false}, {"interval_min", 10}};
        auto screen = std::make_unique<LocationSettingsScreen>();
        screen->resize(700, 700);
        screen->show();
        QVERIFY(quilta::test::waitUntil([&] { return screen->statusTab() != nullptr; }, 3000));
        QVERIFY(screen->statusTab()->findChild<QWidget*>("loc-company"));
        QVERIFY(!screen->statusTab()->findChild<QWidget*>("loc-switch"));
        const QString explanation = screen->statusTab()->findChild<QLabel*>("loc-explanation")->text();
        QVERIFY(explanation.contains("every 10 min"));
        QVERIFY(explanation.contains("GeoClue"));
        QVERIFY(screen->statusTab()->findChild<QLabel*>("loc-visibility")->text().endsWith("after 30 days."));
        QCOMPARE(screen->statusTab()->findChild<QLabel*>("loc-last-line")->text(), QStringLiteral("No records yet."));

        // The whole object is replaced, so the interval of 10 is gone and the text below falls
        // back to 15 minutes.
        env().location.prefsFor(7) = QJsonObject{{"policy", "personal"}, {"enabled", true}, {"last", QJsonObject{{"source", "ip"}}}};
        runTask(screen->load());
        env().settle();  // the new card is shown on the next turn of the loop
        QVERIFY(!shownChild(screen->statusTab(), "loc-company"));
        // The cast gives null for a missing widget or one of another type, and the next line
        // checks for that before asking whether it is on.
        auto* sw = qobject_cast<LocationSwitch*>(shownChild(screen->statusTab(), "loc-switch"));
        QVERIFY(sw && sw->isOn());
        QVERIFY(qobject_cast<QLabel*>(shownChild(screen->statusTab(), "loc-explanation"))->text().startsWith("Every 15 min"));
        QVERIFY(qobject_cast<QLabel*>(shownChild(screen->statusTab(), "loc-last-line"))->text().startsWith("Last record: approximate position unavailable"));
    }

    void switchFlows() {
        env().location.defaults = QJsonObject{{"policy", "personal"}, {"enabled", false}};
        LocationSettingsScreen screen;
        QVERIFY(quilta::test::waitUntil([&] { return screen.prefs().has_value(); }, 3000));
        // access refused: nothing saved, no message
        env().platform->serviceOn = false;
        runTask(screen.toggle(true));
        QCOMPARE(env().requests("location_prefs_save"), 0);
        QVERIFY(screen.message().isEmpty());
        QVERIFY(!screen.busy());
        // a failed save: the text, and the stored position stays
        env().platform->serviceOn = true;
        env().location.failWith("location_prefs_save", 500);
        runTask(screen.toggle(true));
        QCOMPARE(screen.message(), QStringLiteral("Could not save."));
        // The shown preference and the reporter change only once the server has accepted, so after
        // a failure both are still off.
        QVERIFY(!asBool(screen.prefs()->value("enabled")));
        QVERIFY(!ConnectionLocation::I().enabled());
        // on: saved, the reporter told, one report, then the preferences again
        env().location.failWith("location_prefs_save", 0);
        // The count is taken after the two failed attempts, so the one added load belongs to this
        // successful switch.
        const int loads = env().requests("location_prefs");
        runTask(screen.toggle(true));
        QCOMPARE(screen.message(), QStringLiteral("Connection location turned on."));
        QVERIFY(asBool(screen.prefs()->value("enabled")));
        QVERIFY(ConnectionLocation::I().enabled());
        QCOMPARE(env().requests("location_prefs"), loads + 1);
        QVERIFY(!screen.busy());
        // off asks nothing
        env().platform->serviceOn = false;
        runTask(screen.toggle(false));
        QCOMPARE(screen.message(), QStringLiteral("Connection location turned off — nothing else is recorded."));
        QVERIFY(!ConnectionLocation::I().enabled());
    }

    void deleteCountText_data() {
        QTest::addColumn<bool>("reportsCount");
        QTest::addColumn<QString>("text");
        QTest::newRow("with deleted") << true << "3 record(s) deleted.";
        // Three records exist in this row as well. The number in the text is the server's, and
        // when the reply lacks it the text says 0.
        QTest::newRow("without deleted") << false << "0 record(s) deleted.";
    }
    void deleteCountText() {
        QFETCH(bool, reportsCount);
        QFETCH(QString, text);
        env().location.deleteReportsCount = reportsCount;
        env().location.history.insert(7, {QJsonObject{{"created_at", teamIso(kTeamNow)}}, QJsonObject{{"created_at", teamIso(kTeamNow)}},
                                          QJsonObject{{"created_at", teamIso(kTeamNow)}}});
        auto window = makeWindow(900, 640);
        // The result is shown as a bar in the attached window, so the key needs one before the
        // deletion starts.
        messengerKey().attach(window.get());
        auto* screen = new LocationSettingsScreen(QStringLiteral("history"), window.get());
        screen->resize(900, 640);
        screen->show();
        QVERIFY(quilta::test::waitUntil([&] { return screen->prefs().has_value(); }, 3000));
        // The task is kept and not waited for yet: it goes on only when the dialog is answered,
        // which the test does below.
        auto task = screen->deleteAll();
        QWidget* dialog = nullptr;
        // The assignment inside the condition keeps the dialog that was found, for the click that
        // follows.
        QVERIFY(quilta::test::waitUntil([&] { return (dialog = layer(window.get(), "confirm-dialog")) != nullptr; }, 3000));
        dialog->findChild<QAbstractButton*>("confirm-ok")->click();
        QVERIFY(settle(task));
        // Told on the page the person is on, not in the Status tab's line.
        QVERIFY(messengerKey().currentBar());
        QCOMPARE(messengerKey().currentBar()->accessibleName(), text);
        QVERIFY(screen->message().isEmpty());
        QCOMPARE(env().requests("location_history_delete"), 1);
        // cancelled: nothing is sent
        auto again = screen->deleteAll();
        QVERIFY(quilta::test::waitUntil([&] { return (dialog = layer(window.get(), "confirm-dialog")) != nullptr; }, 3000));
        dialog->findChild<QAbstractButton*>("confirm-cancel")->click();
        QVERIFY(settle(again));
        // Still the one request from the confirmed deletion.
        QCOMPARE(env().requests("location_history_delete"), 1);
        // Detached while the window still exists; it is destroyed when the function ends.
        messengerKey().attach(nullptr);
    }

    void loadFailureText() {
        env().location.failWith("location_prefs", 500);
        LocationSettingsScreen screen;
        QVERIFY(quilta::test::waitUntil([&] { return !screen.message().isEmpty(); }, 3000));
        QCOMPARE(screen.bodyMessage(), QStringLiteral("Could not load."));
        // The tabs depend on the loaded preferences, so after a failed load there are none and the
        // message takes the page.
        QVERIFY(!screen.tabs());
    }
};

QUILTA_TEST(LocationScreensTest)
#include "test_location_screens.moc"
