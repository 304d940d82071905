// The location history as the user meets it: the labels of platforms and apps, joining a next
// page onto the days shown (a boundary inside a day, inside a group, the platform union), the
// place pins (one per key, the newest wins, IP-only skipped), when the device and app rows show,
// the country marks and group times; then the view against the fake chat server: paging near the
// end (only while idle, every cursor entry sent after the filters), superseded replies dropped,
// chips that reload also when selected, group rows, the delete button and the error texts.
#include "core/location/location_records.h"
#include "core/text/short_times.h"
#include "core/location/location_test_env.h"
#include "support/replies_taken.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "widgets/gy_chip.h"
#include "widgets/refresh_area.h"
#include "widgets/location/location_history_view.h"
#include "widgets/widget_test_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// A text that is not valid JSON, or whose top level is not an array, gives an empty array without
// any error. A typing slip in a data row therefore shows up as a failed comparison or as an empty
// input, not as a parse message.
QJsonArray locHistJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).array(); }

// Whole seconds in UTC, milliseconds dropped. The paging test compares group bounds as text with
// this same function, so a change of the format here has to suit the stored records and the
// expected values together.
QString locHistIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// A record of the fake server's history, `minutesAgo` before `nowMs`.
QJsonObject locHistRecord(qint64 nowMs, int minutesAgo, const QString& key, const QString& os = QStringLiteral("linux"),
                          const QString& app = QStringLiteral("quilta_app"), bool ipOnly = false) {
    // The LL suffix makes the product 64-bit. 20 days are 28800 minutes or 1,728,000,000 ms, which
    // still fits an int, but 30 days would be 2,592,000,000 and overflow it.
    QJsonObject r{{"created_at", locHistIso(nowMs - minutesAgo * 60000LL)},
                  {"os", os},
                  {"app", app},
                  {"policy", "company"},
                  {"place", key == "tokyo" ? "Marunouchi, Tokyo" : key == "osaka" ? "Umeda, Osaka" : ""},
                  {"place_key", key},
                  {"country_code", ipOnly ? "DE" : "JP"},
                  {"country_name", ipOnly ? "Germany" : "Japan"}};
    // An IP-only record differs from the others by its country and by having no lat and lng at
    // all. No separate flag is stored in it, so the missing position is what tells the two kinds
    // apart.
    if (!ipOnly) {
        // Keys other than osaka, kyoto and ip among them, share the Tokyo coordinates. Checks on a
        // position therefore use osaka, whose 34.70, 135.49 cannot be confused with another
        // group's point.
        r.insert("lat", key == "osaka" ? 34.70 : 35.68);
        r.insert("lng", key == "osaka" ? 135.49 : 139.76);
    }
    return r;
}

}  // namespace

// Each test row gets its own environment from init(), so request counts start again at zero and
// one row's history cannot reach the next. The views are locals of the test functions and are
// destroyed before cleanup() takes the environment away, also when a failed check returns early.
class LocationHistoryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<LocationTestEnv> env_;
    // Valid between init() and cleanup(); outside of that the pointer is empty.
    LocationTestEnv& env() { return *env_; }
    // Noon today in local time: the records of a test stay on today's date.
    qint64 noon() const { return QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch(); }

    // The size is set before show() because the layout depends on the width: 600 or 700 gives the
    // list alone, 1200 puts the map beside it. The first request is already under way when this
    // returns, so delays, failures and history have to be set up on the fake server beforehand.
    std::unique_ptr<LocationHistoryView> shownView(LocationHistoryOptions o = {}, QSize size = QSize(600, 700)) {
        auto view = std::make_unique<LocationHistoryView>(std::move(o));
        view->resize(size);
        view->show();
        return view;
    }
    // `requests` is the total since init(), over all views of the test, not the number for this
    // view. Both conditions are needed: the count alone is met while the reply is still on its
    // way, and "not loading" alone may be true before a new request starts. It does not prove
    // success, since a failed load ends loading as well.
    bool loadedAfter(LocationHistoryView& view, int requests) {
        return quilta::test::waitUntil([&] { return env().location.historyRequests() >= requests && !view.state().loading; }, 5000);
    }

