// The bar, camera modes, framing and taps of the office view, driven without a server: a view
// with a built world and simulation and a data source that records preference writes.
#include "office/sim/office_sim.h"
#include "office/view/ai_office_view.h"
#include "office/view/office_push.h"
#include "support/wait_until.h"
#include "widgets/adaptive_sheet.h"
#include "office/world/office_world.h"
#include "office_sim_util.h"
#include "support/test_registry.h"

#include <QtGui/QNativeGestureEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

using namespace quilta::office;
using namespace quilta::test::office;

namespace {

// Keeps preferences in memory and notes what the view sends. The tests fill in the answers
// beforehand and read the notes afterwards.
class HudPrefSource : public OfficeV3Source {
public:
    QMap<QString, QString> stored;
    QStringList writes;
    QJsonObject push;
    QList<QJsonObject> posted;
    bool failPost = false;
    // Only the push call has an answer; the others get an empty object.
    QCoro::Task<QJsonObject> get(QString call, QString, QMap<QString, QString>) override {
        if (call == u"push") co_return push;
        co_return QJsonObject();
    }
    QCoro::Task<QJsonObject> post(QString call, QString, QJsonObject body) override {
        // Noted before the failure below, so a test can also see what a failed save tried to send.
        posted << body;
        // Thrown inside a coroutine, so it reaches the caller where the task is awaited.
        if (failPost) throw std::runtime_error("HTTP 500");
        // The answer is the push document with its preferences replaced by what was sent, as if
        // they had been stored.
        QJsonObject answer = push;
        answer.insert(QStringLiteral("prefs"), body);
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> prefGet(QString key) override {
        // A key that was never written is told apart from one that holds an empty text.
        if (!stored.contains(key)) co_return std::nullopt;
        co_return stored.value(key);
    }
    QCoro::Task<void> prefSet(QString key, QString value) override {
        // Every write is noted in order, repeats included, so a needless second write shows; the
        // map below would hide it.
        writes << key + u'=' + value;
        stored.insert(key, value);
        co_return;
    }
};

// A view with its own world, simulation, clock and source. The functions given to the view capture
// this rig by address, so a rig must stay where it was built.
struct HudRig {
    std::shared_ptr<HudPrefSource> source = std::make_shared<HudPrefSource>();
    std::unique_ptr<AiOfficeV2View> view;
    // Moved by hand; the length of a press is measured on it, so no test has to wait for real
    // time.
    qint64 micros = 1'000'000;
    std::vector<qint64> chats;

    explicit HudRig(QSizeF size = QSizeF(1920, 1080), QJsonObject layout = demoLayout()) {
        AiOfficeV2View::Options o;
        o.autoBoot = false;
        o.micros = [this] { return micros; };
        // 00:05 UTC, which the bar shows as 09:05 in Japan.
        o.now = [] { return QDateTime(QDate(2024, 5, 1), QTime(0, 5), Qt::UTC); };
        PavoHost host;
        host.baseUrl = QStringLiteral("https://biz.example");
        host.openChat = [this](qint64 id) { chats.push_back(id); };
        view = std::make_unique<AiOfficeV2View>(source, QStringLiteral("en"), host, true, true, o);
        // Sets only the size that the view calculates with. The widget keeps its own, so tests
        // that paint must call resize as well.
        view->_size = size;
        view->_world = built(layout);
        // Built from the world that the view owns, so the world has to exist first.
        view->_sim = std::make_unique<OSim>(*view->_world);
    }
    // Puts an actor straight into the simulation, with no trip or plan. The given point is at the
    // feet: the body that can be tapped lies above it.
    OActorP actorAt(const QString& kind, qint64 id, double x, double y) {
        auto a = std::make_shared<OActor>(kind, id, QJsonObject());
        a->name = QStringLiteral("Someone");
        a->x = x;
        a->y = y;
        a->visible = true;
        view->_sim->actors.push_back(a);
        return a;
    }
    // Puts a world point under the view point (100, 100) at zoom 1.
    QPointF viewPointOf(double wx, double wy) {
        view->_zoom = 1;
        view->_camX = wx - 100 + view->_size.width() / 2;
        view->_camY = wy - 100 + view->_size.height() / 2;
        return QPointF(100, 100);
    }
    // Presses for 100 ms. The release comes at the starting point even after a move, so a drag can
    // only be recognised from the move in between.
    void tap(QPointF p, double moveBy = 0) {
        view->_v3Down(p);
        if (moveBy > 0) view->_v3Move(p + QPointF(moveBy, 0));
        micros += 100'000;
        view->_v3Up(p);
    }
    // Leaves out yards, upper floors and rooms of two tiles or less, so that a point a little
    // inside the corner is still in the room. Returns null when nothing fits.
    ORoom* firstRoom(bool wantCorridor) {
        for (ORoom& r : view->_world->rooms)
            if (r.corridor == wantCorridor && !r.yard && r.w > 2 && r.h > 2 && r.upper == 0) return &r;
        return nullptr;
    }
};

// Chosen for its edge cases: pushing is off, one hour is written as 22.0, the other one, 31, is no
// hour at all, "build" has neither a stored choice nor a default, and "device" is a field the
// settings do not edit.
QJsonObject hudPushDoc() {
    return QJsonObject{
        {QStringLiteral("prefs"),
         QJsonObject{{QStringLiteral("enabled"), false},
                     {QStringLiteral("types"), QJsonObject{{QStringLiteral("sale"), true}}},
                     {QStringLiteral("quiet"), QJsonObject{{QStringLiteral("on"), true}, {QStringLiteral("from"), 22.0}, {QStringLiteral("to"), 31}}},
                     {QStringLiteral("device"), QStringLiteral("kept")}}},
        {QStringLiteral("types"), QJsonArray{QStringLiteral("sale"), QStringLiteral("build")}},
        {QStringLiteral("defaults"), QJsonObject{{QStringLiteral("sale"), true}}}};
}

// Replaces whatever upper floors the demo layout has with floors 3 and 4.
QJsonObject hudTwoUppers() {
    QJsonObject l = demoLayout();
    l.insert(QStringLiteral("upper"), QJsonArray{upperFloor(3, 2, 3), upperFloor(4, 2, 3)});
    return l;
}

// Collects the log lines of one category while it lives (and passes every message on).
struct HudLogLines {
    // Static because Qt takes a plain function as message handler, and a lambda that captures
    // something cannot be one. For the same reason only one collector may live at a time.
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;
    HudLogLines() {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // The category can be null, so it is tested before the comparison.
            if (context.category && QLatin1String(context.category) == QLatin1String("quilta-office")) lines << text;
            if (previous) previous(type, context, text);
        });
    }
    ~HudLogLines() { qInstallMessageHandler(previous); }
};

}  // namespace

