// The location views as pictures, over the generated tiles of the fake tile server: cards of a
// conversation (fixed, live, own, ended), the share sheet, the live map with its list, the
// full-screen page, and maps inside and outside Japan, at 1280×800 and 800×600. Saved under
// QUILTA_GALLERY_DIR when set.
#include "core/base/fire_and_forget.h"
#include "core/location/live_shares.h"
#include "core/map/tile_loader.h"
#include "core/location/location_test_env.h"
#include "screens/location/live_map_screen.h"
#include "support/overlay_waits.h"
#include "support/test_registry.h"
#include "widgets/gallery.h"
#include "widgets/location/location_message_card.h"
#include "widgets/location/location_share_sheet.h"
#include "widgets/map/fullscreen_map.h"
#include "widgets/map/map_tile_view.h"
#include "widgets/map/quilta_map.h"
#include "widgets/overlay.h"
#include "widgets/widget_test_util.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// Milliseconds are kept here because the clock is set to the real current time, which is rarely a
// whole second.
QString looksIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// Repaints until every tile of the view is drawn.
bool looksTilesIn(MapTileView* view) {
    // Both conditions count: a complete last frame says that what was painted had its tiles, an
    // idle loader that no further ones are on their way. The limit of 30 s is long because a
    // window can need many tiles.
    return waitUntil(
        [view] {
            // repaint() paints at once, so lastFrame() describes this very pass. update() would
            // only queue the painting and leave an older frame to be judged.
            view->repaint();
            return view->lastFrame().complete() && TileLoader::I().idle();
        },
        30000);
}

// The times are relative to `now`: the share runs for another hour and its position is 42 seconds
// old. `active` alone makes a share ended, since the expiry still lies ahead.
QJsonObject looksShare(qint64 id, qint64 user, const QString& name, double lat, double lng, bool active, qint64 now,
                       const QString& kind = QStringLiteral("live")) {
    return {{"share_id", id},           {"conversation_id", 101}, {"user_id", user}, {"user_name", name},
            {"kind", kind},             {"active", active},       {"lat", lat},      {"lng", lng},
            {"accuracy_m", 35},         {"expires_at", looksIso(now + 3600000)},     {"position_at", looksIso(now - 42000)}};
}

}  // namespace

// These tests wait until a view is fully drawn and then save it; what they check is mostly that it
// gets that far. The gallery and the tile directory last as long as the class, while the
// environment is rebuilt for each row.
class LocationLooksTest : public QObject {
    Q_OBJECT
    Gallery gallery_;
    std::unique_ptr<LocationTestEnv> env_;
    QTemporaryDir tiles_;

    LocationTestEnv& env() { return *env_; }

private slots:
    void init() {
        stillWorld();
        env_ = std::make_unique<LocationTestEnv>();
        // The loader is one shared object, so it is reset before any map exists and pointed at a
        // temporary directory. cleanup() resets it once more, so that later tests do not go on
        // using that directory.
        TileLoader::resetForTest(tiles_.filePath(QStringLiteral("tiles")));
        env().clock.setNow(QDateTime::currentMSecsSinceEpoch());
    }
    void cleanup() {
        // The window was a local of the test and is already destroyed here, so the key has to let
        // go of it before the next test.
        navigatorKey().attach(nullptr);
        env_.reset();
        TileLoader::resetForTest();
    }

    void conversationCards() {
        const qint64 now = env().clock.nowMs();
        QWidget strip;
        auto* row = new QHBoxLayout(&strip);
        row->setSpacing(16);
        QList<LocationMessageCard*> cards;
        // Four states in one strip: a fixed position, a running share of someone else, a running
        // one of the user's own (is_mine, without a sender name) and an ended one. The coordinates
        // lie in Japan, Brazil and France, so the previews need tiles from far apart.
        const QList<QJsonObject> messages{
            {{"id", 1}, {"conversation_id", 101}, {"sender_name", "Aiko Tanaka"}, {"media_type", "location"}, {"media_alt", "Location"},
             {"location", looksShare(1, 2, "Aiko Tanaka", 35.6812, 139.7671, false, now, "static")}},
            {{"id", 2}, {"conversation_id", 101}, {"sender_name", "Aiko Tanaka"}, {"media_type", "location"},
             {"location", looksShare(2, 2, "Aiko Tanaka", 35.6712, 139.7650, true, now)}},
            {{"id", 3}, {"conversation_id", 101}, {"is_mine", true}, {"media_type", "location"},
             {"location", looksShare(3, 7, "Test User", -23.5505, -46.6333, true, now)}},
            {{"id", 4}, {"conversation_id", 101}, {"sender_name", "Bruno Costa"}, {"media_type", "location"},
             {"location", looksShare(4, 3, "Bruno Costa", 48.8584, 2.2945, false, now)}}};
        for (const QJsonObject& m : messages) {
            auto* card = new LocationMessageCard(Message::fromJson(m));
            // Adding the card gives it the strip as parent, and the strip on the stack deletes it
            // at the end.
            row->addWidget(card, 0, Qt::AlignTop);
            cards << card;
        }
        strip.setStyleSheet(QStringLiteral("background:#F1F5F9;"));
        strip.show();
        QVERIFY(waitUntil(
            [&] {
                bool all = true;
                for (LocationMessageCard* c : cards) all = all && c->previewComplete();
                return all && TileLoader::I().idle();
            },
            8000));
        gallery_.save(&strip, QStringLiteral("looks_conversation_cards"));
    }

