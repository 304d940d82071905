// The location views as the user meets them: the map's region, zoom limits and circles; its
// camera rules (nothing before ready, a new pin set fits, focus, a user drag and re-centre, a
// preview that re-centres on its moving pin); the message card's content and its turn to
// "Sharing ended" on the fake clock; the live map's choice of pins; the share sheet's flows
// against the fake chat server. Renders PNGs (QUILTA_GALLERY_DIR keeps them).
#include "core/location/live_shares.h"
#include "desktop/live_share_notifier.h"
#include "core/map/tile_loader.h"
#include "core/text/short_times.h"
#include "core/location/location_test_env.h"
#include "screens/location/live_map_screen.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/gallery.h"
#include "widgets/location/location_message_card.h"
#include "widgets/location/location_share_sheet.h"
#include "widgets/map/map_tile_view.h"
#include "widgets/map/quilta_map.h"
#include "widgets/widget_test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// QTest carries column values in QVariant, so the pin type has to be registered before a list of
// pins can be a data column. The macro specialises a Qt template and so stands outside this code's
// namespaces.
Q_DECLARE_METATYPE(quilta::MapPin)

namespace {

// Sets id, point and name only; a test that needs its own pin sets mine on the result. Id 3 gives
// the name "Pin 3".
MapPin locViewPin(qint64 id, double lat, double lng) {
    MapPin p;
    p.id = id;
    p.point = {lat, lng};
    p.name = QStringLiteral("Pin %1").arg(id);
    return p;
}

// Keeps the milliseconds and writes UTC, so a time made as clock plus offset comes back from the
// JSON as the same instant in any time zone.
QString locViewIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// A shown map of `size` that has become ready.
std::unique_ptr<QuiltaMap> readyMap(QuiltaMapOptions o, QSize size = QSize(480, 320)) {
    auto map = std::make_unique<QuiltaMap>(std::move(o));
    // The size is set before the map is shown, so the camera it takes on becoming ready is worked
    // out for this size and not for a default one.
    map->resize(size);
    map->show();
    QCoreApplication::processEvents();
    // The result of the wait is not passed on: after 2 seconds the map is returned either way, and
    // a test that must tell the difference asks isReady() itself.
    quilta::test::waitUntil([&] { return map->isReady(); }, 2000);
    return map;
}

// State shared by a running flow and the test that polls it. It is held by shared_ptr on both
// sides, so it outlives whichever of them ends first.
struct LocViewRun {
    bool done = false;
    bool failed = false;
};

// Both parameters are taken by value: they are moved into the coroutine's frame, where they stay
// valid after the caller has returned. References would dangle after the first suspension.
QCoro::Task<void> locViewRunInto(QCoro::Task<void> task, std::shared_ptr<LocViewRun> out) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Nobody awaits this outer task, so an exception is turned into a flag here that the test
        // can check; otherwise it would be lost.
        out->failed = true;
    }
    // Set after the try block, on success and on failure alike, so a wait on done ends in both
    // cases and failed tells them apart.
    out->done = true;
}

