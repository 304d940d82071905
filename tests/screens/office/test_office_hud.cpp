// The bar, camera modes, framing and taps of the office view, driven without a server: a view
// with a built world and simulation and a data source that records preference writes.
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/view/office_view.h"
#include "office/view/office_push.h"
#include "support/wait_until.h"
#include "widgets/adaptive_sheet.h"
#include "office/world/office_world.h"
#include "office/office_sim_util.h"
#include "support/overlay_waits.h"
#include "support/test_registry.h"

#include <QtGui/QNativeGestureEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

using namespace quilta::office;
using namespace quilta::test::office;

namespace {

// An in-memory data source behind the view under test. Preference reads come from stored and
// preference writes land in both stored and writes. No method here suspends, so a write is already
// in the list when the call that caused it returns, and tests compare the list without running an
// event loop.
class HudPrefSource : public OfficeSource {
public:
    QMap<QString, QString> stored;
    // One "key=value" entry per write, in call order and with repeats kept, so a test sees both a
    // needless second save and a wrong order.
    QStringList writes;
    // The answer to get("push"). It stays an empty object until a test fills it.
    QJsonObject push;
    QList<QJsonObject> posted;
    bool failPost = false;
    QCoro::Task<QJsonObject> get(QString call, QString, QMap<QString, QString>) override {
        if (call == u"push") co_return push;
        co_return QJsonObject();
    }
    QCoro::Task<QJsonObject> post(QString call, QString, QJsonObject body) override {
        // Recorded before the failure check, so a test can read what a failed save tried to send.
        posted << body;
        if (failPost) throw std::runtime_error("HTTP 500");
        QJsonObject answer = push;
        // Echoes the posted body as the new prefs over the rest of the push document, so types and
        // defaults come back unchanged.
        answer.insert(QStringLiteral("prefs"), body);
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> prefGet(QString key) override {
        if (!stored.contains(key)) co_return std::nullopt;
        co_return stored.value(key);
    }
    QCoro::Task<void> prefSet(QString key, QString value) override {
        writes << key + u'=' + value;
        stored.insert(key, value);
        co_return;
    }
};

// A view with a world and simulation but no event loop of its own. Time stands still unless a test
// moves it: micros is the clock for taps, while frames and tweens go by the view's frameClock().
// The callbacks hold the address of this rig, so it must stay where it was built.
struct HudRig {
    std::shared_ptr<HudPrefSource> source = std::make_shared<HudPrefSource>();
    std::unique_ptr<OfficeView> view;
    // Read by the view through a callback on each request, so adding to it moves the view's clock
    // at once.
    qint64 micros = 1'000'000;
    // The ids passed to openChat, in call order.
    std::vector<qint64> chats;

    explicit HudRig(QSizeF size = QSizeF(1920, 1080), QJsonObject layout = demoLayout()) {
        OfficeView::Options o;
        o.autoBoot = false;
        o.micros = [this] { return micros; };
        // A fixed UTC time; the office shows Japan time, nine hours ahead, so 00:05 here reads
        // 09:05 on the bar and in the feed.
        o.now = [] { return QDateTime(QDate(2024, 5, 1), QTime(0, 5), Qt::UTC); };
        PavoHost host;
        host.baseUrl = QStringLiteral("https://biz.example");
        host.openChat = [this](qint64 id) { chats.push_back(id); };
        view = std::make_unique<OfficeView>(source, QStringLiteral("en"), host, true, o);
        // The size first: with a world in, a new size frames the floor again.
        view->scene().resize(size);
        std::unique_ptr<OWorld> world = built(layout);
        // The simulation is built on the world object itself, so it has to be made before the
        // pointer is moved into the scene.
        auto sim = std::make_unique<OSim>(*world);
        view->scene().adopt(std::move(world), std::move(sim), nullptr);
    }
    OfficeScene& scene() const { return view->scene(); }
    // Reads all texts, changes one and sets them again, so texts from earlier calls stay in place.
    void text(const QString& key, const QString& value) const {
        QJsonObject texts = scene().texts();
        texts.insert(key, value);
        scene().setLayoutTexts(texts);
    }
    // Adds a visible character straight to the simulation's list. x and y are world pixels at the
    // feet, so a tap meant for the body goes some pixels above y. The scene needs a simulation at
    // this point.
    OActorP actorAt(const QString& kind, qint64 id, double x, double y) {
        auto a = std::make_shared<OActor>(kind, id, QJsonObject());
        a->name = QStringLiteral("Someone");
        a->x = x;
        a->y = y;
        a->visible = true;
        scene().sim()->actors.push_back(a);
        return a;
    }
    // Puts a world point under the view point (100, 100) at zoom 1.
    QPointF viewPointOf(double wx, double wy) {
        // lookAt takes the centre of the view. For world (400, 300) in a 1920x1080 view the centre
        // is (1260, 740); the left and top edges are then at 300 and 200, and view point (100,
        // 100) falls on (400, 300).
        scene().lookAt(wx - 100 + scene().size().width() / 2, wy - 100 + scene().size().height() / 2, 1);
        return QPointF(100, 100);
    }
    // A press of 100 ms. With moveBy the pointer goes aside and comes back, since the release is
    // at the starting point: only the distance moved in between can turn it into a drag.
    void tap(QPointF p, double moveBy = 0) {
        scene().press(p);
        if (moveBy > 0) scene().drag(p + QPointF(moveBy, 0));
        micros += 100'000;
        scene().release(p);
    }
    // Returns the first ground-level room or corridor over two tiles in both directions, or null
    // if there is none. The size lets tests place points in its second and third tiles. The
    // pointer goes into the world's own room list, so it is good only while the scene keeps that
    // world.
    ORoom* firstRoom(bool wantCorridor) {
        for (ORoom& r : scene().world()->rooms)
            if (r.corridor == wantCorridor && !r.yard && r.w > 2 && r.h > 2 && r.upper == 0) return &r;
        return nullptr;
    }
};

// Push settings with awkward values on purpose: the master switch is off, "build" is offered but
// has neither a setting nor a default, the "to" hour 31 is out of range, and "device" is an extra
// key that a save must carry along.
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

QJsonObject hudTwoUppers() {
    QJsonObject l = demoLayout();
    // insert replaces an existing "upper" value, so the world gets exactly these two entries
    // whatever the demo layout had.
    l.insert(QStringLiteral("upper"), QJsonArray{upperFloor(3, 2, 3), upperFloor(4, 2, 3)});
    return l;
}

// Collects the log lines of one category while it lives (and passes every message on).
struct HudLogLines {
    // Static because a Qt message handler is a plain function pointer, so the lambda can't capture
    // an object. Only one collector may live at a time: a second would store this same handler as
    // the previous one, and it would then call itself without end.
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;
    HudLogLines() {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // The category can be null, so it is checked before it is compared.
            if (context.category && QLatin1String(context.category) == QLatin1String("quilta-office")) lines << text;
            if (previous) previous(type, context, text);
        });
    }
    ~HudLogLines() { qInstallMessageHandler(previous); }
};

}  // namespace