class OfficeHudTest : public QObject {
    Q_OBJECT
private slots:
    // A tap measure is taken once the next frame is painted, as one "[ov3-perf]" line; the card
    // of a tapped character is measured that way ("tap->card"), and at most 60 samples are kept.
    void tapLatencyIsMeasuredAfterTheNextFrame() {
        HudLogLines log;
        HudRig rig(QSizeF(800, 600));
        rig.view->resize(800, 600);
        // Already full, so the new sample has to push out an old one: the size stays 60 and the
        // last entry becomes the new time.
        std::vector<double> samples(60, 1.0);
        // The start lies 12,340 µs back on the rig's clock, which stands still, so the result is
        // exactly 12.34 ms and the log rounds it to 12.3.
        rig.view->_v3Measure(samples, rig.micros - 12'340, QStringLiteral("tap->modal"));
        QCOMPARE(samples.size(), size_t(60));
        QVERIFY(log.lines.filter(QStringLiteral("[ov3-perf]")).isEmpty());  // nothing until the frame is painted
        // Grabbing paints the widget at once, which stands in for the next frame.
        rig.view->grab();
        QCOMPARE(samples.size(), size_t(60));
        QCOMPARE(samples.back(), 12.34);
        QVERIFY2(log.lines.contains(QStringLiteral("[ov3-perf] tap->modal 12.3 ms")), qPrintable(log.lines.join(u'\n')));
        // Taken once: another frame adds nothing.
        rig.view->grab();
        QCOMPARE(log.lines.filter(QStringLiteral("[ov3-perf]")).size(), 1);

        // Tapping a character: its card shows on the next frame and the time is logged.
        rig.view->_copy = QJsonObject{{QStringLiteral("ov3_title"), QStringLiteral("Office")}};
        rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        // 10 px above the feet, so the tap falls on the body.
        rig.tap(rig.viewPointOf(400, 290));
        QVERIFY(rig.view->_v3.selActor);
        rig.view->grab();
        rig.view->grab();
        QCOMPARE(rig.view->cardMs().size(), size_t(1));
        QVERIFY2(!log.lines.filter(QStringLiteral("[ov3-perf] tap->card ")).isEmpty(), qPrintable(log.lines.join(u'\n')));
    }

    void floorButtonsWithUpperFloors() {
        HudRig rig(QSizeF(1920, 1080), hudTwoUppers());
        QStringList labels;
        for (const OfficeHudButton& b : rig.view->_v3Hud().floors) labels << b.label;
        // The two added floors get buttons of their own between 2F and the others, in ascending
        // order.
        QCOMPARE(labels, (QStringList{"1F", "2F", "3F", "4F", QStringLiteral("工"), "P", QStringLiteral("▣")}));
        // "3" frames the upper floor's columns.
        const OUpper& u = rig.view->_world->uppers.front();
        // The box is in tiles: from one column left of the upper floor to its right edge, and from
        // row 1 to row 50.
        QCOMPARE(AiOfficeV2View::_v3FloorBox(QStringLiteral("3"), *rig.view->_world), QRectF(QPointF(u.x - 1, 1), QPointF(u.x + u.w, 50)));
    }

    void floorKeyThreeWithoutUpperFloorsIsTheWholeWorld() {
        HudRig rig;
        QVERIFY(rig.view->_world->uppers.empty() || rig.view->_world->uppers.size() == 1);
        QJsonObject l = demoLayout();
        l.remove(QStringLiteral("upper"));
        HudRig bare(QSizeF(1920, 1080), l);
        if (!bare.view->_world->uppers.empty()) QSKIP("the demo layout always has upper floors");
        // With no upper floor to frame, the key falls back to the full width and 72 rows.
        QCOMPARE(AiOfficeV2View::_v3FloorBox(QStringLiteral("3"), *bare.view->_world), QRectF(0, 0, bare.view->_world->W, 72));
    }

    // The limit belongs to the wide side: 900 has labels, 899 has none.
    void toggleLabelsFrom900_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("labels");
        QTest::newRow("899") << 899.0 << false;
        QTest::newRow("900") << 900.0 << true;
    }
    void toggleLabelsFrom900() {
        QFETCH(double, width);
        QFETCH(bool, labels);
        HudRig rig(QSizeF(width, 700));
        const auto cams = rig.view->_v3Hud().cams;
        QCOMPARE(cams.size(), size_t(3));
        for (const OfficeHudButton& b : cams) QCOMPARE(!b.label.isEmpty(), labels);
        // The rig has no texts loaded, so a label shows its key.
        if (labels) QCOMPARE(cams[0].label, QStringLiteral("ov3_cam_free"));
    }