// A flow started now and left running.
std::shared_ptr<LocViewRun> startFlow(QCoro::Task<void>&& task) {
    auto out = std::make_shared<LocViewRun>();
    // The returned task is dropped on purpose. A QCoro task starts at once, runs to its first
    // suspension inside this call, and goes on when its handle is gone; the test follows it
    // through the shared state.
    locViewRunInto(std::move(task), out);
    return out;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and, for data-driven ones, around
// each row, so a row starts with a new environment. The gallery and the tile folder live as long
// as the test object. The functions ending in _data run before init() for their rows and must not
// use env().
class LocationViewsTest : public QObject {
    Q_OBJECT
    Gallery gallery_;
    // Null outside the span from init() to cleanup(); env() dereferences it without a check.
    std::unique_ptr<LocationTestEnv> env_;
    QTemporaryDir tiles_;

    LocationTestEnv& env() { return *env_; }

private slots:
    void init() {
        stillWorld();
        env_ = std::make_unique<LocationTestEnv>();
        // Points the tile loader at a folder inside the temporary directory, so tiles are not kept
        // in a lasting place between runs.
        TileLoader::resetForTest(tiles_.filePath(QStringLiteral("tiles")));
        // The data functions build their expiry and position times from the real clock, before
        // this runs. Starting the fake clock at the real time keeps those times meaningful: a
        // share that ends in an hour there still has about an hour left here.
        env().clock.setNow(QDateTime::currentMSecsSinceEpoch());
    }
    // Runs after a failed check too. The environment goes first, while the tile loader still has
    // its test folder, and then the loader is put back to its default.
    void cleanup() {
        env_.reset();
        TileLoader::resetForTest();
    }

    // The rows pin down the edges of the Japan box: its corners 46, 154 and 20, 122 belong to it,
    // while a latitude of 46.01 is already outside. The region in turn decides the layers and the
    // greatest zoom, 20 or 19.
    void regionAndZoomLimits_data() {
        QTest::addColumn<QList<MapPin>>("pins");
        QTest::addColumn<bool>("japan");
        QTest::addColumn<double>("maxZoom");
        QTest::addColumn<QStringList>("layers");
        const QStringList jp{"pale", "parcels", "zimap"};
        QTest::newRow("no pins: Japan") << QList<MapPin>{} << true << 20.0 << jp;
        QTest::newRow("46.0, 154.0 is Japan") << QList<MapPin>{locViewPin(1, 46.0, 154.0)} << true << 20.0 << jp;
        QTest::newRow("46.01 is not") << QList<MapPin>{locViewPin(1, 46.01, 154.0)} << false << 19.0 << QStringList{"osm"};
        // The second pin lies in Tokyo, yet the result is "not Japan": the region is taken from
        // the first pin, so the order of the list matters.
        QTest::newRow("only the first pin decides") << QList<MapPin>{locViewPin(1, -23.55, -46.63), locViewPin(2, 35.68, 139.76)} << false
                                                    << 19.0 << QStringList{"osm"};
        QTest::newRow("20, 122 included") << QList<MapPin>{locViewPin(1, 20.0, 122.0)} << true << 20.0 << jp;
    }
    void regionAndZoomLimits() {
        QFETCH(QList<MapPin>, pins);
        QFETCH(bool, japan);
        QFETCH(double, maxZoom);
        QFETCH(QStringList, layers);
        QuiltaMapOptions o;
        o.pins = pins;
        // This map is never shown. Region, layers, zoom limits and the starting camera must
        // therefore be settled by the constructor alone, without waiting for the map to be ready.
        QuiltaMap map(o);
        QCOMPARE(map.japan(), japan);
        QCOMPARE(map.tileView()->maxZoom(), maxZoom);
        QCOMPARE(map.tileView()->minZoom(), 4.0);
        QStringList ids;
        for (const TileLayer& l : map.tileView()->layers()) ids << l.id;
        QCOMPARE(ids, layers);
        // Only without pins is the opening camera a fixed one; with pins it depends on them, so
        // the rows with pins do not check it.
        if (pins.isEmpty()) {
            QCOMPARE(map.tileView()->camera().center, (LatLng{35.0, 137.0}));
            QCOMPARE(map.tileView()->camera().zoom, 6.0);
        }
    }

    void circleBounds_data() {
        // Because -1 stands for "no accuracy given", the negative row uses -3 to reach the
        // function as a real negative number.
        QTest::addColumn<int>("accuracy");  // -1: none
        QTest::addColumn<bool>("drawn");
        QTest::newRow("1 m") << 1 << true;
        QTest::newRow("4999 m") << 4999 << true;
        QTest::newRow("5000 m") << 5000 << false;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("negative") << -3 << false;
        QTest::newRow("missing") << -1 << false;
    }
    void circleBounds() {
        QFETCH(int, accuracy);
        QFETCH(bool, drawn);
        // Turns the marker back into an empty optional. A circle is drawn for an accuracy above 0
        // and below 5000 metres: 4999 draws, 5000 does not.
        const std::optional<qint64> a = accuracy == -1 ? std::nullopt : std::optional<qint64>(accuracy);
        QCOMPARE(mapview::drawsCircle(a), drawn);
    }

    void updatesBeforeReadyChangeNothing() {
        QuiltaMapOptions o;
        o.interactive = true;
        // Built but not shown, so it stays short of ready for the whole test.
        QuiltaMap map(o);
        const MapCamera before = map.tileView()->camera();
        o.pins = {locViewPin(1, 35.68, 139.76), locViewPin(2, 34.69, 135.50)};
        map.setOptions(o);
        // A focus is the strongest request the options can make; it too must leave the camera
        // alone and must not count as a move before the map is ready.
        o.focus = LatLng{43.06, 141.35};
        map.setOptions(o);
        QVERIFY(!map.isReady());
        QCOMPARE(map.tileView()->camera(), before);
        QVERIFY(!map.moved());
    }

    void aNewPinSetFitsAllPins() {
        QuiltaMapOptions o;
        o.interactive = true;
        o.pins = {locViewPin(1, 35.68, 139.76), locViewPin(2, 35.69, 139.70)};
        auto map = readyMap(o);
        QVERIFY(map->isReady());
        // The signature is the pin ids joined by commas. It changes when the set of pins changes,
        // not when a pin moves, which is how the map tells a new set (fit again) from a new
        // position (follow).
        QCOMPARE(map->signature(), QStringLiteral("1,2"));
        o.pins << locViewPin(3, 34.69, 135.50);
        map->setOptions(o);
        QCOMPARE(map->signature(), QStringLiteral("1,2,3"));
        const LatLngBounds shown = map->tileView()->viewport().visibleBounds();
        for (const MapPin& p : o.pins) QVERIFY(shown.contains(p.point));
        // Zoom 16 is the upper limit of a fit, so pins that lie close together do not pull the map
        // in further.
        QVERIFY(map->tileView()->camera().zoom <= 16);
        // A fit made by the map itself is not a move by the user, so the map goes on following its
        // pins.
        QVERIFY(!map->moved());
    }

    // Tokyo, Osaka and São Paulo cannot share one view at the least zoom: the map shows the
    // largest group (Tokyo and Osaka, with the own pin) and says how many pins are outside, instead
    // of the empty sea between them. Every marker stands fully inside the map.
    void farApartPinsShowTheLargestGroup() {
        QuiltaMapOptions o;
        o.interactive = true;
        MapPin mine = locViewPin(1, 35.68, 139.76);
        mine.mine = true;
        // The far pin stands first and the own pin in the middle, so a choice by list order, such
        // as keeping the first pin's surroundings, would fail here.
        o.pins = {locViewPin(3, -23.56, -46.65), mine, locViewPin(2, 34.70, 135.50)};
        auto map = readyMap(o, QSize(800, 600));
        QVERIFY(map->isReady());
        QVERIFY(map->tileView()->camera().zoom >= mapview::kMinZoom);
        const MapViewport vp = map->tileView()->viewport();
        for (const MapPin& p : {o.pins.at(1), o.pins.at(2)}) {
            // Compares the marker's whole rectangle and not just its point: a point just inside
            // the edge passes a bounds check while its marker is cut off.
            const QRectF marker = mapview::markerRect(vp.toWidget(p.point));
            QVERIFY2(QRectF(0, 0, 800, 600).contains(marker), qPrintable(p.name));
        }
        QVERIFY(!vp.visibleBounds().contains(o.pins.at(0).point));
        QCOMPARE(map->pinsOutside(), 1);
        QVERIFY(map->outsideChip()->isVisible());
        QCOMPARE(map->outsideChip()->accessibleName(), QStringLiteral("Outside this view: 1"));
        // Pins that fit together: all of them, nothing said.
        o.pins = {mine, locViewPin(2, 34.70, 135.50)};
        // The ids go from 3, 1, 2 to 1, 2. That is a new set, so the map fits again and the count
        // of pins outside falls back to 0.
        map->setOptions(o);
        QCOMPARE(map->pinsOutside(), 0);
        QVERIFY(!map->outsideChip()->isVisible());
        const MapViewport all = map->tileView()->viewport();
        for (const MapPin& p : o.pins) QVERIFY(QRectF(0, 0, 800, 600).contains(mapview::markerRect(all.toWidget(p.point))));
    }

    void pinsToFitPrefersTheOwnGroupOnATie() {
        MapPin mine = locViewPin(1, -23.56, -46.65);
        mine.mine = true;
        // Two groups of one pin each, a tie by size. The own pin comes second, so taking the first
        // group found would give Tokyo and fail.
        const QList<MapPin> pins{locViewPin(2, 35.68, 139.76), mine};
        const std::optional<mapview::PinFit> fit = mapview::pinsToFit(pins, QSizeF(800, 600), 74, mapview::kMinZoom);
        QVERIFY(fit);
        QCOMPARE(fit->outside, 1);
        QVERIFY(fit->bounds.contains(mine.point));
        // No pins give no fit at all, not an empty one, so a caller has to test the optional
        // before it reads the bounds.
        QVERIFY(!mapview::pinsToFit({}, QSizeF(800, 600), 74, 4));
    }

    // The zoom after a focus is the larger of the current zoom and 14: 10 is raised to 14, while
    // 17 is kept so that a close view is not zoomed out.
    void focusMovesThereAtLeastAtFourteen_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("want");
        QTest::newRow("from 10") << 10.0 << 14.0;
        QTest::newRow("from 17") << 17.0 << 17.0;
    }
    void focusMovesThereAtLeastAtFourteen() {
        QFETCH(double, zoom);
        QFETCH(double, want);
        QuiltaMapOptions o;
        o.interactive = true;
        o.pins = {locViewPin(1, 35.68, 139.76), locViewPin(2, 35.70, 139.80)};
        auto map = readyMap(o);
        // Puts the camera at the row's zoom first. This has to come after the map is ready and
        // before the focus, since the focus reads the zoom it finds.
        QVERIFY(map->tileView()->moveTo({35.69, 139.78}, zoom));
        o.focus = LatLng{35.70, 139.80};
        map->setOptions(o);
        QCOMPARE(map->tileView()->camera().zoom, want);
        QVERIFY(std::abs(map->tileView()->camera().center.lat - 35.70) < 1e-9);
        // A focus counts as moved, just like a drag: the map stops following its pins and offers
        // the way back with the re-centre button.
        QVERIFY(map->moved());
        QVERIFY(map->recenterShown());
        QVERIFY(map->recenterButton()->isVisible());
    }

    void aUserDragStopsFollowingUntilRecentre() {
        QuiltaMapOptions o;
        o.interactive = true;
        o.pins = {locViewPin(7, 35.68, 139.76)};
        auto map = readyMap(o);
        // An interactive map with a single pin opens at zoom 16, the limit of a fit; the small
        // preview further down opens at 15.
        QCOMPARE(map->tileView()->camera().zoom, 16.0);
        QVERIFY(!map->recenterButton()->isVisible());
        QWidget* view = map->tileView();
        // Press, move and release make one drag of 60 pixels right and 40 down on the tile view
        // itself, the widget that receives the gestures.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseMove(view, QPoint(260, 190));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(260, 190));
        QVERIFY(map->moved());
        QVERIFY(map->recenterButton()->isVisible());
        const MapCamera dragged = map->tileView()->camera();
        // the pin moves: the map no longer follows
        o.pins.first().point = {35.6805, 139.7605};
        // The id is still 7, so the signature is unchanged and no new fit is due. With the map
        // marked as moved, the new position must leave the camera exactly where the drag put it.
        map->setOptions(o);
        QCOMPARE(map->tileView()->camera(), dragged);
        // re-centre: the button goes and the map is on the pin again
        QTest::mouseClick(map->recenterButton(), Qt::LeftButton);
        QVERIFY(!map->moved());
        QVERIFY(!map->recenterButton()->isVisible());
        // The camera lands on 35.6805, the position that arrived while following was off, and not
        // on the 35.68 the map opened with: positions are still taken in after a drag, just not
        // followed.
        QVERIFY(std::abs(map->tileView()->camera().center.lat - 35.6805) < 1e-9);
        gallery_.save(map.get(), QStringLiteral("map_interactive_japan"));
    }

    void aOnePinPreviewRecentresOnItsPin() {
        QuiltaMapOptions o;
        // The interactive option is left at its default, which makes this map a preview.
        o.pins = {locViewPin(3, -23.55, -46.63)};
        auto map = readyMap(o, QSize(268, 140));
        QCOMPARE(map->tileView()->camera().zoom, 15.0);
        // A zoom other than the opening 15 shows below that re-centring moves the centre only: the
        // pin's new position is taken and 13 stays.
        QVERIFY(map->tileView()->moveTo({-23.55, -46.63}, 13));
        o.pins.first().point = {-23.56, -46.64};
        map->setOptions(o);
        // The expected latitude and longitude are negative, so adding their size is the same as
        // subtracting the expected value.
        QVERIFY(std::abs(map->tileView()->camera().center.lat + 23.56) < 1e-9);
        QVERIFY(std::abs(map->tileView()->camera().center.lng + 46.64) < 1e-9);
        QCOMPARE(map->tileView()->camera().zoom, 13.0);
        // a preview takes no gestures
        QTest::mousePress(map->tileView(), Qt::LeftButton, {}, QPoint(100, 70));
        QTest::mouseMove(map->tileView(), QPoint(160, 90));
        QTest::mouseRelease(map->tileView(), Qt::LeftButton, {}, QPoint(160, 90));
        QVERIFY(!map->moved());
    }

    void cardContent_data() {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QJsonObject>("stored");  // a share put in the store first
        QTest::addColumn<bool>("runningHere");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("detail");
        QTest::addColumn<bool>("directions");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("point");
        // The real clock, because env() does not exist yet when the rows are built.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString until = hmText(QDateTime::fromMSecsSinceEpoch(now + 3600000));
        // 61 seconds and not 60, so the age is safely past one minute. It may grow by the time the
        // rows take to run, and the text stays "1 min ago" until 120 seconds.
        const QString posHm = hmText(QDateTime::fromMSecsSinceEpoch(now - 61000));
        const QJsonObject other{{"id", 1}, {"conversation_id", 101}, {"sender_name", "Aiko"}, {"media_type", "location"}, {"is_mine", false}};
        QJsonObject link = other;
        link["body"] = "📍 https://maps.google.com/?query=35.1,139.25";
        link["media_alt"] = "Location";
        QTest::newRow("someone's link, no map") << link << QJsonObject{} << false << "Location" << QStringList{"Aiko"} << true << false << ""
                                                << true;
        // The message has a link and no share. Its alternative text marks it as live, here in
        // Portuguese, so the check cannot rest on the English wording. With no share to prove that
        // it still runs, the card says it has ended but keeps the point.
        QJsonObject liveAlt = link;
        liveAlt["media_alt"] = "Localização em tempo real";
        QTest::newRow("a live text without a share has ended") << liveAlt << QJsonObject{} << false << "Sharing ended" << QStringList{"Aiko"}
                                                               << true << false << "" << true;
        QTest::newRow("nothing to show") << other << QJsonObject{} << false << "Location" << QStringList{"Aiko"} << false << false << ""
                                         << false;
        // On an own point the name becomes "You" and the directions button goes, as nobody needs
        // the way to themselves.
        QJsonObject ownFixed = other;
        ownFixed["is_mine"] = true;
        ownFixed["location"] = QJsonObject{{"share_id", 5}, {"kind", "static"}, {"user_id", 7}, {"lat", 35.0}, {"lng", 139.0}, {"accuracy_m", 12}};
        QTest::newRow("my fixed point") << ownFixed << QJsonObject{} << false << "Location" << QStringList{"You", "±12 m"} << false << false
                                        << "" << true;
        const QJsonObject liveShare{{"share_id", 6},        {"conversation_id", 101}, {"kind", "live"}, {"active", true},
                                    {"user_id", 3},         {"user_name", "Bruno"},   {"lat", 35.6},    {"lng", 139.6},
                                    {"accuracy_m", 8},      {"expires_at", locViewIso(now + 3600000)},
                                    {"position_at", locViewIso(now - 61000)}};
        QJsonObject otherLive = other;
        otherLive["location"] = liveShare;
        QTest::newRow("someone's live share") << otherLive << QJsonObject{} << false << "Live location"
                                              << QStringList{"Bruno", "until " + until, "updated 1 min ago", "±8 m"} << true << false << ""
                                              << true;
        QJsonObject mineElsewhere = other;
        QJsonObject myShare = liveShare;
        // The message still says is_mine false, copied from the other person's message. The card
        // shows "You" and the stop button all the same, so the owner is told by the share's user
        // id.
        myShare["user_id"] = 7;
        mineElsewhere["location"] = myShare;
        QTest::newRow("my live share from another device")
            << mineElsewhere << QJsonObject{} << false << "Live location" << QStringList{"You", "until " + until, "updated 1 min ago", "±8 m"}
            << false << true << "Sharing from another device" << true;
        // The same message as in the row before; only the running service differs, and with it the
        // device line. The stop button is there in both cases.
        QTest::newRow("my live share from this device")
            << mineElsewhere << QJsonObject{} << true << "Live location" << QStringList{"You", "until " + until, "updated 1 min ago", "±8 m"}
            << false << true << "You are sharing from this device" << true;
        QJsonObject byMedia = other;
        // This message carries no location of its own. The number after "loc:" is the share id,
        // and the card finds share 42 in the store, which is why the row also fills the stored
        // column.
        byMedia["media_id"] = "loc:42";
        QJsonObject stored = liveShare;
        stored["share_id"] = 42;
        QTest::newRow("share id from the media id") << byMedia << stored << false << "Live location"
                                                    << QStringList{"Bruno", "until " + until, "updated 1 min ago", "±8 m"} << true << false
                                                    << "" << true;
        QJsonObject ended = other;
        QJsonObject endedShare = liveShare;
        // Ending a share drops "until" and the accuracy from the details and turns the age into
        // the clock time of the last position. The point stays, and so do the directions.
        endedShare["active"] = false;
        ended["location"] = endedShare;
        QTest::newRow("an ended share keeps its last position") << ended << QJsonObject{} << false << "Sharing ended"
                                                                << QStringList{"Bruno", "last position " + posHm} << true << false << ""
                                                                << true;
    }
    void cardContent() {
        QFETCH(QJsonObject, message);
        QFETCH(QJsonObject, stored);
        QFETCH(bool, runningHere);
        QFETCH(QString, title);
        QFETCH(QStringList, detail);
        QFETCH(bool, directions);
        QFETCH(bool, stop);
        QFETCH(QString, device);
        QFETCH(bool, point);
        // Done before the card is built, so the card already finds the share when it first works
        // out its content.
        if (!stored.isEmpty()) LocationStore::I().apply(stored);
        const Message m = Message::fromJson(message);
        // Starts the share on this device and waits for the start to finish; the card then sees it
        // as running here. Only the row for this device asks for it.
        if (runningHere) runTask(LiveShareService::I().start(LiveShare(m.location())));
        LocationMessageCard card(m);
        card.show();
        const LocationCardContent& c = card.content();
        QCOMPARE(c.title, title);
        QCOMPARE(c.detail, detail.join(QStringLiteral(" · ")));
        QCOMPARE(card.directionsButton()->isVisible(), directions);
        QCOMPARE(card.stopButton()->isVisible(), stop);
        // Holds for the row without a point too: the view button does not depend on there being
        // something to draw.
        QVERIFY(card.viewButton()->isVisible());
        QCOMPARE(c.deviceLine, device);
        QCOMPARE(c.point.has_value(), point);
        // the pin wears the sharing person's own colour, as their avatar everywhere (not the share's)
        if (const qint64 person = LiveShare(m.location()).userId(); point && person > 0)
            QCOMPARE(c.pin->userId.value_or(-1), person);
        // The card makes the small map only when there is a point to put on it.
        QCOMPARE(card.preview().isNull(), !point);
        gallery_.save(&card, QStringLiteral("card_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    // My live share stopped on another device; after a restart its message still says "live".
    // The card asks the conversation's share state, and the newer state wins; an older copy of
    // the message applied afterwards does not bring it back.
    void aStoppedShareStaysStoppedAfterARestart() {
        const qint64 now = env().clock.nowMs();
        const QJsonObject live{{"conversation_id", 101}, {"kind", "live"}, {"active", true},
                               {"user_id", 7},           {"user_name", "Test User"}, {"lat", 35.6}, {"lng", 139.6},
                               {"expires_at", locViewIso(now + 3600000)}, {"position_at", locViewIso(now - 120000)}};
        const qint64 id = env().location.addShare(live);
        // Ends the share on the fake server only. The store is not told, so the card starts from
        // the message's "active" and has to learn the end by asking.
        env().location.endShare(id);
        // The copy keeps active true and a position that is two minutes old, as a message saved
        // before the stop would.
        QJsonObject copy = live;
        copy["share_id"] = id;
        const Message m = Message::fromJson(
            QJsonObject{{"id", 3}, {"conversation_id", 101}, {"media_type", "location"}, {"is_mine", true}, {"location", copy}});
        LocationMessageCard card(m);
        card.show();
        QVERIFY(waitUntil([&] { return !card.content().active; }, 5000));
        QCOMPARE(card.content().title, QStringLiteral("Sharing ended"));
        QVERIFY(!card.stopButton()->isVisible());
        QCOMPARE(card.content().deviceLine, QString());
        QCOMPARE(env().requests("location_conversation"), 1);
        // The message copy again (a second card of the same message): still ended, and no second
        // request within the minute.
        LocationStore::I().apply(copy);
        LocationMessageCard again(m);
        again.show();
        // Gives the second card time to send a request, so that the unchanged count below means it
        // chose not to.
        env().settle();
        QVERIFY(!again.content().active);
        QCOMPARE(env().requests("location_conversation"), 1);
        // A newer position of a share that runs again does count.
        QJsonObject newer = copy;
        // Two minutes later than the copy's position. This is what lets the update through: the
        // store goes by how new a state is and does not hold a share ended for good.
        newer["position_at"] = locViewIso(now);
        LocationStore::I().apply(newer);
        QVERIFY(LocationStore::I().byId(id)->active());
    }

    // A live share sent from here is a lasting desktop notification: the conversation, until
    // when, and Stop, which stops the share and removes the notification.
    void aRunningShareIsANotificationWithStop() {
        // Stands in for the desktop: it records what is shown and closed, and choose() emits the
        // signal that a click on a notification button would cause.
        struct Recorder : NotificationService {
            QList<LocalNotification> shown;
            QList<qint64> closed;
            void show(const LocalNotification& n) override { shown << n; }
            void close(qint64 key) override { closed << key; }
            void choose(const NotificationResponse& r) { emit actionChosen(r); }
        } service;
        LiveShareNotifier::resetForTest();
        // The notifier asks this function for the conversation's name; the name it returns is the
        // first part of the notification's body.
        LiveShareNotifier::I().init(&service, [](qint64 id) { return id == 101 ? QStringLiteral("Aiko Tanaka") : QString(); });
        const qint64 now = env().clock.nowMs();
        const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(now + 3600000);
        QJsonObject live{{"conversation_id", 101}, {"kind", "live"}, {"active", true}, {"user_id", 7},
                         {"lat", 35.6}, {"lng", 139.6}, {"expires_at", locViewIso(expiry.toMSecsSinceEpoch())},
                         {"position_at", locViewIso(now)}};
        // The order matters: the fake server gives out the id, the store then gets the share under
        // that id, and only then does the service start it, so all three speak of the same share.
        const qint64 id = env().location.addShare(live);
        live["share_id"] = id;
        LocationStore::I().apply(live);
        runTask(LiveShareService::I().start(LiveShare(live)));
        QVERIFY(waitUntil([&] { return !service.shown.isEmpty(); }, 3000));
        // Takes the last one, as the notification may have been shown more than once while the
        // share was starting.
        const LocalNotification n = service.shown.last();
        QCOMPARE(n.conversationId, LiveShareNotifier::keyFor(id));
        QCOMPARE(n.title, QStringLiteral("Sharing your live location"));
        QCOMPARE(n.body, QStringLiteral("Aiko Tanaka · until ") + hmText(expiry));
        QCOMPARE(n.actions.size(), 1);
        QCOMPARE(n.actions.first().first, QStringLiteral("stop-share"));
        QCOMPARE(n.actions.first().second, QStringLiteral("Stop"));
        QVERIFY(n.payload.contains("\"conversation_id\":101"));

        // Hands the payload back unchanged, as the desktop does. The response holds nothing else
        // that could lead to the share.
        service.choose(NotificationResponse{QStringLiteral("stop-share"), n.payload, {}});
        QVERIFY(env().waitRequests("location_share_stop", 1));
        // A notification is closed by the same key it was shown under, the one keyFor() makes from
        // the share id.
        QVERIFY(waitUntil([&] { return service.closed.contains(LiveShareNotifier::keyFor(id)); }, 3000));
        QVERIFY(LiveShareNotifier::I().shown().isEmpty());
        // The recorder is a local of this function, so the shared notifier must not go on using it
        // past this point.
        LiveShareNotifier::resetForTest();
    }

    void aLiveCardTurnsToEndedWithinFiveSeconds() {
        const qint64 now = env().clock.nowMs();
        const QJsonObject share{{"share_id", 9},     {"conversation_id", 101}, {"kind", "live"}, {"active", true},
                                {"user_id", 3},      {"user_name", "Bruno"},   {"lat", 35.6},    {"lng", 139.6},
                                {"expires_at", locViewIso(now + 3000)}, {"position_at", locViewIso(now)}};
        const Message m = Message::fromJson(QJsonObject{{"id", 2}, {"conversation_id", 101}, {"media_type", "location"}, {"location", share}});
        LocationMessageCard card(m);
        card.show();
        QCOMPARE(card.content().title, QStringLiteral("Live location"));
        QVERIFY(card.ticking());
        env().advance(5000);
        QCOMPARE(card.content().title, QStringLiteral("Sharing ended"));
        // Once ended, there is nothing left to count down and the card's timer stops.
        QVERIFY(!card.ticking());
    }

    void liveMapChoosesOnePinPerPerson_data() {
        QTest::addColumn<QJsonArray>("shares");
        QTest::addColumn<qint64>("opening");
        QTest::addColumn<QList<qint64>>("chosen");
        const QString later = locViewIso(QDateTime::currentMSecsSinceEpoch() + 3600000);
        // Builds one share. The latitude follows from the id, 35.08 for id 8, so shares stand on
        // different points; pos false leaves the coordinates out altogether.
        auto s = [&](qint64 id, qint64 user, bool active, bool pos = true, const QString& kind = QStringLiteral("live")) {
            QJsonObject o{{"share_id", id}, {"conversation_id", 101}, {"user_id", user}, {"kind", kind}, {"active", active}, {"expires_at", later}};
            if (pos) {
                o["lat"] = 35.0 + id / 100.0;
                o["lng"] = 139.0;
            }
            return QJsonValue(o);
        };
        // User 2 shares from two devices. Share 8 wins over 3 although 3 opened the page: among
        // active shares of one person the higher id counts.
        QTest::newRow("two devices: the higher id") << QJsonArray{s(3, 2, true), s(8, 2, true)} << qint64(3) << QList<qint64>{8};
        // The ended share 4 is kept because it opened the page and user 2 has no active one. It
        // comes after the active share 5, though it is first in the input.
        QTest::newRow("the ended opening share when its person has no other")
            << QJsonArray{s(4, 2, false), s(5, 3, true)} << qint64(4) << QList<qint64>{5, 4};
        QTest::newRow("the ended opening share gives way to an active one")
            << QJsonArray{s(4, 2, false), s(6, 2, true)} << qint64(4) << QList<qint64>{6};
        // The opening id 1 is not in the list, so neither ended share has a claim to a pin and the
        // result is empty.
        QTest::newRow("ended shares that did not open the page are left out")
            << QJsonArray{s(4, 2, false), s(7, 3, false)} << qint64(1) << QList<qint64>{};
        // A fixed point is not active and not live, yet it is shown when the page was opened from
        // it.
        QTest::newRow("a fixed point that opened the page") << QJsonArray{s(11, 2, false, true, QStringLiteral("static"))} << qint64(11)
                                                            << QList<qint64>{11};
        // Active and the one that opened the page, but without coordinates there is nowhere to put
        // the pin.
        QTest::newRow("no position, no pin") << QJsonArray{s(12, 2, true, false)} << qint64(12) << QList<qint64>{};
    }
    void liveMapChoosesOnePinPerPerson() {
        QFETCH(QJsonArray, shares);
        QFETCH(qint64, opening);
        QFETCH(QList<qint64>, chosen);
        QList<LiveShare> list;
        for (const QJsonValue& v : shares) list << LiveShare(v.toObject());
        QList<qint64> ids;
        for (const LiveShare& s : chooseLiveMapShares(list, opening)) ids << s.id();
        QCOMPARE(ids, chosen);
    }

    void liveMapLoadsOnceThenFollowsTheStore() {
        const qint64 now = env().clock.nowMs();
        // Put on the fake server and not in the store, so the screen has to load it. As the first
        // share of a new server it gets id 1, the id the screen is opened with below.
        env().location.addShare(QJsonObject{{"conversation_id", 101}, {"user_id", 3}, {"user_name", "Bruno"}, {"kind", "live"},
                                            {"active", true}, {"lat", 35.66}, {"lng", 139.70}, {"accuracy_m", 20},
                                            {"expires_at", locViewIso(now + 3600000)}, {"position_at", locViewIso(now - 5000)}});
        // The id 99 differs from the share's id 1, so the check on the first pin shows that the
        // loaded share took the fallback's place.
        MapPin fallback = locViewPin(99, 35.0, 135.0);
        LiveMapScreen screen(101, 1, fallback);
        screen.resize(800, 600);
        screen.show();
        QVERIFY(waitUntil([&] { return screen.loaded(); }, 5000));
        QCOMPARE(env().requests(QStringLiteral("location_conversation")), 1);
        QCOMPARE(screen.chosen().size(), 1);
        QCOMPARE(screen.pins().first().idText(), QStringLiteral("1"));
        QVERIFY(screen.list()->isVisible());
        QVERIFY(!screen.emptyLineShown());
        auto* row = screen.findChild<QWidget*>(QStringLiteral("live-row-1"));
        QVERIFY(row);
        QVERIFY(row->findChild<QWidget*>(QStringLiteral("live-pill")));
        QVERIFY(row->findChild<QWidget*>(QStringLiteral("live-row-directions")));
        gallery_.save(&screen, QStringLiteral("live_map_800x600"));
        // Five more seconds on the fake clock must not bring a second request: after the first
        // load the screen does not poll the server.
        env().advance(5000);
        QCOMPARE(env().requests(QStringLiteral("location_conversation")), 1);
    }

    // A choice is "static" or "live-" followed by the minutes, so "live-480" is sent as kind live
    // with a duration of 480. A static share sends a duration too, 60.
    void shareSheetChoices_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("send current location") << "static" << "static" << "60";
        QTest::newRow("15 min") << "live-15" << "live" << "15";
        QTest::newRow("1 hour") << "live-60" << "live" << "60";
        QTest::newRow("8 hours") << "live-480" << "live" << "480";
    }
    void shareSheetChoices() {
        QFETCH(QString, choice);
        QFETCH(QString, kind);
        QFETCH(QString, minutes);
        // The flow holds a pointer to this widget, so it is declared first and the test waits for
        // the flow to finish before it goes out of scope.
        QWidget context;
        auto running = startFlow(shareLocationChoice(&context, 101, choice));
        // Lets the flow run until it waits for a position; a fix sent earlier could pass before
        // anyone listens.
        env().settle();
        env().platform->emitFix(fixAt(35.68, 139.76, 8));
        QVERIFY(waitUntil([&] { return running->done; }, 5000));
        QVERIFY(!running->failed);
        // With no request recorded, value(0) gives an empty one, and the comparisons below fail
        // without reading past the end of the list.
        const RecordedRequest sent = env().chat().requests(Route::chatAction(QStringLiteral("location_share_start"))).value(0);
        QCOMPARE(sent.value(QStringLiteral("kind")), kind);
        QCOMPARE(sent.value(QStringLiteral("duration_min")), minutes);
        // The whole list is compared: a successful share says nothing further after the first
        // toast.
        QCOMPARE(env().prompts->toasts, QStringList{"Getting your location…"});
        const std::optional<LiveShare> stored = LocationStore::I().byId(1);
        QVERIFY(stored);
        // Both kinds end up in the store, but only a live one goes on running and sending
        // positions.
        QCOMPARE(LiveShareService::I().isRunning(1), kind == QLatin1String("live"));
    }

    void shareSheetShowsTheRefusal_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::newRow("the server's message") << "Location sharing is off in this chat." << "Location sharing is off in this chat.";
        QTest::newRow("no message") << "" << "Could not send the location.";
    }
    void shareSheetShowsTheRefusal() {
        QFETCH(QString, message);
        QFETCH(QString, toast);
        // Set up before the flow starts, since it applies to the next such request. An empty
        // message makes the sheet fall back to its own text.
        env().chat().once(Route::chatAction(QStringLiteral("location_share_start")), Reply::error(403, QStringLiteral("forbidden"), message));
        QWidget context;
        auto running = startFlow(shareLocationChoice(&context, 101, QStringLiteral("live-15")));
        env().settle();
        env().platform->emitFix(fixAt(35.68, 139.76, 8));
        QVERIFY(waitUntil([&] { return running->done; }, 5000));
        // Index 0 is the "Getting your location…" toast, so the refusal is the second. A missing
        // toast reads as an empty string and fails the check.
        QCOMPARE(env().prompts->toasts.value(1), toast);
        // A refused share leaves no trace: nothing runs on this device and nothing is in the store
        // that a card or map could show.
        QVERIFY(LiveShareService::I().runningIds().isEmpty());
        QVERIFY(LocationStore::I().shares().isEmpty());
    }

    void shareSheetWithoutAFix() {
        // No position stream can open, so the flow has to give up through its time limits and not
        // through an answer.
        env().platform->streamsOpen = false;
        QWidget context;
        auto running = startFlow(shareLocationChoice(&context, 101, QStringLiteral("static")));
        env().settle();
        // The fake clock moves in two steps, 22 seconds together, so a wait that begins when the
        // first one runs out gets time of its own.
        env().advance(12000);
        env().advance(10000);
        QVERIFY(waitUntil([&] { return running->done; }, 5000));
        QCOMPARE(env().prompts->toasts.value(1),
                 QStringLiteral("Could not get your position right now (no GPS/Wi‑Fi signal). Please try again shortly."));
        // Without a position the server is never asked, so no empty share can appear in the chat.
        QCOMPARE(env().requests(QStringLiteral("location_share_start")), 0);
    }

    void shareSheetLooks() {
        auto window = makeWindow(800, 600);
        QString picked;
        // The sheet has no parent here, so the unique_ptr owns it. The callback receives the
        // choice as text, the same strings shareLocationChoice() takes.
        std::unique_ptr<QWidget> sheet(buildLocationShareSheet([&](const QString& c) { picked = c; }));
        sheet->resize(460, sheet->sizeHint().height());
        sheet->show();
        // A button's object name is "loc-" plus its choice: "loc-live-60" reports "live-60".
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("loc-live-60")), Qt::LeftButton);
        QCOMPARE(picked, QStringLiteral("live-60"));
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("loc-static")), Qt::LeftButton);
        QCOMPARE(picked, QStringLiteral("static"));
        gallery_.save(sheet.get(), QStringLiteral("share_sheet"));
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a Q_OBJECT
// class defined in a .cpp file has its generated code compiled in the same unit.
QUILTA_TEST(LocationViewsTest)
#include "test_location_views.moc"
