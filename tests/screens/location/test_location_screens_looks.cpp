// The location settings, the team page, a person's page and the "Last seen" pill as pictures,
// over the generated tiles of the fake tile server: the settings' status tab wide and narrow,
// the history with its map, the team tab; the team page wide with a map, without pins and
// narrow; at 1280×800, 1000 and 700 px wide. Saved under QUILTA_GALLERY_DIR when set.
#include "core/map/tile_loader.h"
#include "core/location/location_test_env.h"
#include "screens/location/location_settings_screen.h"
#include "screens/location/team_location_screen.h"
#include "support/test_registry.h"
#include "widgets/gallery.h"
#include "widgets/location/location_history_view.h"
#include "widgets/location/profile_last_seen.h"
#include "widgets/map/map_tile_view.h"
#include "widgets/map/quilta_map.h"
#include "widgets/widget_test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// Timestamps go out as UTC ISO text in whole seconds: Qt::ISODate drops the milliseconds.
QString screensLooksIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// Returns a bool rather than asserting, because QVERIFY only leaves the function it stands in;
// callers wrap this call so a timeout ends the test slot itself. A null map counts as ready, which
// lets callers pass nullptr when the layout shows no map.
bool screensLooksTiles(QuiltaMap* map) {
    if (!map) return true;
    return waitUntil(
        [map] {
            // repaint() draws at once, so lastFrame() describes a frame drawn in this poll and not
            // one from before the latest tiles arrived. The loader must be idle as well before the
            // picture is taken.
            map->tileView()->repaint();
            return map->tileView()->lastFrame().complete() && TileLoader::I().idle();
        },
        30000);
}

// A latitude of exactly 0 means "no coordinates": both keys are then left out instead of being
// sent as 0, 0. Only lat is tested, so a located record needs a non-zero latitude; negative ones
// pass.
QJsonObject screensLooksRecord(qint64 ms, const QString& key, const QString& place, double lat, double lng, const QString& os,
                               const QString& app, const QString& code = "JP", const QString& country = "Japan") {
    QJsonObject r{{"created_at", screensLooksIso(ms)}, {"os", os}, {"app", app}, {"policy", "company"}, {"place", place},
                  {"place_key", key}, {"country_code", code}, {"country_name", country}};
    if (lat != 0) {
        r.insert("lat", lat);
        r.insert("lng", lng);
    }
    return r;
}

// The "net" key is present only when a name is given, so a device without one has no such key
// rather than an empty string.
QJsonObject screensLooksDevice(const QString& key, const QString& platform, double lat, double lng, qint64 seenMs, const QString& net = {}) {
    QJsonObject d{{"key", key}, {"platform", platform}, {"lat", lat}, {"lng", lng}, {"accuracy_m", 25}, {"seen_at", screensLooksIso(seenMs)}};
    if (!net.isEmpty()) d.insert("net", net);
    return d;
}

// seenMs sets only the person's own "seen_at". The "last" entry is the same for everyone built
// here: the Shibuya point, three hours before nowMs, whatever the devices say.
QJsonObject screensLooksPerson(qint64 id, const QString& name, qint64 seenMs, QJsonArray devices, qint64 nowMs) {
    return {{"user_id", id}, {"name", name}, {"pin", true}, {"enabled", true}, {"seen_at", screensLooksIso(seenMs)}, {"devices", devices},
            {"last", QJsonObject{{"created_at", screensLooksIso(nowMs - 3 * 3600000LL)}, {"policy", "company"}, {"lat", 35.658},
                                 {"lng", 139.7016}, {"source", "gps"}, {"place_en", "Shibuya, Tokyo"}}}};
}

}  // namespace

// Each slot follows the same order: seed the fake data, build the screen, wait for its data,
// process pending events, wait for the map tiles, then save. Saving earlier could catch a
// half-filled page or missing tiles.
class LocationScreensLooksTest : public QObject {
    Q_OBJECT
    Gallery gallery_;
    // Rebuilt by init() for every data row, so changes seed() makes to the fake data do not carry
    // over to the next row.
    std::unique_ptr<LocationTestEnv> env_;
    // Lives as long as the test object, so init() hands the loader the same path for each row.
    QTemporaryDir tiles_;
    LocationTestEnv& env() { return *env_; }