    void mapsInsideAndOutsideJapan_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("japan");
        QTest::newRow("Japan 1280x800") << QSize(1280, 800) << true;
        QTest::newRow("Japan 800x600") << QSize(800, 600) << true;
        QTest::newRow("Brazil 1280x800") << QSize(1280, 800) << false;
        QTest::newRow("Brazil 800x600") << QSize(800, 600) << false;
    }
    void mapsInsideAndOutsideJapan() {
        QFETCH(QSize, size);
        QFETCH(bool, japan);
        QuiltaMapOptions o;
        o.interactive = true;
        o.fullscreenTitle = QStringLiteral("Team");
        MapPin a;
        a.id = 1;
        a.name = QStringLiteral("Aiko Tanaka");
        a.accuracyM = 80;
        // b and c start as copies of a, so whatever is set on a later does not reach them. That is
        // why each point is set on its own below, and why `mine` in the second case marks a alone.
        MapPin b = a;
        b.id = 2;
        b.name = QStringLiteral("Bruno Costa");
        b.active = false;
        MapPin c = a;
        c.id = 3;
        c.place = true;
        c.name = QStringLiteral("Office");
        c.accuracyM.reset();
        if (japan) {
            a.point = {35.6812, 139.7671};
            b.point = {35.6745, 139.7600};
            c.point = {35.6790, 139.7700};
        } else {
            a.point = {-23.5505, -46.6333};
            a.mine = true;
            b.point = {-23.5580, -46.6400};
            c.point = {-23.5530, -46.6250};
        }
        // The list takes copies, so it is filled after the last change to the pins.
        o.pins = {a, b, c};
        QuiltaMap map(o);
        map.resize(size);
        map.show();
        QVERIFY(quilta::test::waitUntil([&] { return map.isReady(); }, 2000));
        QVERIFY(looksTilesIn(map.tileView()));
        map.tileView()->setAttributionOpen(true);
        // The row name becomes part of the file name: "Japan 800x600" is saved as
        // looks_map_Japan_800x600.
        gallery_.save(&map, QStringLiteral("looks_map_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    void liveMapWithItsList_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void liveMapWithItsList() {
        QFETCH(QSize, size);
        const qint64 now = env().clock.nowMs();
        // The store is filled before the screen is built. Shares 21 and 23 are running and 22 has
        // ended; the screen is opened with 22, and all three count as chosen, the ended one
        // included.
        LocationStore::I().apply(looksShare(21, 2, "Aiko Tanaka", 35.6712, 139.7650, true, now));
        LocationStore::I().apply(looksShare(22, 3, "Bruno Costa", 35.6790, 139.7580, false, now));
        LocationStore::I().apply(looksShare(23, 7, "Test User", 35.6830, 139.7690, true, now));
        LiveMapScreen screen(101, 22, std::nullopt);
        screen.resize(size);
        screen.show();
        // The map is asked for as well, because the next line uses it without a check.
        QVERIFY(waitUntil([&] { return screen.loaded() && screen.map(); }, 5000));
        QVERIFY(looksTilesIn(screen.map()->tileView()));
        QCOMPARE(screen.chosen().size(), 3);
        gallery_.save(&screen, QStringLiteral("looks_live_map_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void fullScreenPage() {
        auto window = makeWindow(1280, 800);
        // The key needs the window before the button is pressed, as the full-screen page is then
        // looked for among the window's children.
        navigatorKey().attach(window.get());
        QuiltaMapOptions o;
        o.fullscreenTitle = QStringLiteral("Aiko Tanaka");
        MapPin a;
        a.id = 5;
        a.name = QStringLiteral("Aiko Tanaka");
        a.point = {35.6712, 139.7650};
        o.pins = {a};
        auto* small = new QuiltaMap(o, window.get());
        small->setGeometry(20, 20, 268, 160);
        small->show();
        QVERIFY(quilta::test::waitUntil([&] { return small->isReady(); }, 2000));
        QTest::mouseClick(small->fullscreenButton(), Qt::LeftButton);
        auto* page = window->findChild<FullscreenMap*>(QStringLiteral("map_fullscreen"));
        QVERIFY(page);
        // The page's map offers no further full-screen step, and it is interactive although the
        // small map's options did not ask for that.
        QVERIFY(!page->map()->fullscreenButton());
        QVERIFY(page->map()->options().interactive);
        QVERIFY(quilta::test::waitUntil([&] { return page->map()->isReady(); }, 2000));
        QVERIFY(looksTilesIn(page->map()->tileView()));
        gallery_.save(window.get(), QStringLiteral("looks_fullscreen_1280x800"));
        QTest::keyClick(page->map()->tileView(), Qt::Key_Escape);
        QVERIFY(quilta::test::waitUntil([&] { return !window->findChild<FullscreenMap*>(QStringLiteral("map_fullscreen")); }, 2000));
    }

    void shareSheetInTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void shareSheetInTheWindow() {
        QFETCH(QSize, size);
        auto window = makeWindow(size.width(), size.height());
        navigatorKey().attach(window.get());
        // The sheet stays open until the test itself presses Escape, so its task is started and
        // not waited for; waiting here would block the test.
        fireAndForget(showLocationShareSheet(window.get(), 101));
        QVERIFY(quilta::test::waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("loc-share-sheet")) != nullptr; }, 2000));
        // A picture taken during the fade would show a half-transparent sheet.
        QVERIFY(quilta::test::waitFadedIn(window.get()));
        gallery_.save(window.get(), QStringLiteral("looks_share_sheet_") + QString::fromLatin1(QTest::currentDataTag()));
        QWidget* sheet = window->findChild<QWidget*>(QStringLiteral("loc-share-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(quilta::test::waitUntil([&] { return Overlay::topmost(window.get()) == nullptr; }, 2000));
    }
};

QUILTA_TEST(LocationLooksTest)
#include "test_location_looks.moc"