// Qt Test runs each private slot as a test, and calls it once per row where a slot of the same
// name ending in _data exists. Tests build their own rig or source, so none relies on what another
// left behind. As the class is declared in a .cpp with Q_OBJECT, the .moc include at the end is
// needed.
class OfficeHudTest : public QObject {
    Q_OBJECT
private slots:
    // A tap measure is taken once the next frame is painted, as one "[ov3-perf]" line; the card
    // of a tapped character is measured that way ("tap->card"), and at most 60 samples are kept.
    void tapLatencyIsMeasuredAfterTheNextFrame() {
        HudLogLines log;
        HudRig rig(QSizeF(800, 600));
        rig.view->resize(800, 600);
        // The argument is the time of the tap. 12,340 microseconds before the rig's clock gives
        // 12.34 ms: the sample keeps that value, and the log line rounds it to 12.3.
        rig.view->measureTapToDialog(rig.micros - 12'340);
        QVERIFY(rig.view->modalMs().empty());
        QVERIFY(log.lines.filter(QStringLiteral("[ov3-perf]")).isEmpty());  // nothing until the frame is painted
        rig.view->grab();
        QCOMPARE(rig.view->modalMs().size(), size_t(1));
        QCOMPARE(rig.view->modalMs().back(), 12.34);
        QVERIFY2(log.lines.contains(QStringLiteral("[ov3-perf] tap->modal 12.3 ms")), qPrintable(log.lines.join(u'\n')));
        // Taken once: another frame adds nothing.
        rig.view->grab();
        QCOMPARE(log.lines.filter(QStringLiteral("[ov3-perf]")).size(), 1);
        // At most 60 samples are kept.
        for (int i = 0; i < 70; ++i) rig.view->measureTapToDialog(rig.micros - 1'000);
        rig.view->grab();
        QCOMPARE(rig.view->modalMs().size(), size_t(60));

        // Tapping a character: its card shows on the next frame and the time is logged.
        rig.scene().setLayoutTexts(QJsonObject{{QStringLiteral("ov3_title"), QStringLiteral("Office")}});
        rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        // Ten pixels above the feet at y 300, so the tap lands on the body.
        rig.tap(rig.viewPointOf(400, 290));
        QVERIFY(rig.scene().selectedActor());
        rig.view->grab();
        rig.view->grab();
        // Two frames were painted, yet the tap counts once.
        QCOMPARE(rig.view->cardMs().size(), size_t(1));
        QVERIFY2(!log.lines.filter(QStringLiteral("[ov3-perf] tap->card ")).isEmpty(), qPrintable(log.lines.join(u'\n')));
    }

    void floorButtonsWithUpperFloors() {
        HudRig rig(QSizeF(1920, 1080), hudTwoUppers());
        QStringList labels;
        for (const OfficeHudButton& b : rig.scene().hud().floors) labels << b.label;
        // The two added floors come as 3F and 4F after the two lower ones; the last three buttons
        // are special views.
        QCOMPARE(labels, (QStringList{"1F", "2F", "3F", "4F", QStringLiteral("工"), "P", QStringLiteral("▣")}));
        // "3" frames the upper floor's columns.
        const OUpper& u = rig.scene().world()->uppers.front();
        // In tiles, given as two corners: from one column left of the upper floor to its right
        // edge, rows 1 to 50.
        QCOMPARE(OfficeScene::floorBox(QStringLiteral("3"), *rig.scene().world()), QRectF(QPointF(u.x - 1, 1), QPointF(u.x + u.w, 50)));
    }

    void floorKeyThreeWithoutUpperFloorsIsTheWholeWorld() {
        HudRig rig;
        QVERIFY(rig.scene().world()->uppers.empty() || rig.scene().world()->uppers.size() == 1);
        QJsonObject l = demoLayout();
        l.remove(QStringLiteral("upper"));
        HudRig bare(QSizeF(1920, 1080), l);
        // Skips instead of failing: if a world still gets upper floors without the key, button 3
        // has a floor to frame and this case can't arise.
        if (!bare.scene().world()->uppers.empty()) QSKIP("the demo layout always has upper floors");
        // Here the four numbers are x, y, width and height: the full width of the world and 72
        // rows.
        QCOMPARE(OfficeScene::floorBox(QStringLiteral("3"), *bare.scene().world()), QRectF(0, 0, bare.scene().world()->W, 72));
    }

    // The pixel on each side of the limit: 899 shows icons without text, 900 is the first width
    // with labels.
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
        const auto cams = rig.scene().hud().cams;
        QCOMPARE(cams.size(), size_t(3));
        for (const OfficeHudButton& b : cams) QCOMPARE(!b.label.isEmpty(), labels);
        // The rig loads no texts, so the label is the text key itself.
        if (labels) QCOMPARE(cams[0].label, QStringLiteral("ov3_cam_free"));
    }

    void freeRectangle() {
        HudRig rig;
        // For 1920x1080 this leaves 8 px at both sides, 64 px at the top and 48 px at the bottom.
        QCOMPARE(rig.scene().freeArea(), QRectF(QPointF(8, 64), QPointF(1912, 1032)));
        rig.scene().selectRoom(rig.firstRoom(false), 1);
        // With a room selected the top moves down from 64 to 150.
        QCOMPARE(rig.scene().freeArea().top(), 150.0);
    }

    void clockAndIndicator() {
        HudRig rig;
        const OfficeHudModel m = rig.scene().hud();
        // 00:05 UTC on the rig's fixed clock plus nine hours.
        QCOMPARE(m.clock, QStringLiteral("09:05"));
        QCOMPARE(m.indicator, QStringLiteral("1▼"));
        QCOMPARE(m.dot, QColor(0xF5, 0x9E, 0x0B));
    }

    // Restoring saved choices must not save them again, so the write list stays empty. In free
    // mode no floor button is lit, even though the floor reads "all".
    void bootFreeFramesTheBuildingAndWritesNothing() {
        HudRig rig;
        rig.scene().restoreChoices(QStringLiteral("free"), std::nullopt, std::nullopt);
        rig.scene().restoreCamera();
        QCOMPARE(rig.scene().camMode(), QStringLiteral("free"));
        QCOMPARE(rig.scene().floor(), QStringLiteral("all"));
        QCOMPARE(rig.scene().hud().indicator, QStringLiteral("▣▼"));
        for (const OfficeHudButton& b : rig.scene().hud().floors) QVERIFY(!b.active);
        QVERIFY(rig.source->writes.isEmpty());
        // Framed at once: no tween.
        QVERIFY(!rig.scene().tweening());
    }

    void bootRoomRestoresTheRoom() {
        HudRig rig;
        ORoom* room = rig.firstRoom(false);
        rig.scene().restoreChoices(QStringLiteral("room"), std::nullopt, room->key);
        rig.scene().restoreCamera();
        QCOMPARE(rig.scene().camMode(), QStringLiteral("room"));
        // The room is found again by its key, which is what gets stored, so keys are compared and
        // not pointers.
        QCOMPARE(rig.scene().selectedRoom()->key, room->key);
        QVERIFY(rig.source->writes.isEmpty());
    }

    void floorSavesOnlyWhenChanged() {
        HudRig rig;
        rig.scene().showFloor(QStringLiteral("2"), 0.5);
        // The floor is already 2, so this call adds no write.
        rig.scene().showFloor(QStringLiteral("2"), 0.5);
        QCOMPARE(rig.source->writes, QStringList{QStringLiteral("office.floor=2")});
        // The move lasts 0.5 s and no frame has run, so it is still under way.
        QVERIFY(rig.scene().tweening());
        // The floor does change here, from 2 to 1; the last argument, false, is what keeps it from
        // being saved.
        rig.scene().showFloor(QStringLiteral("1"), 0, false);
        QCOMPARE(rig.source->writes.size(), 1);
    }

    void floorZoomBounds() {
        HudRig rig;
        // One 16 px tile would need a zoom far above 6 to fill this view, so the result is the
        // default upper limit.
        rig.scene().frameTiles(QRectF(10, 10, 1, 1), 0, 0);
        QCOMPARE(rig.scene().zoom(), 6.0);
        // The last argument replaces that upper limit, here with 7.
        rig.scene().frameTiles(QRectF(10, 10, 1, 1), 0, 0, 7);
        QCOMPARE(rig.scene().zoom(), 7.0);
        // A box far larger than the building stops at the lower limit, a tenth below the zoom that
        // fits the building.
        rig.scene().frameTiles(QRectF(0, 0, 2000, 2000), 0, 0);
        QCOMPARE(rig.scene().zoom(), 0.9 * rig.scene().fitZoom());
    }

    // A touchpad pinch zooms about its point and frees the camera from floor mode and follow; the
    // point under the fingers stays put.
    void pinchZoomsAboutItsPoint() {
        HudRig rig;
        OfficeView& v = *rig.view;
        OfficeScene& scene = rig.scene();
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 600, 500);
        // Selected first, so that the pinch has a follow to end; the next line puts the zoom at 1
        // and leaves the follow on, as the checks below confirm.
        scene.select(a, 1);
        const QPointF at = rig.viewPointOf(400, 300);
        QCOMPARE(scene.camMode(), QStringLiteral("floor"));
        QVERIFY(scene.following());
        // sendEvent delivers the event before it returns, so the event can live on the stack.
        const auto send = [&v, at](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, at, value, QPointF());
            QCoreApplication::sendEvent(&v, &e);
        };
        send(Qt::BeginNativeGesture, 0);
        send(Qt::ZoomNativeGesture, 0.25);
        // Each value is a relative step on the zoom so far: 1 x 1.25 x 1.2 gives 1.5, where adding
        // the steps would give 1.45.
        send(Qt::ZoomNativeGesture, 0.2);
        send(Qt::EndNativeGesture, 0);
        QCOMPARE(scene.camMode(), QStringLiteral("free"));
        QVERIFY(!scene.following());
        QVERIFY(scene.boundZoom(1.5) == 1.5);  // the rig's view is wide enough for this zoom
        QVERIFY(std::abs(scene.zoom() - 1.5) < 1e-9);
        // The world point that was under the fingers is still there.
        const QPointF w = scene.toWorld(at);
        const double wx = w.x(), wy = w.y();
        QVERIFY(std::abs(wx - 400) < 1e-6 && std::abs(wy - 300) < 1e-6);
    }

    // While loading, the bar is already over the loading screen; its toggle records the choice.
    void barShowsDuringLoading() {
        HudRig rig;
        OfficeView& v = *rig.view;
        // Takes the world and simulation away again, which puts the view back in its loading
        // state.
        v.scene().adopt(nullptr, nullptr, nullptr);
        v.resize(int(v.scene().size().width()), int(v.scene().size().height()));
        // Nothing before the first answer brings the office's texts.
        QCOMPARE(QColor(v.grab().toImage().pixel(v.width() / 2, 0)), QColor(0x14, 0x11, 0x1F));
        v.scene().setAccessTexts(QJsonObject{{QStringLiteral("hud_working"), QStringLiteral("working")},
                                             {QStringLiteral("hud_onsite"), QStringLiteral("on site")},
                                             {QStringLiteral("ov3_cam_free"), QStringLiteral("Free")},
                                             {QStringLiteral("ov3_cam_floor"), QStringLiteral("Floor")},
                                             {QStringLiteral("ov3_cam_room"), QStringLiteral("Room")}});
        const QImage shot = v.grab().toImage();
        if (!qEnvironmentVariableIsEmpty("QUILTA_GALLERY_DIR")) shot.save(qEnvironmentVariable("QUILTA_GALLERY_DIR") + QStringLiteral("/office-loading-bar.png"));
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 0)), QColor(0xFF, 0xB3, 0x47));
        const OfficeChromeHit* freeCam = nullptr;
        for (const OfficeChromeHit& h : v.chromeHits())
            if (h.name == u"cam:free") freeCam = &h;
        QVERIFY(freeCam);
        QVERIFY(v.chromePress(freeCam->rect.center()));
        // There is no world to move a camera in, so the press can only record the choice; it is
        // saved at once.
        QCOMPARE(v.scene().camChoice(), QStringLiteral("free"));
        QCOMPARE(rig.source->writes, QStringList{QStringLiteral("office.cam=free")});
    }

    // Floor mode needs a single floor, so a stored "all" becomes 1. Both values are written, the
    // mode first.
    void setCamFloorFromAll() {
        HudRig rig;
        rig.scene().restoreChoices(std::nullopt, QStringLiteral("all"), std::nullopt);
        rig.scene().setCamMode(QStringLiteral("floor"));
        QCOMPARE(rig.source->writes, (QStringList{QStringLiteral("office.cam=floor"), QStringLiteral("office.floor=1")}));
    }

    // dx and dy are offsets from the character's feet. The rig taps at zoom 1, so world and view
    // pixels are the same, and "27 px above the feet" is a tap at world y 273.
    void taps_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("move");
        QTest::addColumn<bool>("hit");
        QTest::newRow("on the body") << 0.0 << -12.0 << 0.0 << true;
        QTest::newRow("27 px above the feet") << 0.0 << -27.0 << 0.0 << true;
        QTest::newRow("11 px beside the feet") << 11.0 << 0.0 << 0.0 << false;
        // These two rows pin the limit: a pointer may stray 12 px and still tap, at 13 px it
        // drags.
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
        QCOMPARE(rig.scene().selectedActor() == a, hit);
        if (hit) QVERIFY(rig.scene().following());
    }

    // The point is on the character throughout, so a missing selection is due to the gesture
    // alone. Each case ends with its releases, so the next starts with no pointer down.
    void twoPointersAndLongPressAreNoTap() {
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        const QPointF p = rig.viewPointOf(400, 290);
        OfficeScene& scene = rig.scene();
        scene.press(p);
        // A second pointer goes down before the first is up; neither of the two releases may then
        // count as a tap.
        scene.press(p);
        scene.release(p);
        scene.release(p);
        QVERIFY(!scene.selectedActor());
        scene.press(p);
        // 460 ms is held too long, while the rig's usual tap takes 100 ms.
        rig.micros += 460'000;
        scene.release(p);
        QVERIFY(!scene.selectedActor());
        scene.press(p);
        // After the cancel, the release that follows has no press to complete.
        scene.cancelPress();
        scene.release(p);
        QVERIFY(!scene.selectedActor());
    }

    // The first tap selects, and a tap on the character already selected opens its details. No
    // frame runs in between, so the camera stands still and the same view point is over the
    // character both times.
    void secondTapOpensDetails() {
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        int details = 0;
        // Adds 1 only if the callback gets this very character.
        rig.view->setOnDetails([&](std::shared_ptr<OActor> actor, ORoom*, qint64) { details += actor == a; });
        const QPointF p = rig.viewPointOf(400, 290);
        rig.tap(p);
        QCOMPARE(details, 0);
        rig.tap(p);
        QCOMPARE(details, 1);
        QVERIFY(rig.scene().selectedActor() == a);
    }

    // A tap on a room selects it and switches to room mode from each of the three modes, but its
    // key is saved only if room mode was already on.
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
        rig.scene().restoreChoices(mode, std::nullopt, std::nullopt);
        ORoom* room = rig.firstRoom(false);
        // Tiles are 16 px, so this is the middle of the room's first column and a point in its
        // second row: a room at tile (5, 3) is tapped at world (88, 68).
        rig.tap(rig.viewPointOf(room->x * 16 + 8, room->y * 16 + 20));
        QCOMPARE(rig.scene().selectedRoom(), room);
        QCOMPARE(rig.scene().camMode(), QStringLiteral("room"));
        QCOMPARE(rig.source->writes.contains(QStringLiteral("office.room=") + room->key), saved);
    }

    void corridorTapClearsTheSelection() {
        HudRig rig;
        rig.scene().selectRoom(rig.firstRoom(false), 1);
        ORoom* corridor = rig.firstRoom(true);
        QVERIFY(corridor);
        // Read after the selection above, so that only the corridor tap can account for the
        // increase.
        const int ui = rig.scene().uiTicks();
        rig.tap(rig.viewPointOf(corridor->x * 16 + 8, corridor->y * 16 + 8));
        QVERIFY(!rig.scene().selectedRoom());
        QVERIFY(rig.scene().uiTicks() > ui);
        QCOMPARE(rig.scene().camMode(), QStringLiteral("floor"));
    }

    // The flag must be a real JSON true: the text "true" does not count, and neither does a
    // missing key.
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
        // A default QJsonValue is null, not undefined, so both are checked to leave the key out
        // for the "missing" row.
        if (!enabled.isUndefined() && !enabled.isNull()) city.insert(QStringLiteral("enabled"), enabled);
        rig.scene().applyWorldDoc(QJsonObject{{QStringLiteral("city"), city}});
        const OActorP a = rig.actorAt(QStringLiteral("person"), 77, 400, 300);
        QJsonObject target;
        // Copies the last target; it stays an empty object if the callback never runs, and its
        // "thread" then reads as an empty string.
        rig.view->setOnConversation([&](QJsonObject, QString, QJsonObject t) { target = t; });
        rig.tap(rig.viewPointOf(400, 290));
        QVERIFY(rig.scene().selectedActor() == a);
        QCOMPARE(rig.chats == std::vector<qint64>{77}, chat);
        // The card shows the selection either way.
        QVERIFY(rig.scene().card().shown);
        // An agent opens the conversation with its thread.
        const OActorP agent = rig.actorAt(QStringLiteral("agent"), 5, 700, 300);
        // Aims the camera anew, so the same view point is now over the agent and well away from
        // the person.
        rig.tap(rig.viewPointOf(700, 290));
        QCOMPARE(target.value(QStringLiteral("thread")).toString(), chat ? QStringLiteral("agent:5") : QString());
    }

    // The camera never shows beyond the building: after a selection's tween to a character in a
    // corner, after a wheel zoom at the edge, and (centred) when the building is smaller than the view.
    void cameraStaysOnTheBuilding() {
        HudRig rig(QSizeF(1280, 800));
        OfficeScene& scene = rig.scene();
        // A picture in: frames run.
        scene.installBake(OBaked{}, std::vector<QImage>(4, QImage(1, 1, QImage::Format_ARGB32_Premultiplied)), {});
        // The building's size in world pixels, at 16 per tile.
        const double worldW = scene.world()->W * 16.0, worldH = scene.world()->H * 16.0;
        const auto viewOnWorld = [&] {
            const OfficeScene& v = scene;
            const double hw = v.size().width() / 2 / v.zoom(), hh = v.size().height() / 2 / v.zoom();
            // Along each axis: inside the building, or centred on it when the view is larger.
            const auto axisOk = [](double centre, double half, double extent) {
                // At zoom 0.5 a 1280 px view spans 2560 world pixels. A building narrower than
                // that can't fill it, so the only valid centre is its middle.
                if (2 * half >= extent) return qAbs(centre - extent / 2) < 1e-6;
                return centre - half >= -1e-6 && centre + half <= extent + 1e-6;
            };
            return axisOk(v.camX(), hw, worldW) && axisOk(v.camY(), hh, worldH);
        };
        // Centring on (20, 40) would show space beyond the left and top edges, so the camera has
        // to stop short of the character.
        const OActorP corner = rig.actorAt(QStringLiteral("agent"), 4, 20, 40);
        scene.lookAt(scene.camX(), scene.camY(), 0.5);
        const double t0 = rig.view->frameClock().t;
        scene.select(corner, 1);
        QVERIFY(scene.tweening());
        for (int i = 0; i <= 40; ++i) {
            // Set from t0 each time, so rounding errors don't add up. The 41 steps cover two
            // seconds, and each position on the way is checked, not just the last.
            rig.view->frameClock().t = t0 + i * 0.05;
            scene.advance(0);
            QVERIFY2(viewOnWorld(), qPrintable(QStringLiteral("step %1").arg(i)));
        }
        // Zooming in with the wheel over the far corner.
        scene.wheel(QPointF(1270, 790), -240);
        QVERIFY(viewOnWorld());
        // Zoomed out beyond the building: it sits in the middle.
        for (int i = 0; i < 20; ++i) scene.wheel(QPointF(10, 10), 240);
        QCOMPARE(scene.camX(), worldW / 2);
        QCOMPARE(scene.camY(), worldH / 2);
    }

    void selectingFarOutZoomsIn() {
        HudRig rig;
        const OActorP a = rig.actorAt(QStringLiteral("agent"), 4, 400, 300);
        OfficeScene& scene = rig.scene();
        scene.lookAt(scene.camX(), scene.camY(), 0.3);
        scene.select(a, 1);
        QVERIFY(scene.tweening());
        // The camera aims 20 px above the feet, which are at y 300.
        QCOMPARE(scene.tweenTo().y(), 280.0);
        // At room zoom the character is already large enough, so selecting it again starts no
        // camera move.
        scene.lookAt(scene.camX(), scene.camY(), scene.roomZoom());
        scene.select(a, 2);
        QVERIFY(!scene.tweening());
    }

    void cardOfARoomWithABadge() {
        HudRig rig;
        // A local room outside the world. The scene keeps the pointer and not a copy, which is why
        // the changed key below shows up in the next card.
        ORoom room;
        room.key = QStringLiteral("saas:telmo");
        rig.scene().selectRoom(&room, 1);
        const OfficeCardModel c = rig.scene().card();
        // The part of the key after "saas:" becomes the file name, under the host's base URL.
        QCOMPARE(c.badge.value_or(QString()), QStringLiteral("https://biz.example/assets/vareno-app-badges/icons/telmo.png"));
        QCOMPARE(c.accent, QColor(0xFF, 0xD0, 0x8A));
        room.key = QStringLiteral("cafe");
        QVERIFY(!rig.scene().card().badge);
        // The room is destroyed before the rig, so the selection must be cleared while the pointer
        // is still good.
        rig.scene().selectRoom(nullptr, 0);
    }

    void feedShowsThreeNewestInJapanTime() {
        HudRig rig;
        // The rig's office clock reads 2024-05-01 00:05 UTC.
        for (int i = 0; i < 5; ++i) rig.scene().addFeedLine(QString::number(i), QStringLiteral("#57b8ff"));
        const auto rows = rig.scene().feedRows();
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows.front().text, QStringLiteral("09:05  4"));
        QCOMPARE(rows.front().color, QColor(0x57, 0xb8, 0xff));
    }

    // A live event's feed line says what happened ("Ben: just now" said nothing); a server
    // without these texts still gets the plain line.
    void feedLineSaysWhatHappened_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("texts");
        QTest::addColumn<QString>("line");
        QTest::newRow("an answer in a chat") << "ai_reply" << true << "Ben answered a chat";
        QTest::newRow("a report") << "report" << true << "Ben finished a report";
        QTest::newRow("another action") << "invoice_sent" << true << "Ben: new activity";
        QTest::newRow("a server without these texts") << "report" << false << "Ben: just now";
    }
    void feedLineSaysWhatHappened() {
        QFETCH(QString, action);
        QFETCH(bool, texts);
        QFETCH(QString, line);
        HudRig rig;
        rig.text(QStringLiteral("feed_event"), QStringLiteral("{name}: {what}"));
        // The expected "Ben: just now" shows that the bracketed minutes are left out of the feed
        // line.
        rig.text(QStringLiteral("st_recent"), QStringLiteral("just now ({min} min)"));
        if (texts) {
            rig.text(QStringLiteral("feed_event_ai_reply"), QStringLiteral("{name} answered a chat"));
            rig.text(QStringLiteral("feed_event_report"), QStringLiteral("{name} finished a report"));
            rig.text(QStringLiteral("feed_event_other"), QStringLiteral("{name}: new activity"));
        }
        // A simulation wired to the scene's feed, as at start-up.
        rig.scene().install(built(demoLayout()), 1);
        const QJsonArray agents{QJsonObject{{"uid", 7}, {"name", "Ben"}, {"agent_key", "ben"}, {"base_department_id", 10}}};
        OSim& sim = *rig.scene().sim();
        // A first answer with the agent alone; the event comes with the second, so it is news to
        // the simulation.
        sim.applyData(QJsonObject{{"agents", agents}});
        const QJsonObject event{{"event_key", "e1"}, {"agent_uid", 7}, {"created_at", "2024-05-01 09:04:00"}, {"action", action}};
        sim.applyData(QJsonObject{{"agents", agents}, {"events", QJsonArray{event}}});
        QVERIFY(!rig.scene().feed().empty());
        QCOMPARE(rig.scene().feed().front().text, line);
    }

    void saleFlash() {
        HudRig rig;
        ORoom* room = rig.firstRoom(false);
        // One and a half tiles right and two and a half down from the room's corner, which is
        // inside because firstRoom asks for more than two tiles each way.
        const OActorP inside = rig.actorAt(QStringLiteral("task"), 9, room->x * 16 + 24, room->y * 16 + 40);
        const OActorP outside = rig.actorAt(QStringLiteral("task"), 10, 4, 4);
        rig.text(QStringLiteral("ov3_feed_sale"), QStringLiteral("{p}: {a}"));
        rig.scene().saleFlash(*room, QStringLiteral("Telmo"), 1500.5);
        QCOMPARE(int(rig.scene().sim()->particles.size()), 90);
        QCOMPARE(inside->bubble.value_or(QString()), QStringLiteral("🎉"));
        QVERIFY(!outside->bubble);
        // 1500.5 rounds up to a whole amount with a thousands separator.
        QCOMPARE(rig.scene().feed().front().text, QStringLiteral("Telmo: 1,501 ¥"));
        QCOMPARE(rig.scene().feed().front().color, QStringLiteral("#ffd166"));
        // A sale without an amount still gets a line, with nothing after the colon.
        rig.scene().saleFlash(*room, QStringLiteral("Telmo"), std::nullopt);
        QCOMPARE(rig.scene().feed().front().text, QStringLiteral("Telmo: "));
        for (int i = 0; i < 6; ++i) rig.scene().addFeedLine(QString::number(i), QStringLiteral("#ffffff"));
        // Two sale lines and six more make eight, of which the newest five are kept.
        QCOMPARE(rig.scene().feed().size(), size_t(5));
        QCOMPARE(rig.scene().feed().front().text, QStringLiteral("5"));
    }

    void fireworksAtMostEvery20Seconds() {
        HudRig rig(QSizeF(1920, 1080), hudTwoUppers());
        ORoom* game = nullptr;
        for (ORoom& r : rig.scene().world()->rooms)
            if (r.game) game = &r;
        QVERIFY(game);
        const QJsonObject answer{{QStringLiteral("games"),
                                  QJsonObject{{QStringLiteral("games"),
                                               QJsonArray{QJsonObject{{QStringLiteral("key"), game->key}, {QStringLiteral("fireworks"), true}}}}}}};
        OfficeScene& scene = rig.scene();
        scene.applyGames(answer);
        QCOMPARE(int(scene.sim()->particles.size()), 108);
        // Emptied so that the next count holds only new particles.
        scene.sim()->particles.clear();
        // 19 s is still inside the pause after the first show, and 20.5 s is past it.
        rig.view->frameClock().t = 19;
        scene.applyGames(answer);
        QCOMPARE(int(scene.sim()->particles.size()), 0);
        rig.view->frameClock().t = 20.5;
        scene.applyGames(answer);
        QCOMPARE(int(scene.sim()->particles.size()), 108);
    }

    void pushSettingsEditAndSave() {
        auto source = std::make_shared<HudPrefSource>();
        source->push = hudPushDoc();
        OfficePushState state(source, QStringLiteral("en"), {});
        QCoro::waitFor(state.load());
        QVERIFY(!state.blocked());
        QVERIFY(!state.enabled());
        QCOMPARE(state.hour(QStringLiteral("from")), 22);
        QCOMPARE(OfficePushState::hourLabel(state.hour(QStringLiteral("from"))), QStringLiteral("22:00"));
        // Out of range shows clamped, stays stored until picked.
        QCOMPARE(state.hour(QStringLiteral("to")), 23);
        QVERIFY(state.defaultOn(QStringLiteral("sale")));
        QVERIFY(!state.defaultOn(QStringLiteral("build")));
        // With no stored setting and no default, a type counts as off.
        QVERIFY(!state.typeOn(QStringLiteral("build")));
        state.setType(QStringLiteral("build"), true);
        QCoro::waitFor(state.save());
        QCOMPARE(source->posted.size(), 1);
        const QJsonObject sent = source->posted.front();
        QCOMPARE(sent.value(QStringLiteral("enabled")), QJsonValue(false));
        // A key the settings page doesn't know has to survive the round trip, so the save sends
        // the whole prefs object and not just the edited parts.
        QCOMPARE(sent.value(QStringLiteral("device")).toString(), QStringLiteral("kept"));
        QCOMPARE(sent.value(QStringLiteral("types")).toObject().value(QStringLiteral("build")), QJsonValue(true));
        QCOMPARE(sent.value(QStringLiteral("quiet")).toObject().value(QStringLiteral("to")).toInt(), 31);
        QCOMPARE(state.msg, QStringLiteral("ov3_push_saved"));
        // A failed save keeps the edits and says so; saving again sends the same object.
        source->failPost = true;
        state.setHour(QStringLiteral("to"), 7);
        QCoro::waitFor(state.save());
        QCOMPARE(state.msg, QStringLiteral("ov3_push_err"));
        QCOMPARE(state.hour(QStringLiteral("to")), 7);
        QCOMPARE(source->posted.back().value(QStringLiteral("quiet")).toObject().value(QStringLiteral("to")).toInt(), 7);
        // The busy mark must be cleared after a failure too, or the user could not try again.
        QVERIFY(!state.busy);
    }

    void pushSettingsRowsDisabledWhenOff() {
        auto source = std::make_shared<HudPrefSource>();
        source->push = hudPushDoc();
        OfficePushBody body(source, QStringLiteral("en"), {}, {});
        // The body loads its data by itself, so the test waits for it before looking up any rows.
        QVERIFY(waitUntil([&] { return body.state()->data.has_value(); }, 2000));
        QCoreApplication::processEvents();
        auto* type = body.findChild<QCheckBox*>(QStringLiteral("office-push-type-build"));
        auto* from = body.findChild<QComboBox*>(QStringLiteral("office-push-from"));
        auto* save = body.findChild<QPushButton*>(QStringLiteral("office-push-save"));
        QVERIFY(type && from && save);
        QVERIFY(!type->isEnabled());
        QVERIFY(!from->isEnabled());
        QCOMPARE(from->currentText(), QStringLiteral("22:00"));
        // Saving stays possible while push is off; otherwise switching it off could never be
        // stored.
        QVERIFY(save->isEnabled());
    }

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
        rig.view->resize(int(width), 600);
        // The scene gets the same width as the widget explicitly, so the choice between sheet and
        // dialog doesn't wait for a resize event.
        rig.scene().resize(QSizeF(width, 600));
        Overlay* layer = rig.view->openPushSettings();
        QVERIFY(layer);
        // Both casts are checked, so the layer must be exactly the expected kind and not the
        // other.
        QCOMPARE(qobject_cast<DialogLayer*>(layer) != nullptr, dialog);
        QCOMPARE(qobject_cast<BottomSheet*>(layer) != nullptr, !dialog);
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
        // A picture taken during the fade would show a half-transparent layer.
        QVERIFY(waitFadedIn(rig.view.get()));
        const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-render"));
        // Saving an image doesn't create missing folders.
        QDir().mkpath(dir);
        rig.view->grab().save(dir + QStringLiteral("/office-push-%1.png").arg(int(width)));
        delete layer;
    }
};

QUILTA_TEST(OfficeHudTest)
#include "test_office_hud.moc"