    // Needs the environment and clock from init(), and must run before a screen is created. User 7
    // gets the history and the preferences; the pins flag only changes the team list.
    void seed(bool pins) {
        const qint64 now = env().clock.nowMs();
        QList<QJsonObject> records;
        // Six records 40 minutes apart, newest first: i = 0 is now and i = 5 is 200 minutes ago.
        // They share one place key while the system cycles linux, ios, windows, twice over.
        for (int i = 0; i < 6; ++i)
            records << screensLooksRecord(now - i * 40 * 60000LL, "tokyo", "Marunouchi, Chiyoda, Tokyo", 35.6812, 139.7671,
                                          QStringList{"linux", "ios", "windows"}[i % 3], "quilta_app");
        records << screensLooksRecord(now - 6 * 3600000LL, "osaka", "Umeda, Kita, Osaka", 34.7025, 135.4959, "android", "dorvex_dock");
        // 26 hours back always falls on an earlier calendar day, and both coordinates are
        // negative, south and west.
        records << screensLooksRecord(now - 26 * 3600000LL, "sp", "Bela Vista, São Paulo", -23.5613, -46.6559, "macos", "quilta_web", "BR",
                                      "Brazil");
        // Zero coordinates and an empty place leave just the country to show for this record.
        records << screensLooksRecord(now - 50 * 3600000LL, "ip-de", "", 0, 0, "web", "quilta_web", "DE", "Germany");
        env().location.history.insert(7, records);
        // Times are worked out when the list is asked for, so "5 seconds ago" is measured from the
        // clock at that call and not from seeding. pins is captured by value because the lambda
        // outlives seed().
        env().location.teamItems = [this, pins] {
            const qint64 t = env().clock.nowMs();
            // Neither person has a device: Chen Wei has an empty list and only an older "last"
            // point, Emil Sato is disabled and has a country without coordinates.
            if (!pins) return QJsonArray{screensLooksPerson(4, "Chen Wei", t - 3 * 3600000LL, {}, t),
                                         QJsonObject{{"user_id", 6}, {"name", "Emil Sato"}, {"enabled", false},
                                                     {"last", QJsonObject{{"source", "ip"}, {"country_code", "DE"},
                                                                          {"created_at", screensLooksIso(t - 50 * 60000)}}}}};
            // The entries differ on purpose of layout: two devices (5 seconds and 2 minutes old),
            // one device, an empty device list, and a person with no "devices" key but a
            // 25-minute-old "last" point.
            return QJsonArray{
                screensLooksPerson(2, "Aiko Tanaka", t - 5000,
                                   {screensLooksDevice("a1", "android", 35.6712, 139.7650, t - 5000),
                                    screensLooksDevice("a2", "windows", 35.6819, 139.7659, t - 120000, "office")},
                                   t),
                screensLooksPerson(3, "Bruno Costa", t - 10000, {screensLooksDevice("b1", "ios", 35.6790, 139.7580, t - 10000)}, t),
                screensLooksPerson(4, "Chen Wei", t - 3 * 3600000LL, {}, t),
                QJsonObject{{"user_id", 5}, {"name", "Dana Okafor"}, {"enabled", true},
                            {"last", QJsonObject{{"created_at", screensLooksIso(t - 25 * 60000)}, {"policy", "personal"}, {"lat", 35.690},
                                                 {"lng", 139.70}, {"source", "gps"}, {"place_en", "Shinjuku, Tokyo"}}}}};
        };
        // The last point is 300000 ms, or 5 minutes, old, and lies at the same coordinates as the
        // newest Tokyo history records.
        env().location.prefsFor(7) = QJsonObject{{"policy", "company"}, {"enabled", true}, {"interval_min", 15}, {"retention_days", 30},
                                                 {"can_view_team", true},
                                                 {"last", QJsonObject{{"id", 91}, {"lat", 35.6812}, {"lng", 139.7671}, {"source", "gps"},
                                                                      {"accuracy_m", 30}, {"place_en", "Marunouchi, Tokyo"},
                                                                      {"created_at", screensLooksIso(now - 300000)}}}};
    }

private slots:
    void init() {
        stillWorld();
        env_ = std::make_unique<LocationTestEnv>();
        TileLoader::resetForTest(tiles_.filePath(QStringLiteral("tiles")));
        // Must precede seed(), which derives its record times from this clock.
        env().clock.setNow(QDateTime::currentMSecsSinceEpoch());
    }
    // QtTest runs this after a failed row too. The slot's window is a local and is already gone by
    // then, so no screen outlives the environment.
    void cleanup() {
        env_.reset();
        TileLoader::resetForTest();
    }