private slots:
    void init() {
        stillWorld();
        env_ = std::make_unique<LocationTestEnv>();
        // The app's clock and the server's clock get the same noon. If they differed, records
        // placed relative to noon could fall on another day or outside a period such as 7d.
        env().clock.setNow(noon());
        env().location.nowMs = [this] { return noon(); };
    }
    void cleanup() { env_.reset(); }

    void labels_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("android") << "android" << "Android" << "smartphone";
        QTest::newRow("ios") << "ios" << "iOS" << "smartphone";
        QTest::newRow("windows") << "windows" << "Windows" << "computer";
        QTest::newRow("macos") << "macos" << "macOS" << "computer";
        QTest::newRow("linux") << "linux" << "Linux" << "computer";
        QTest::newRow("web") << "web" << "Browser" << "language";
        // The fallback rows: an empty id and a known id in other letter case both end as "Browser"
        // with the language icon, the same result as for web. The lookup does not fold case and
        // does not show the raw id.
        QTest::newRow("empty") << "" << "Browser" << "language";
        QTest::newRow("case matters") << "Linux" << "Browser" << "language";
    }
    void labels() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QCOMPARE(locPlatformLabel(id), label);
        QCOMPARE(locPlatformIcon(id), icon);
    }

    void appLabels_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("app") << "quilta_app" << "QUILTA app";
        QTest::newRow("web") << "quilta_web" << "QUILTA web";
        QTest::newRow("dock") << "dorvex_dock" << "DORVEX chat";
        // Unlike platforms, an app id without a label of its own is shown as it is, so "kiosk"
        // stays "kiosk" and an empty id gives an empty text.
        QTest::newRow("other") << "kiosk" << "kiosk";
        QTest::newRow("empty") << "" << "";
    }
    void appLabels() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QCOMPARE(locAppLabel(id), label);
    }

    void joiningPages_data() {
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<QByteArray>("joined");
        // Days with different dates are put one after the other in the order they came, shown days
        // first. Group "a" occurs in both days and is still not joined, because groups are matched
        // inside one date.
        QTest::newRow("another day is appended")
            << QByteArray(R"([{"date":"2026-12-02","count":1,"groups":[{"key":"a","count":1}]}])")
            << QByteArray(R"([{"date":"2026-12-01","count":2,"groups":[{"key":"a","count":2}]}])")
            << QByteArray(R"([{"date":"2026-12-02","count":1,"groups":[{"key":"a","count":1}]},
                              {"date":"2026-12-01","count":2,"groups":[{"key":"a","count":2}]}])");
        // The server cut the day in two, so each part carries the count of its own records: 2 + 3
        // = 5. The groups have different keys and stand side by side, and the following day is
        // appended unchanged.
        QTest::newRow("boundary inside a day")
            << QByteArray(R"([{"date":"2026-12-02","count":2,"groups":[{"key":"a","count":2}]}])")
            << QByteArray(R"([{"date":"2026-12-02","count":3,"groups":[{"key":"b","count":3}]},{"date":"2026-12-01","count":1,"groups":[]}])")
            << QByteArray(R"([{"date":"2026-12-02","count":5,"groups":[{"key":"a","count":2},{"key":"b","count":3}]},
                              {"date":"2026-12-01","count":1,"groups":[]}])");
        // The last group shown and the first one incoming share key "a" and become one: count 2 +
        // 3 = 5, items in order 1 to 5, "from" taken from the older part (T0) and "to" kept from
        // the newer (T9). Platforms keep the order of first appearance, so linux, ios gain android
        // and web without repeats. The day's count is 3 + 4 = 7, while "x" and "c" pass through
        // untouched.
        QTest::newRow("boundary inside a group")
            << QByteArray(R"([{"date":"2026-12-02","count":3,"groups":[{"key":"x","count":1},
                              {"key":"a","count":2,"from":"T2","to":"T9","items":[1,2],"platforms":["linux","ios"]}]}])")
            << QByteArray(R"([{"date":"2026-12-02","count":4,"groups":[{"key":"a","count":3,"from":"T0","to":"T1","items":[3,4,5],
                              "platforms":["ios","android","linux","web"]},{"key":"c","count":1}]}])")
            << QByteArray(R"([{"date":"2026-12-02","count":7,"groups":[{"key":"x","count":1},
                              {"key":"a","count":5,"from":"T0","to":"T9","items":[1,2,3,4,5],"platforms":["linux","ios","android","web"]},
                              {"key":"c","count":1}]}])");
        QTest::newRow("first page") << QByteArray("[]") << QByteArray(R"([{"date":"d","count":1,"groups":[]}])")
                                    << QByteArray(R"([{"date":"d","count":1,"groups":[]}])");
        // Stray numbers and texts in the reply are dropped instead of becoming empty days. The day
        // that remains has no "groups" and gets none added.
        QTest::newRow("non-objects skipped") << QByteArray("[]") << QByteArray(R"([3,"x",{"date":"d","count":1}])")
                                             << QByteArray(R"([{"date":"d","count":1}])");
    }
    void joiningPages() {
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, incoming);
        QFETCH(QByteArray, joined);
        // Array comparison depends on order, so this also fixes the sequence of days, groups,
        // items and platforms. The order of the keys inside an object does not matter.
        QCOMPARE(lochistory::mergeDays(locHistJson(shown), locHistJson(incoming)), locHistJson(joined));
    }

    void placePins() {
        // Five groups for two pins. "ip" is skipped although it has coordinates, "nolng" because
        // its longitude is absent, and the second "tokyo" because the newer day already gave that
        // key its pin. Numbers written as text, such as "139.76", are read as numbers.
        const QJsonArray days = locHistJson(R"([
            {"date":"2026-12-02","groups":[
                {"key":"tokyo","lat":35.68,"lng":"139.76","place":"Tokyo"},
                {"key":"ip","ip_only":true,"lat":1,"lng":1},
                {"key":"nolng","lat":10}]},
            {"date":"2026-12-01","groups":[
                {"key":"tokyo","lat":36.0,"lng":140.0,"place":"Older Tokyo"},
                {"key":"osaka","lat":"34.7","lng":"bad","place":"Osaka"}]}])");
        const QList<MapPin> pins = lochistory::placePins(days);
        QCOMPARE(pins.size(), 2);
        QCOMPARE(pins[0].idText(), QStringLiteral("tokyo"));
        QCOMPARE(pins[0].point, (LatLng{35.68, 139.76}));
        QCOMPARE(pins[0].name, QStringLiteral("Tokyo"));
        QVERIFY(pins[0].place && pins[0].active && !pins[0].mine);
        QCOMPARE(pins[1].idText(), QStringLiteral("osaka"));
        // A longitude that is present but unreadable counts as 0 and the pin stays; only an absent
        // field drops the group.
        QCOMPARE(pins[1].point, (LatLng{34.7, 0}));
    }

    void facetRows_data() {
        QTest::addColumn<int>("facets");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << "" << false;
        // A single entry offers no choice, so the row is left out.
        QTest::newRow("one, no filter") << 1 << "" << false;
        QTest::newRow("two") << 2 << "" << true;
        // Once a filter is chosen the row has to stay even with one entry, or the user could not
        // take the filter back. The chosen "ios" is not among the list's ids here ("0"), so a
        // non-empty choice is enough.
        QTest::newRow("one, filter chosen") << 1 << "ios" << true;
    }
    void facetRows() {
        QFETCH(int, facets);
        QFETCH(QString, chosen);
        QFETCH(bool, shown);
        QJsonArray list;
        for (int i = 0; i < facets; ++i) list.append(QJsonObject{{"id", QString::number(i)}, {"count", 1}});
        QCOMPARE(lochistory::facetRowShown(list, chosen), shown);
    }

    void countryMarks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("text");
        // A country with a flag gives its code in lower case, whichever case came in.
        QTest::newRow("JP") << "JP" << true << "jp";
        QTest::newRow("bd") << "bd" << true << "bd";
        // Without a flag the code itself becomes the mark, in upper case; an empty code becomes
        // "?", so the place of the mark is not left blank.
        QTest::newRow("de") << "de" << false << "DE";
        QTest::newRow("empty") << "" << false << "?";
    }
    void countryMarks() {
        QFETCH(QString, code);
        QFETCH(bool, flag);
        QFETCH(QString, text);
        QCOMPARE(lochistory::countryMark(code), (lochistory::CountryMark{flag, text}));
    }

    void groupLines_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("two");
        // The bounds are 40 seconds apart but read the same in hours and minutes, so one time is
        // shown instead of a range with equal ends.
        QTest::newRow("same minute") << "2026-12-02T03:05:10Z" << "2026-12-02T03:05:50Z" << false;
        QTest::newRow("a range") << "2026-12-02T03:05:10Z" << "2026-12-02T04:40:00Z" << true;
    }
    void groupLines() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, two);
        const QJsonObject group{{"from", from}, {"to", to}, {"count", 4}, {"country_name", "Japan"}, {"place", ""}};
        // The expected times go through the same local-time conversion as the code under test.
        // Fixed texts such as "03:05" would hold only on a machine set to UTC.
        const QString f = hmText(locationDate(QJsonValue(from)));
        const QString t = hmText(locationDate(QJsonValue(to)));
        const QString time = two ? f + QStringLiteral("–") + t : f;
        QCOMPARE(lochistory::groupTime(group), time);
        QCOMPARE(lochistory::groupSubtitle(group), time + QStringLiteral(" · Japan · 4 record(s)"));
        QCOMPARE(lochistory::groupTitle(group), QStringLiteral("unknown place"));
        // The IP-only title takes precedence over a place name, here "X", so a position guessed
        // from the address is not presented as a place.
        QCOMPARE(lochistory::groupTitle(QJsonObject{{"ip_only", true}, {"place", "X"}}), QStringLiteral("IP only (no approximate position)"));
        // A date that cannot be read is shown as the server sent it.
        QCOMPARE(lochistory::dayLabel(QJsonObject{{"date", "someday"}}), QStringLiteral("someday"));
        QCOMPARE(lochistory::recordLine(QJsonObject{{"os", "ios"}, {"app", "dorvex_dock"}, {"policy", "company"}}),
                 QStringLiteral("iOS · DORVEX chat · company policy"));
    }

    // ---- the view against the fake server ----

    void pagesNearTheEndOnlyWhileIdle() {
        // eighteen one-record places, then twelve records in Tokyo: the first page of twenty ends
        // inside the Tokyo group
        QList<QJsonObject> records;
        // The first 18 records alternate between two keys, so no two neighbours share a group and
        // they form 18 groups; the 12 after them form one. The oldest lies 29 × 5 = 145 minutes
        // before noon, at 09:35, so all of them stay on one day.
        for (int i = 0; i < 30; ++i) records << locHistRecord(noon(), i * 5, i < 18 ? (i % 2 ? "kyoto" : "osaka") : "tokyo");
        env().location.history.insert(7, records);
        env().location.historyPageSize = 20;
        // The low height makes the twenty records overflow, which the scroll checks below depend
        // on.
        auto view = shownView({}, QSize(600, 400));
        QVERIFY(loadedAfter(*view, 1));
        QCOMPARE(view->state().days.size(), 1);
        QVERIFY(view->state().cursor);
        // Loading has ended by now, so the spinner at the end stands for the cursor, meaning more
        // can be fetched, and not for a running request.
        QVERIFY(view->content()->findChild<QWidget*>("loc-end-spinner"));
        QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        // The scroll range grows when the layout is done, some time after the reply. It has to
        // exceed the threshold, or position 0 would already count as near the end.
        QVERIFY(quilta::test::waitUntil([&] { return bar->maximum() > LocationHistoryView::kMoreWithin; }, 2000));
        env().settle(20);
        QCOMPARE(env().location.historyRequests(), 1);  // far from the end: nothing more yet
        // The delay keeps the second page under way while the next lines try to start a third
        // request by hand and by scrolling.
        env().location.delayNext("location_history_days", 300);
        // One pixel inside the threshold: the distance to the end is kMoreWithin - 1. The request
        // starts during this very call, which is why loading can be checked on the next line
        // without waiting.
        bar->setValue(bar->maximum() - LocationHistoryView::kMoreWithin + 1);
        QVERIFY(view->state().loading);
        runTask(view->load(true));  // a second "more" while one runs asks nothing
        bar->setValue(bar->maximum());
        QVERIFY(loadedAfter(*view, 2));
        env().settle(20);
        QCOMPARE(env().location.historyRequests(), 2);
        const QJsonObject day = view->state().days.first().toObject();
        QCOMPARE(day.value("count").toInt(), 30);
        const QJsonArray groups = day.value("groups").toArray();
        // Page one ends with 18 single groups and 2 Tokyo records, page two brings the other 10.
        // Unjoined they would give 20 groups; joined there are 19, the last with 2 + 10 = 12
        // records.
        QCOMPARE(groups.size(), 19);
        const QJsonObject tokyo = groups.last().toObject();
        QCOMPARE(tokyo.value("count").toInt(), 12);
        QCOMPARE(tokyo.value("items").toArray().size(), 12);
        // The older page moves "from" back to record 29, at 09:35, while "to" stays at record 18,
        // at 10:30, which came with the first page.
        QCOMPARE(tokyo.value("from").toString(), locHistIso(noon() - 29 * 5 * 60000LL));
        QCOMPARE(tokyo.value("to").toString(), locHistIso(noon() - 18 * 5 * 60000LL));
        QVERIFY(!view->state().cursor);
        // the cursor went back after the filter fields
        const QList<RecordedRequest> sent = env().chat().requests(Route::chatAction("location_history_days"));
        QStringList names;
        for (const auto& f : sent.last().form) names << f.first;
        // indexOf gives -1 for a missing name, so a request that lost its offset fails here as
        // well.
        QVERIFY(names.indexOf("offset") > names.indexOf("period"));
        QCOMPARE(sent.last().value("offset"), QStringLiteral("20"));
        QVERIFY(!view->content()->findChild<QWidget*>("loc-end-spinner"));
    }

    void aNewerFirstPageWins() {
        // Twenty days old: outside the default seven days and inside thirty. The two replies thus
        // differ, one empty and one with a day, and the result shows which of them was used.
        env().location.history.insert(7, {locHistRecord(noon(), 20 * 24 * 60, "osaka")});
        env().location.delayNext("location_history_days", 400);
        // Created before the view, so that it sees both requests, the delayed one included.
        RepliesTaken replies(env().api.servers.chat());
        auto view = shownView();
        QVERIFY(view->state().loading);
        view->setFilters(std::nullopt, QStringLiteral("30d"), std::nullopt);
        QVERIFY(quilta::test::waitUntil([&] { return view->state().loaded; }, 3000));
        QCOMPARE(view->state().days.size(), 1);
        // the first (7-day, empty) reply arrives later and changes nothing
        QVERIFY(replies.waitAll());
        QCOMPARE(env().location.historyRequests(), 2);
        QCOMPARE(view->state().days.size(), 1);
        QVERIFY(!view->state().loading);
    }

    void filterRowsAndChips() {
        // Two platforms and two apps, so both filter rows have a choice to offer before anything
        // is chosen.
        env().location.history.insert(7, {locHistRecord(noon(), 10, "tokyo", "linux"), locHistRecord(noon(), 20, "tokyo", "linux"),
                                          locHistRecord(noon(), 30, "tokyo", "ios", "quilta_web")});
        auto view = shownView();
        QVERIFY(loadedAfter(*view, 1));
        auto* linux = view->content()->findChild<GyChip*>("loc-dev-linux");
        QVERIFY(linux);
        QCOMPARE(linux->label(), QStringLiteral("Linux · 2"));
        QCOMPARE(view->content()->findChild<GyChip*>("loc-dev-ios")->label(), QStringLiteral("iOS · 1"));
        QVERIFY(view->content()->findChild<GyChip*>("loc-app-quilta_web"));
        // choosing iOS leaves one app and one platform facet: both rows stay while filtered
        view->content()->findChild<GyChip*>("loc-dev-ios")->click();
        QVERIFY(loadedAfter(*view, 2));
        QCOMPARE(view->state().platform, QStringLiteral("ios"));
        QVERIFY(view->content()->findChild<GyChip*>("loc-dev-all"));
        // The device row stays because a platform is chosen. The app row now has one entry and no
        // chosen app, so by the rule in facetRows it is gone.
        QVERIFY(!view->content()->findChild<GyChip*>("loc-app-all"));
        QCOMPARE(env().chat().requests(Route::chatAction("location_history_days")).last().value("platform"), QStringLiteral("ios"));
        // a selected chip reloads too
        auto* week = view->content()->findChild<GyChip*>("loc-p-7d");
        // Seven days is the period in force when the options name none.
        QVERIFY(week->isSelected());
        week->click();
        QVERIFY(loadedAfter(*view, 3));
        QCOMPARE(env().location.historyRequests(), 3);
        view->content()->findChild<GyChip*>("loc-dev-all")->click();
        QVERIFY(loadedAfter(*view, 4));
        // "All" sends no platform value: the check asks for a null text, which an empty one would
        // not pass.
        QVERIFY(env().chat().requests(Route::chatAction("location_history_days")).last().value("platform").isNull());
    }

    void groupRowsOpenAndMoveTheMap() {
        // Newest first, these make rows 0 to 3: two records in tokyo, one in osaka, one by IP,
        // five in kyoto. The row numbers below follow from this order.
        QList<QJsonObject> records{locHistRecord(noon(), 10, "tokyo", "linux"), locHistRecord(noon(), 20, "tokyo", "ios"),
                                   locHistRecord(noon(), 60, "osaka"), locHistRecord(noon(), 90, "ip", "web", "quilta_app", true)};
        for (int i = 0; i < 5; ++i)
            records << locHistRecord(noon(), 120 + i, "kyoto", QStringList{"linux", "ios", "android", "windows", "web"}[i]);
        env().location.history.insert(7, records);
        auto view = shownView();
        QVERIFY(loadedAfter(*view, 1));
        const QString date = view->state().days.first().toObject().value("date").toString();
        // The row is looked up anew on each call, since a tap may rebuild the content. The name
        // ends in the same "date#index" key that the set of open groups uses.
        const auto row = [&](int i) { return view->content()->findChild<QWidget*>("loc-group-" + date + "#" + QString::number(i)); };
        QVERIFY(row(0)->findChild<QLabel*>("loc-group-chevron"));
        QVERIFY(!row(1)->findChild<QLabel*>("loc-group-chevron"));
        // one record: no chevron, a tap only moves the map
        QTest::mouseClick(row(1), Qt::LeftButton);
        QVERIFY(view->state().expanded.isEmpty());
        QCOMPARE(view->state().focus, (std::optional<LatLng>(LatLng{34.70, 135.49})));
        // an IP-only group: its title, and a tap leaves the map where it is
        QCOMPARE(row(2)->findChild<QLabel*>("loc-group-title")->text(), QStringLiteral("IP only (no approximate position)"));
        QTest::mouseClick(row(2), Qt::LeftButton);
        QCOMPARE(view->state().focus, (std::optional<LatLng>(LatLng{34.70, 135.49})));
        // five platforms show three icons
        QCOMPARE(row(3)->findChildren<QLabel*>("loc-group-platform").size(), 3);
        QTest::mouseClick(row(0), Qt::LeftButton);
        QVERIFY(view->state().expanded.contains(date + "#0"));
        const QList<QLabel*> lines = view->content()->findChildren<QLabel*>("loc-record-line");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0]->text(), QStringLiteral("Linux · QUILTA app · company policy"));
        // a filter change closes every group
        view->setFilters(std::nullopt, QStringLiteral("today"), std::nullopt);
        // Checked before the reply arrives. The keys are positions within a day, so after a new
        // first page they could open a different group.
        QVERIFY(view->state().expanded.isEmpty());
        QVERIFY(loadedAfter(*view, 2));
    }

    void deleteButtonAndRetention() {
        env().location.prefsFor(7).insert("retention_days", 45);
        int deletes = 0;
        LocationHistoryOptions o;
        // The outer lambda is no coroutine: it counts at once and returns the task of the inner
        // one. The inner lambda captures nothing, so its coroutine does not depend on a closure
        // that is gone when the call returns.
        o.onDeleteAll = [&deletes]() -> QCoro::Task<void> {
            ++deletes;
            return []() -> QCoro::Task<void> { co_return; }();
        };
        auto view = shownView(o);
        QVERIFY(loadedAfter(*view, 1));
        // without days: no button; the note and the empty message
        QVERIFY(!view->content()->findChild<QWidget*>("loc-delete-all"));
        QVERIFY(view->content()->findChild<QWidget*>("loc-empty"));
        QCOMPARE(view->content()->findChild<QLabel*>("loc-retention")->text(), QStringLiteral("Records are deleted automatically after 45 days."));
        env().location.history.insert(7, {locHistRecord(noon(), 10, "tokyo")});
        view->reload();
        QVERIFY(loadedAfter(*view, 2));
        auto* del = view->content()->findChild<QAbstractButton*>("loc-delete-all");
        QVERIFY(del);
        del->click();
        // the view reloads after the operation, whatever it did
        QVERIFY(loadedAfter(*view, 3));
        QCOMPARE(deletes, 1);
        // another person's history has no button
        LocationHistoryOptions other;
        other.userId = 3;
        auto theirs = shownView(other);
        // Four, because the count goes on from the first view's three requests.
        QVERIFY(loadedAfter(*theirs, 4));
        QVERIFY(!theirs->content()->findChild<QWidget*>("loc-delete-all"));
        QCOMPARE(env().chat().requests(Route::chatAction("location_history_days")).last().value("user_id"), QStringLiteral("3"));
    }

    void errorTexts() {
        // The failure stays in force for later requests until failWith is called again with status
        // 0.
        env().location.failWith("location_history_days", 403, "forbidden", "Only your own history.");
        auto view = shownView();
        QVERIFY(quilta::test::waitUntil([&] { return !view->state().error.isEmpty(); }, 3000));
        QCOMPARE(view->state().error, QStringLiteral("Only your own history."));
        // a failed first load: the filters and the error, no spinner, note or empty message
        QVERIFY(!view->state().loaded);
        QVERIFY(view->content()->findChild<QWidget*>("loc-filters"));
        QVERIFY(view->content()->findChild<QLabel*>("loc-error"));
        QVERIFY(!view->content()->findChild<QWidget*>("loc-first-spinner"));
        QVERIFY(!view->content()->findChild<QWidget*>("loc-retention"));
        QVERIFY(!view->content()->findChild<QWidget*>("loc-empty"));
        // without a message the failure's own text; a new first page empties the error first
        env().location.failWith("location_history_days", 500, "server_error");
        view->reload();
        QVERIFY(view->state().error.isEmpty());
        // Both parts are needed: the error was just emptied by reload(), and loading has to end
        // before its new text can be judged.
        QVERIFY(quilta::test::waitUntil([&] { return !view->state().loading && !view->state().error.isEmpty(); }, 3000));
        QVERIFY(view->state().error != QStringLiteral("Only your own history."));
        env().location.failWith("location_history_days", 0);
        view->reload();
        QVERIFY(quilta::test::waitUntil([&] { return view->state().loaded; }, 3000));
        QVERIFY(view->state().error.isEmpty());
    }

    void wideLayoutPinsPlaces() {
        env().location.history.insert(7, {locHistRecord(noon(), 10, "tokyo"), locHistRecord(noon(), 60, "osaka"),
                                          locHistRecord(noon(), 90, "ip", "web", "quilta_app", true)});
        auto* header = new QLabel("header");
        header->setObjectName("test-header");
        LocationHistoryOptions o;
        o.header = header;
        auto view = shownView(o, QSize(1200, 700));
        QVERIFY(loadedAfter(*view, 1));
        QVERIFY(view->mapShown());
        // Three groups give two pins, since the IP-only one has no place on the map.
        QCOMPARE(view->map()->options().pins.size(), 2);
        // Retried for a while, because the column gets its final width only when the layout has
        // been carried out.
        QTRY_COMPARE(view->refreshArea()->width(), 480);
        // beside the map the header is not in the list
        QVERIFY(!view->content()->findChild<QLabel*>("test-header"));
        view->resize(700, 700);
        // Lets the layout work that was queued by the resize run before the narrow layout is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(!view->mapShown());
        QVERIFY(view->content()->findChild<QLabel*>("test-header"));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
QUILTA_TEST(LocationHistoryTest)
#include "test_location_history.moc"