    // The free part of a 1920x1080 view leaves 8 px at the sides, 64 px at the top and 48 px at
    // the bottom. With a room selected, the top moves down to 150.
    void freeRectangle() {
        HudRig rig;
        QCOMPARE(rig.view->_v3Free(), QRectF(QPointF(8, 64), QPointF(1912, 1032)));
        rig.view->_v3.selRoom = rig.firstRoom(false);
        QCOMPARE(rig.view->_v3Free().top(), 150.0);
    }

    void clockAndIndicator() {
        HudRig rig;
        const OfficeHudModel m = rig.view->_v3Hud();
        // The rig's constant time of 00:05 UTC plus nine hours.
        QCOMPARE(m.clock, QStringLiteral("09:05"));
        QCOMPARE(m.indicator, QStringLiteral("1▼"));
        QCOMPARE(m.dot, QColor(0xF5, 0x9E, 0x0B));
    }

    void bootFreeFramesTheBuildingAndWritesNothing() {
        HudRig rig;
        rig.view->_v3.camPref = QStringLiteral("free");
        // Sets the stored preference without a write, as if it had been loaded; the boot then has
        // to follow it and must not save it again.
        rig.view->_v3CamBoot();
        QCOMPARE(rig.view->_v3.cam, QStringLiteral("free"));
        QCOMPARE(rig.view->_v3.floor, QStringLiteral("all"));
        QCOMPARE(rig.view->_v3Hud().indicator, QStringLiteral("▣▼"));
        // Free mode shows the whole building, so no single floor may look chosen.
        for (const OfficeHudButton& b : rig.view->_v3Hud().floors) QVERIFY(!b.active);
        // Runs the event loop for a moment so that a write started in the background would arrive
        // before the check.
        QTest::qWait(1);
        QVERIFY(rig.source->writes.isEmpty());
        // Framed at once: no tween.
        QCOMPARE(rig.view->_tweenT0, -1.0);
    }

    // The room comes back from its stored key. Restoring is no choice by the user, so nothing is
    // written.
    void bootRoomRestoresTheRoom() {
        HudRig rig;
        ORoom* room = rig.firstRoom(false);
        rig.view->_v3.camPref = QStringLiteral("room");
        rig.view->_v3.roomKey = room->key;
        rig.view->_v3CamBoot();
        QCOMPARE(rig.view->_v3.cam, QStringLiteral("room"));
        QCOMPARE(rig.view->_v3.selRoom->key, room->key);
        QVERIFY(rig.source->writes.isEmpty());
    }

    void floorSavesOnlyWhenChanged() {
        HudRig rig;
        // The second call names the floor that is already set, so only the first one may write.
        rig.view->_v3Floor(QStringLiteral("2"), 0.5);
        rig.view->_v3Floor(QStringLiteral("2"), 0.5);
        QTest::qWait(1);
        QCOMPARE(rig.source->writes, QStringList{QStringLiteral("office.floor=2")});
        QVERIFY(rig.view->_tweenT0 >= 0);
        // With false as the last argument the floor changes but is not saved, and the count of
        // writes stays at 1.
        rig.view->_v3Floor(QStringLiteral("1"), 0, false);
        QTest::qWait(1);
        QCOMPARE(rig.source->writes.size(), 1);
    }