    void settingsTabs_data() {
        // Row names become the end of the picture name, as in
        // "looks_location_settings_status_700", so keep them unique and fit for a file name.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QSize>("size");
        QTest::newRow("status_1280x800") << "status" << QSize(1280, 800);
        QTest::newRow("status_1000") << "status" << QSize(1000, 760);
        QTest::newRow("status_700") << "status" << QSize(700, 760);
        QTest::newRow("history_1280x800") << "history" << QSize(1280, 800);
        QTest::newRow("history_700") << "history" << QSize(700, 760);
        QTest::newRow("team_1280x800") << "team" << QSize(1280, 800);
    }
    void settingsTabs() {
        QFETCH(QString, tab);
        QFETCH(QSize, size);
        seed(true);
        auto window = makeWindow(size.width(), size.height());
        // The window is the parent and deletes the screen; do not delete it here.
        auto* screen = new LocationSettingsScreen(tab, window.get());
        screen->resize(size);
        screen->show();
        // Preferences come first for every tab; the tab's own data is awaited separately below.
        QVERIFY(waitUntil([&] { return screen->prefs().has_value(); }, 5000));
        if (tab == QLatin1String("history")) {
            QVERIFY(waitUntil([&] { return screen->history() && screen->history()->state().loaded; }, 5000));
            QCoreApplication::processEvents();
            // When the history shows no map, nullptr skips the tile wait.
            QVERIFY(screensLooksTiles(screen->history()->mapShown() ? screen->history()->map() : nullptr));
        } else if (tab == QLatin1String("team")) {
            QVERIFY(waitUntil([&] { return screen->team() && screen->team()->people().has_value(); }, 5000));
            QCoreApplication::processEvents();
            QVERIFY(screensLooksTiles(screen->team()->map()));
        } else {
            QCoreApplication::processEvents();
            QVERIFY(screensLooksTiles(screen->statusTab() ? screen->statusTab()->map() : nullptr));
        }
        gallery_.save(window.get(), QStringLiteral("looks_location_settings_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void teamPage_data() {
        QTest::addColumn<bool>("pins");
        QTest::addColumn<QSize>("size");
        QTest::newRow("map_1280x800") << true << QSize(1280, 800);
        QTest::newRow("map_1000") << true << QSize(1000, 760);
        QTest::newRow("no_pins_1280x800") << false << QSize(1280, 800);
        QTest::newRow("narrow_700") << true << QSize(700, 900);
    }
    void teamPage() {
        QFETCH(bool, pins);
        QFETCH(QSize, size);
        seed(pins);
        auto window = makeWindow(size.width(), size.height());
        auto* page = new TeamLocationScreen(false, QStringLiteral("Team location"), window.get());
        page->resize(size);
        page->show();
        QVERIFY(waitUntil([&] { return page->people().has_value(); }, 5000));
        QCoreApplication::processEvents();
        // A hidden map is skipped as well as a missing one: Qt does not paint hidden widgets, so
        // waiting for a complete frame could use up the whole 30 seconds.
        QVERIFY(screensLooksTiles(page->map() && page->map()->isVisible() ? page->map() : nullptr));
        gallery_.save(window.get(), QStringLiteral("looks_team_location_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void personPageAndPill() {
        seed(true);
        // seed() gives person 3 a team entry but no history or last point, so both are borrowed
        // from user 7 before the page and the pill are created.
        env().location.history.insert(3, env().location.history.value(7));
        env().location.prefsFor(3).insert("last", env().location.prefsFor(7).value("last"));
        auto window = makeWindow(1000, 760);
        auto* page = new UserLocationScreen(3, "Bruno Costa", window.get());
        page->resize(1000, 760);
        page->show();
        // The map pointer is tested first, so the history is only asked about once the page has
        // built its map.
        QVERIFY(waitUntil([&] { return page->map() && page->history()->state().loaded; }, 5000));
        QCoreApplication::processEvents();
        // Waits on the history's map if that is the one shown, otherwise on the page's own.
        QVERIFY(screensLooksTiles(page->history()->mapShown() ? page->history()->map() : page->map()));
        gallery_.save(window.get(), QStringLiteral("looks_person_location_1000"));

        // A separate top-level widget on the stack. Adding the label and the pill to its layout
        // makes it their parent, so they go with it at the end of the slot.
        QWidget strip;
        strip.setAutoFillBackground(true);
        auto* col = new QVBoxLayout(&strip);
        auto* name = new QLabel("Bruno Costa");
        col->addWidget(name, 0, Qt::AlignHCenter);
        auto* pill = new ProfileLastSeen(3);
        col->addWidget(pill, 0, Qt::AlignHCenter);
        strip.resize(420, 80);
        strip.show();
        // The pill has no map to wait for here; its record arriving is enough before saving.
        QVERIFY(waitUntil([&] { return pill->record().has_value(); }, 5000));
        QCoreApplication::processEvents();
        gallery_.save(&strip, QStringLiteral("looks_last_seen_pill"));
    }
};

// The .moc include below has to stay, since the Q_OBJECT class is defined in a .cpp file and its
// generated code needs to see that definition.
QUILTA_TEST(LocationScreensLooksTest)
#include "test_location_screens_looks.moc"