    // A box of one tile would need an enormous zoom, so it stops at 6, or at the limit given as
    // the last argument. A box far larger than the world stops at 0.9 of the zoom from _fitZ.
    void floorZoomBounds() {
        HudRig rig;
        rig.view->_v3Frame0(QRectF(10, 10, 1, 1), 0, 0);
        QCOMPARE(rig.view->_zoom, 6.0);
        rig.view->_v3Frame0(QRectF(10, 10, 1, 1), 0, 0, 7);
        QCOMPARE(rig.view->_zoom, 7.0);
        rig.view->_v3Frame0(QRectF(0, 0, 2000, 2000), 0, 0);
        QCOMPARE(rig.view->_zoom, 0.9 * rig.view->_fitZ());
    }

    // A touchpad pinch zooms about its point and frees the camera from floor mode and follow; the
    // point under the fingers stays put.
    void pinchZoomsAboutItsPoint() {
        HudRig rig;
        AiOfficeV2View& v = *rig.view;
        const QPointF at = rig.viewPointOf(400, 300);
        v._v3.cam = QStringLiteral("floor");
        v._v3.follow = true;
        const auto send = [&v, at](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, at, value, QPointF());
            QCoreApplication::sendEvent(&v, &e);
        };
        send(Qt::BeginNativeGesture, 0);
        // Each event carries a change relative to the last, so the factors multiply: 1.25 × 1.2 =
        // 1.5.
        send(Qt::ZoomNativeGesture, 0.25);
        send(Qt::ZoomNativeGesture, 0.2);
        send(Qt::EndNativeGesture, 0);
        QCOMPARE(v._v3.cam, QStringLiteral("free"));
        QVERIFY(!v._v3.follow);
        // Makes sure that the bounds leave 1.5 alone; otherwise a wrong zoom and a bounded one
        // would look alike in the next check.
        QVERIFY(v._boundZoom(1.5) == 1.5);  // the rig's view is wide enough for this zoom
        QVERIFY(std::abs(v._zoom - 1.5) < 1e-9);
        // The world point that was under the fingers is still there.
        const double wx = v._camX + (at.x() - v._size.width() / 2) / v._zoom;
        const double wy = v._camY + (at.y() - v._size.height() / 2) / v._zoom;
        QVERIFY(std::abs(wx - 400) < 1e-6 && std::abs(wy - 300) < 1e-6);
    }

    // While loading, the bar is already over the loading screen; its toggle records the choice.
    void barShowsDuringLoading() {
        HudRig rig;
        AiOfficeV2View& v = *rig.view;
        // The simulation was built on the world, so it goes first.
        v._sim.reset();
        v._world.reset();
        // The picture is taken at the widget's own size, which the rig does not set.
        v.resize(int(v._size.width()), int(v._size.height()));
        // Nothing before the first answer brings the office's texts.
        QCOMPARE(QColor(v.grab().toImage().pixel(v.width() / 2, 0)), QColor(0x14, 0x11, 0x1F));
        v._accessCopy = QJsonObject{{QStringLiteral("hud_working"), QStringLiteral("working")},
                                    {QStringLiteral("hud_onsite"), QStringLiteral("on site")},
                                    {QStringLiteral("ov3_cam_free"), QStringLiteral("Free")},
                                    {QStringLiteral("ov3_cam_floor"), QStringLiteral("Floor")},
                                    {QStringLiteral("ov3_cam_room"), QStringLiteral("Room")}};
        const QImage shot = v.grab().toImage();
        if (!qEnvironmentVariableIsEmpty("QUILTA_GALLERY_DIR")) shot.save(qEnvironmentVariable("QUILTA_GALLERY_DIR") + QStringLiteral("/office-loading-bar.png"));
        // The same pixel, in the middle of the top row, was dark before the texts came and now has
        // the colour of the bar.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 0)), QColor(0xFF, 0xB3, 0x47));
        const OfficeChromeHit* freeCam = nullptr;
        for (const OfficeChromeHit& h : v.chromeHits())
            if (h.name == u"cam:free") freeCam = &h;
        QVERIFY(freeCam);
        // Presses the middle of the area that the painted bar itself reported, so this also checks
        // that the button is where it is drawn.
        QVERIFY(v.chromePress(freeCam->rect.center()));
        QTest::qWait(1);
        QCOMPARE(v._v3.camPref, QStringLiteral("free"));
        QCOMPARE(rig.source->writes, QStringList{QStringLiteral("office.cam=free")});
    }

    // "all" is no single floor, so switching to floor mode has to settle on floor 1. Both the mode
    // and the floor are written, in that order.
    void setCamFloorFromAll() {
        HudRig rig;
        rig.view->_v3.floor = QStringLiteral("all");
        rig.view->_v3SetCam(QStringLiteral("floor"));
        QTest::qWait(1);
        QCOMPARE(rig.source->writes, (QStringList{QStringLiteral("office.cam=floor"), QStringLiteral("office.floor=1")}));
    }

    // Offsets are from the actor's feet. 27 px up still hits while 11 px sideways misses, so the
    // area is tall and narrow; 12 px of movement is still allowed.
    void taps_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("move");
        QTest::addColumn<bool>("hit");
        QTest::newRow("on the body") << 0.0 << -12.0 << 0.0 << true;
        QTest::newRow("27 px above the feet") << 0.0 << -27.0 << 0.0 << true;
        QTest::newRow("11 px beside the feet") << 11.0 << 0.0 << 0.0 << false;
        QTest::newRow("moved 12 px is still a tap") << 0.0 << -12.0 << 12.0 << true;
        QTest::newRow("moved 13 px is a drag") << 0.0 << -12.0 << 13.0 << false;
    }
    void taps() {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, move);
        QFETCH(bool, hit);
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        rig.tap(rig.viewPointOf(400 + dx, 300 + dy), move);
        // The comparison covers both outcomes: for a miss the selection must not be this actor.
        QCOMPARE(rig.view->_v3.selActor == a, hit);
        if (hit) QVERIFY(rig.view->_v3.follow);
    }

    void twoPointersAndLongPressAreNoTap() {
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        const QPointF p = rig.viewPointOf(400, 290);
        // The second press before any release turns the gesture into one of two fingers, and
        // neither release may count as a tap afterwards.
        rig.view->_v3Down(p);
        rig.view->_v3Down(p);
        rig.view->_v3Up(p);
        rig.view->_v3Up(p);
        QVERIFY(!rig.view->_v3.selActor);
        rig.view->_v3Down(p);
        // 460 ms is too long for a tap; the tap helper holds for 100 ms.
        rig.micros += 460'000;
        rig.view->_v3Up(p);
        QVERIFY(!rig.view->_v3.selActor);
        rig.view->_v3Down(p);
        // After a cancel the release that follows must find no press to finish.
        rig.view->_v3Cancel();
        rig.view->_v3Up(p);
        QVERIFY(!rig.view->_v3.selActor);
    }

    void secondTapOpensDetails() {
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        int details = 0;
        // Counts only calls for this very actor, so details opened for something else do not pass.
        rig.view->onDetails = [&](std::shared_ptr<OActor> actor, ORoom*, qint64) { details += actor == a; };
        const QPointF p = rig.viewPointOf(400, 290);
        rig.tap(p);
        // The first tap selects and nothing more; the details need a tap on the actor that is
        // already selected.
        QCOMPARE(details, 0);
        rig.tap(p);
        QCOMPARE(details, 1);
        QVERIFY(rig.view->_v3.selActor == a);
    }

    // The stored preference decides about saving, not the current mode, which becomes "room" after
    // the tap in all three rows.
    void roomTapSavesOnlyInRoomMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("saved");
        QTest::newRow("room") << "room" << true;
        QTest::newRow("floor") << "floor" << false;
        QTest::newRow("free") << "free" << false;
    }
    void roomTapSavesOnlyInRoomMode() {
        QFETCH(QString, mode);
        QFETCH(bool, saved);
        HudRig rig;
        rig.view->_v3.camPref = mode;
        ORoom* room = rig.firstRoom(false);
        // Room positions are in tiles of 16 px; the point is 8 px right of the room's left edge
        // and 20 px below its top.
        rig.tap(rig.viewPointOf(room->x * 16 + 8, room->y * 16 + 20));
        QTest::qWait(1);
        QCOMPARE(rig.view->_v3.selRoom, room);
        QCOMPARE(rig.view->_v3.cam, QStringLiteral("room"));
        QCOMPARE(rig.source->writes.contains(QStringLiteral("office.room=") + room->key), saved);
    }

    void corridorTapClearsTheSelection() {
        HudRig rig;
        rig.view->_v3.selRoom = rig.firstRoom(false);
        ORoom* corridor = rig.firstRoom(true);
        QVERIFY(corridor);
        // Kept to see the counter grow, without relying on how far a single tap moves it.
        const int ui = rig.view->_ui;
        rig.tap(rig.viewPointOf(corridor->x * 16 + 8, corridor->y * 16 + 8));
        QVERIFY(!rig.view->_v3.selRoom);
        QVERIFY(rig.view->_ui > ui);
        QCOMPARE(rig.view->_v3.cam, QStringLiteral("floor"));
    }

    // Only the boolean true opens the chat; the text "true" does not.
    void personOpensChatOnlyWhenCityEnabled_data() {
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<bool>("chat");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("text true") << QJsonValue(QStringLiteral("true")) << false;
        QTest::newRow("missing") << QJsonValue() << false;
    }
    void personOpensChatOnlyWhenCityEnabled() {
        QFETCH(QJsonValue, enabled);
        QFETCH(bool, chat);
        HudRig rig;
        QJsonObject city;
        // The null row stands for a missing field, so the key is left out instead of being stored
        // as null.
        if (!enabled.isUndefined() && !enabled.isNull()) city.insert(QStringLiteral("enabled"), enabled);
        rig.view->_v3.worldDoc = QJsonObject{{QStringLiteral("city"), city}};
        const OActorP a = rig.actorAt(QStringLiteral("person"), 77, 400, 300);
        QJsonObject target;
        rig.view->onConversation = [&](QJsonObject, QString, QJsonObject t) { target = t; };
        rig.tap(rig.viewPointOf(400, 290));
        QVERIFY(rig.view->_v3.selActor == a);
        // The list must hold exactly this one id when the chat is enabled, and must differ from
        // that otherwise.
        QCOMPARE(rig.chats == std::vector<qint64>{77}, chat);
        // The card shows the selection either way.
        QVERIFY(rig.view->_v3Card().shown);
        // An agent opens the conversation with its thread.
        const OActorP agent = rig.actorAt(QStringLiteral("agent"), 5, 700, 300);
        rig.tap(rig.viewPointOf(700, 290));
        // The agent's conversation depends on the same setting: without it the callback is not
        // called and the target stays empty.
        QCOMPARE(target.value(QStringLiteral("thread")).toString(), chat ? QStringLiteral("agent:5") : QString());
    }

    // The camera never shows beyond the building: after a selection's tween to a character in a
    // corner, after a wheel zoom at the edge, and (centred) when the building is smaller than the view.
    void cameraStaysOnTheBuilding() {
        HudRig rig(QSizeF(1280, 800));
        rig.view->_atlas.push_back(QPixmap(1, 1));
        const double worldW = rig.view->_world->W * 16.0, worldH = rig.view->_world->H * 16.0;
        const auto viewOnWorld = [&] {
            // Half the view measured in world pixels; it grows as the zoom falls.
            const AiOfficeV2View& v = *rig.view;
            const double hw = v._size.width() / 2 / v._zoom, hh = v._size.height() / 2 / v._zoom;
            // Along each axis: inside the building, or centred on it when the view is larger.
            const auto axisOk = [](double centre, double half, double extent) {
                // A view larger than the building cannot stay inside it, so the only right place
                // is the middle. The small margin is for rounding.
                if (2 * half >= extent) return qAbs(centre - extent / 2) < 1e-6;
                return centre - half >= -1e-6 && centre + half <= extent + 1e-6;
            };
            return axisOk(v._camX, hw, worldW) && axisOk(v._camY, hh, worldH);
        };
        const OActorP corner = rig.actorAt(QStringLiteral("agent"), 4, 20, 40);
        // At this zoom half the view is 640 / 0.5 = 1280 world pixels wide, so centring on an
        // actor at x = 20 would show far beyond the left edge.
        rig.view->_zoom = 0.5;
        rig.view->_v3Select(corner, 1);
        QVERIFY(rig.view->_tweenT0 >= 0);
        // Sets the clock by hand and checks every step over 2 s, since a tween between two valid
        // places could still leave the building on its way.
        for (int i = 0; i <= 40; ++i) {
            rig.view->_clock.t = rig.view->_tweenT0 + i * 0.05;
            rig.view->_frame();
            QVERIFY2(viewOnWorld(), qPrintable(QStringLiteral("step %1").arg(i)));
        }
        // Zooming in with the wheel over the far corner.
        rig.view->_onWheel(QPointF(1270, 790), -240);
        QVERIFY(viewOnWorld());
        // Zoomed out beyond the building: it sits in the middle.
        for (int i = 0; i < 20; ++i) rig.view->_onWheel(QPointF(10, 10), 240);
        QCOMPARE(rig.view->_camX, worldW / 2);
        QCOMPARE(rig.view->_camY, worldH / 2);
    }

    void selectingFarOutZoomsIn() {
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        rig.view->_zoom = 0.3;
        rig.view->_v3Select(a, 1);
        QVERIFY(rig.view->_tweenT0 >= 0);
        // The camera aims 20 px above the feet, 300 - 20 = 280, and so at the body.
        QCOMPARE(rig.view->_toY, 280.0);
        // Already at the zoom used for rooms, a selection has no need to zoom, and the tween is
        // cleared.
        rig.view->_zoom = rig.view->_roomZ();
        rig.view->_v3Select(a, 2);
        QCOMPARE(rig.view->_tweenT0, -1.0);
    }

    void cardOfARoomWithABadge() {
        HudRig rig;
        ORoom room;
        // The part after "saas:" names the icon, which is looked up below the host's base address.
        // A key without that prefix, such as "cafe", has no badge.
        room.key = QStringLiteral("saas:telmo");
        rig.view->_v3.selRoom = &room;
        const OfficeCardModel c = rig.view->_v3Card();
        QCOMPARE(c.badge.value_or(QString()), QStringLiteral("https://biz.example/assets/vareno-app-badges/icons/telmo.png"));
        QCOMPARE(c.accent, QColor(0xFF, 0xD0, 0x8A));
        room.key = QStringLiteral("cafe");
        QVERIFY(!rig.view->_v3Card().badge);
        // The room is a local declared after the rig and is destroyed first, so the view must not
        // keep pointing at it.
        rig.view->_v3.selRoom = nullptr;
    }

    // Lines are put in at the front, so "4" is the newest and comes first. 23:59:30 UTC is 08:59
    // in Japan; the seconds are cut off, not rounded.
    void feedShowsThreeNewestInJapanTime() {
        HudRig rig;
        for (int i = 0; i < 5; ++i)
            rig.view->_feed.insert(rig.view->_feed.begin(),
                                   OfficeFeedLine{QDateTime(QDate(2024, 5, 1), QTime(23, 59, 30), Qt::UTC), QString::number(i), QStringLiteral("#57b8ff")});
        const auto rows = rig.view->_v3FeedBox();
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows.front().text, QStringLiteral("08:59  4"));
        QCOMPARE(rows.front().color, QColor(0x57, 0xb8, 0xff));
    }

    void saleFlash() {
        HudRig rig;
        ORoom* room = rig.firstRoom(false);
        // Inside the room by 24 px and 40 px, while the other actor stands near the corner of the
        // world: only the first may celebrate.
        const OActorP inside = rig.actorAt(QStringLiteral("task"), 9, room->x * 16 + 24, room->y * 16 + 40);
        const OActorP outside = rig.actorAt(QStringLiteral("task"), 10, 4, 4);
        rig.view->_copy.insert(QStringLiteral("ov3_feed_sale"), QStringLiteral("{p}: {a}"));
        rig.view->_v3Flash(*room, QStringLiteral("Telmo"), 1500.5);
        QCOMPARE(int(rig.view->_sim->particles.size()), 90);
        QCOMPARE(inside->bubble.value_or(QString()), QStringLiteral("🎉"));
        QVERIFY(!outside->bubble);
        // The amount is rounded to whole yen, 1500.5 to 1,501, and its thousands are grouped.
        QCOMPARE(rig.view->_feed.front().text, QStringLiteral("Telmo: 1,501 ¥"));
        QCOMPARE(rig.view->_feed.front().color, QStringLiteral("#ffd166"));
        // Without an amount its placeholder becomes empty instead of staying in the text.
        rig.view->_v3Flash(*room, QStringLiteral("Telmo"), std::nullopt);
        QCOMPARE(rig.view->_feed.front().text, QStringLiteral("Telmo: "));
        // Together with the two sales this makes eight lines, of which the newest five remain.
        for (int i = 0; i < 6; ++i) rig.view->_v3Feed(QString::number(i), QStringLiteral("#ffffff"));
        QCOMPARE(rig.view->_feed.size(), size_t(5));
        QCOMPARE(rig.view->_feed.front().text, QStringLiteral("5"));
    }

    void fireworksAtMostEvery20Seconds() {
        HudRig rig(QSizeF(1920, 1080), hudTwoUppers());
        ORoom* game = nullptr;
        for (ORoom& r : rig.view->_world->rooms)
            if (r.game) game = &r;
        QVERIFY(game);
        const QJsonObject answer{{QStringLiteral("games"),
                                  QJsonObject{{QStringLiteral("games"),
                                               QJsonArray{QJsonObject{{QStringLiteral("key"), game->key}, {QStringLiteral("fireworks"), true}}}}}}};
        rig.view->_v3r4Apply(answer);
        QCOMPARE(int(rig.view->_sim->particles.size()), 108);
        // Emptied so that the next count shows only what the next call adds.
        rig.view->_sim->particles.clear();
        // 19 s after the first show the same answer is ignored; at 20.5 s it starts one again with
        // the full 108 particles.
        rig.view->_clock.t = 19;
        rig.view->_v3r4Apply(answer);
        QCOMPARE(int(rig.view->_sim->particles.size()), 0);
        rig.view->_clock.t = 20.5;
        rig.view->_v3r4Apply(answer);
        QCOMPARE(int(rig.view->_sim->particles.size()), 108);
    }

    void pushSettingsEditAndSave() {
        auto source = std::make_shared<HudPrefSource>();
        source->push = hudPushDoc();
        OfficePushState state(source, QStringLiteral("en"), {});
        // Runs the event loop until the coroutine has finished, so its result can be checked on
        // the next line.
        QCoro::waitFor(state.load());
        QVERIFY(!state.blocked());
        QVERIFY(!state.enabled());
        QCOMPARE(state.hour(QStringLiteral("from")), 22);
        QCOMPARE(OfficePushState::hourLabel(state.hour(QStringLiteral("from"))), QStringLiteral("22:00"));
        // Out of range shows clamped, stays stored until picked.
        QCOMPARE(state.hour(QStringLiteral("to")), 23);
        QVERIFY(state.defaultOn(QStringLiteral("sale")));
        QVERIFY(!state.defaultOn(QStringLiteral("build")));
        // No stored choice and no default, so the type counts as off.
        QVERIFY(!state.typeOn(QStringLiteral("build")));
        state.setType(QStringLiteral("build"), true);
        QCoro::waitFor(state.save());
        QCOMPARE(source->posted.size(), 1);
        const QJsonObject sent = source->posted.front();
        // The whole preferences object goes out, with the one edit in it. "device" has to survive,
        // or a save would wipe what this page does not know.
        QCOMPARE(sent.value(QStringLiteral("enabled")), QJsonValue(false));
        QCOMPARE(sent.value(QStringLiteral("device")).toString(), QStringLiteral("kept"));
        QCOMPARE(sent.value(QStringLiteral("types")).toObject().value(QStringLiteral("build")), QJsonValue(true));
        QCOMPARE(sent.value(QStringLiteral("quiet")).toObject().value(QStringLiteral("to")).toInt(), 31);
        QCOMPARE(state.msg, QStringLiteral("ov3_push_saved"));
        // A failed save keeps the edits and says so; saving again sends the same object.
        source->failPost = true;
        // Edited with the server failing: the new hour must stay in the state and must also be in
        // the body that was tried.
        state.setHour(QStringLiteral("to"), 7);
        QCoro::waitFor(state.save());
        QCOMPARE(state.msg, QStringLiteral("ov3_push_err"));
        QCOMPARE(state.hour(QStringLiteral("to")), 7);
        QCOMPARE(source->posted.back().value(QStringLiteral("quiet")).toObject().value(QStringLiteral("to")).toInt(), 7);
        // Checked after a failure because a flag that is cleared only on success would lock the
        // page.
        QVERIFY(!state.busy);
    }

    void pushSettingsRowsDisabledWhenOff() {
        auto source = std::make_shared<HudPrefSource>();
        source->push = hudPushDoc();
        OfficePushBody body(source, QStringLiteral("en"), {}, {});
        // The widget loads by itself in the background, so the test waits up to 2 s for the data
        // and then lets the rows be updated.
        QVERIFY(waitUntil([&] { return body.state()->data.has_value(); }, 2000));
        QCoreApplication::processEvents();
        auto* type = body.findChild<QCheckBox*>(QStringLiteral("office-push-type-build"));
        auto* from = body.findChild<QComboBox*>(QStringLiteral("office-push-from"));
        auto* save = body.findChild<QPushButton*>(QStringLiteral("office-push-save"));
        QVERIFY(type && from && save);
        // With pushing off the rows are locked but keep showing their values. Save stays usable,
        // or switching off could not be stored.
        QVERIFY(!type->isEnabled());
        QVERIFY(!from->isEnabled());
        QCOMPARE(from->currentText(), QStringLiteral("22:00"));
        QVERIFY(save->isEnabled());
    }

    // The dialog starts at a width of 720; one pixel less gives the sheet.
    void pushSheetOrDialog_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("720 dialog") << 720.0 << true;
        QTest::newRow("719 sheet") << 719.0 << false;
    }
    void pushSheetOrDialog() {
        QFETCH(double, width);
        QFETCH(bool, dialog);
        HudRig rig(QSizeF(width, 600));
        rig.source->push = hudPushDoc();
        // Here the widget itself is shown and painted, so its real size and the one used for
        // calculation must agree.
        rig.view->resize(int(width), 600);
        rig.view->_size = QSizeF(width, 600);
        Overlay* layer = rig.view->_v3PushSheet();
        QVERIFY(layer);
        // Both types are checked, so a layer that is neither of the two fails as well.
        QCOMPARE(qobject_cast<DialogLayer*>(layer) != nullptr, dialog);
        QCOMPARE(qobject_cast<BottomSheet*>(layer) != nullptr, !dialog);
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
        QTest::qWait(300);
        const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-render"));
        QDir().mkpath(dir);
        rig.view->grab().save(dir + QStringLiteral("/office-push-%1.png").arg(int(width)));
        // Deleted by hand while the view is still alive, before the rig takes the view down.
        delete layer;
    }
};

QUILTA_TEST(OfficeHudTest)
#include "test_office_hud.moc"
