// The frame clock, day and night by Japan time, the UI scale, the loading screen's state and the
// office scene without a widget.
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/view/ai_frame_clock.h"
#include "office/view/office_view.h"
#include "office/view/office_env.h"
#include "office/world/office_world.h"
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

using namespace quilta::office;

namespace {

// A clock on a hand-moved stopwatch with a vsync source the test fires.
struct ClockRig {
    // Microseconds, so fire(8000) is 8 ms. Declared before the clock, whose lambda reads it, so
    // that it has its value by the time the clock is built.
    qint64 us = 0;
    std::function<void()> vsync;
    bool running = false;
    // The lambda holds this rig's address, so a rig must stay where it was made and not be copied
    // or moved.
    AiFrameClock clock{[this] { return us; }};
    int ticks = 0;

    // Keeps no state of its own: the callback and the running flag live in the rig, where a test
    // can still see them after the clock has taken ownership of the source. Both are declared
    // before the clock and so outlive it and its source.
    struct Source : VsyncSource {
        ClockRig* rig;
        explicit Source(ClockRig* r) : rig(r) {}
        void setCallback(std::function<void()> cb) override { rig->vsync = std::move(cb); }
        void start() override { rig->running = true; }
        void stop() override { rig->running = false; }
        bool running() const override { return rig->running; }
    };
    ClockRig() {
        // Added before vsync starts, so that no tick can go uncounted.
        clock.addListener([this] { ++ticks; });
        clock.startVsync(std::make_unique<Source>(this));
    }
    // Time moves on even while the source is stopped; only the callback is held back then.
    void fire(qint64 afterUs) {
        us += afterUs;
        if (running && vsync) vsync();
    }
};

OfficeEnv envAt(int h, int m, const std::optional<QJsonObject>& world = std::nullopt) {
    return officeEnvAt(OfficeClockTime{h, m, 0}, world);
}

}  // namespace

class OfficeFrameTest : public QObject {
    Q_OBJECT
private slots:
    // Twenty signals 8 ms apart make 160 ms. Ten ticks mean that every second signal is taken,
    // each with a dt of 0.016, and t ends at 10 x 0.016 = 0.16.
    void vsyncAt120HzTicksEvery16ms() {
        ClockRig rig;
        for (int i = 0; i < 20; ++i) rig.fire(8000);
        QCOMPARE(rig.ticks, 10);
        QCOMPARE(rig.clock.dt, 0.016);
        QVERIFY(qAbs(rig.clock.t - 0.16) < 1e-9);
    }

    void stallIsCappedAtATenth() {
        ClockRig rig;
        rig.fire(16000);
        const double t = rig.clock.t;
        // Two seconds pass in one step, but dt and t both advance by just 0.1; the other 1.9 s are
        // dropped, not caught up in later frames.
        rig.fire(2'000'000);
        QCOMPARE(rig.clock.dt, 0.1);
        QVERIFY(qAbs(rig.clock.t - t - 0.1) < 1e-9);
    }

    void pausedClockDoesNotJump() {
        ClockRig rig;
        rig.fire(16000);
        rig.clock.pause(true);
        QVERIFY(!rig.running);
        // Moves the stopwatch directly by 60 s, as time passes with no vsync. The dt of 0.016
        // afterwards shows the pause was left out altogether: the stall cap alone would have given
        // 0.1.
        rig.us += 60'000'000;
        rig.clock.pause(false);
        QVERIFY(rig.running);
        rig.fire(16000);
        QCOMPARE(rig.clock.dt, 0.016);
    }

    // A step down needs two bad windows in a row, and the count starts again after each step. 40
    // fps counts as bad and 50 as good.
    void qualityOnlyFalls() {
        ClockRig rig;
        // Windows of 5 s at 40 fps: two bad windows per step down.
        const auto window = [&](int fps) {
            // At 40 fps this is 200 frames of 25,000 µs, exactly 5 s. Choose rates that divide
            // 1,000,000: 60 would give 300 x 16,666 µs, just short of a full window.
            const int n = fps * 5;
            for (int i = 0; i < n; ++i) {
                // The same timings for every frame, so the frame rate is all that differs between
                // windows.
                rig.clock.addTiming(2, 3);
                rig.fire(1'000'000 / fps);
            }
        };
        window(40);
        QCOMPARE(rig.clock.quality, AiQuality::high);
        window(40);
        QCOMPARE(rig.clock.quality, AiQuality::mid);
        window(40);
        window(50);
        window(40);
        QCOMPARE(rig.clock.quality, AiQuality::mid);  // bad, good, bad does not lower
        window(40);
        QCOMPARE(rig.clock.quality, AiQuality::low);
        // Three good windows in a row do not raise the quality again.
        window(50);
        window(50);
        window(50);
        QCOMPARE(rig.clock.quality, AiQuality::low);
        QVERIFY(rig.clock.fps > 49);
    }

    // The hash is optional and case does not matter, but six hex digits are required. "#abc" is
    // not widened to "#aabbcc"; it gets the same fallback colour as text that is not hex.
    void aiHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        QTest::newRow("hash") << "#1E90FF" << 0xFF1E90FFu;
        QTest::newRow("no hash lower") << "1e90ff" << 0xFF1E90FFu;
        QTest::newRow("three digits") << "#abc" << 0xFF94A3B8u;
        QTest::newRow("not hex") << "#12345g" << 0xFF94A3B8u;
    }
    void aiHex() {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        // Qualified because the slot of the same name hides the free function inside this class.
        QCOMPARE(quilta::office::aiHex(text).rgba(), argb);
    }

    void environment_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<double>("rain");
        QTest::addColumn<double>("darkness");
        QTest::addColumn<double>("daylight");
        QTest::addColumn<double>("glow");
        QTest::newRow("noon") << 12 << 0 << 0.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("06:00") << 6 << 0 << 0.0 << 0.402 << 0.352 << 0.417;
        QTest::newRow("17:00") << 17 << 0 << 0.0 << 0.233 << 0.624 << 0.9;
        QTest::newRow("23:00 rain") << 23 << 0 << 0.8 << 0.66 << 0.0 << 0.0;
        QTest::newRow("23:00 dry") << 23 << 0 << 0.0 << 0.62 << 0.0 << 0.0;
    }
    void environment() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(double, rain);
        QFETCH(double, darkness);
        QFETCH(double, daylight);
        QFETCH(double, glow);
        std::optional<QJsonObject> world;
        // A row with rain 0 passes no world at all, so the dry row covers missing weather. The
        // 0.04 between the two 23:00 rows is the effect of rain 0.8 and cloud 0.2 together.
        if (rain > 0) world = QJsonObject{{"weather", QJsonObject{{"scene", QJsonObject{{"rain", rain}, {"cloud", 0.2}}}}}};
        const OfficeEnv e = envAt(hour, minute, world);
        // The table's values are rounded to three decimals, hence the tolerance.
        QVERIFY2(qAbs(e.darkness - darkness) < 0.001, qPrintable(QString::number(e.darkness)));
        QVERIFY2(qAbs(e.daylight - daylight) < 0.001, qPrintable(QString::number(e.daylight)));
        QVERIFY2(qAbs(e.glow - glow) < 0.001, qPrintable(QString::number(e.glow)));
    }

    // Covers text where numbers belong and a number where an object belongs. Noon is the hour
    // whose darkness is exactly 0 without weather, so the result can be compared exactly.
    void weatherOfTheWrongKindIsClear() {
        const QJsonObject odd{{"weather", QJsonObject{{"scene", QJsonObject{{"rain", "heavy"}, {"cloud", "many"}}}}}};
        QCOMPARE(envAt(12, 0, odd).darkness, 0.0);
        QCOMPARE(envAt(12, 0, QJsonObject{{"weather", 3}}).darkness, 0.0);
    }

    void officeClockIsJapanInAnyZone_data() {
        QTest::addColumn<int>("offsetHours");
        QTest::newRow("utc") << 0;
        QTest::newRow("sao paulo") << -3;
        QTest::newRow("tokyo") << 9;
        QTest::newRow("kiritimati") << 14;
    }
    void officeClockIsJapanInAnyZone() {
        QFETCH(int, offsetHours);
        // 21:30:15 UTC is 06:30:15 the next day in Japan, nine hours ahead, so the conversion also
        // crosses midnight. The rows change only the offset the same instant is written in.
        const QDateTime utc(QDate(2024, 5, 1), QTime(21, 30, 15), QTimeZone::utc());
        const QDateTime local = utc.toOffsetFromUtc(offsetHours * 3600);
        const OfficeClockTime c = officeClockAt(local);
        QCOMPARE(c.hour, 6);
        QCOMPARE(c.minute, 30);
        QCOMPARE(c.second, 15);
    }

    // The rows fit min(width, 1.6 x height) / 1100, held between 0.72 and 1.25. For 1280x720 the
    // height decides: 1.6 x 720 = 1152. For 1920x1080, 1728 / 1100 is about 1.57 and is cut to
    // 1.25; for 600x300, 480 / 1100 is about 0.44 and is raised to 0.72.
    void uiScale_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::newRow("1920x1080") << QSizeF(1920, 1080) << 1.25;
        QTest::newRow("1280x720") << QSizeF(1280, 720) << 1152.0 / 1100;
        QTest::newRow("1100x700") << QSizeF(1100, 700) << 1.0;
        QTest::newRow("800x600") << QSizeF(800, 600) << 800.0 / 1100;
        QTest::newRow("600x300") << QSizeF(600, 300) << 0.72;
    }
    void uiScale() {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QVERIFY(qAbs(OfficeScene::uiScale(size) - scale) < 1e-9);
    }

    // Each known step counts once for 0.2; unknown and repeated ones add nothing. Any error fills
    // the bar to 1.0, whatever steps were done.
    void loadingScreen_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("retry");
        QTest::newRow("none") << QStringList{} << QString() << 0.0 << false;
        QTest::newRow("two") << QStringList{"access", "world"} << QString() << 0.4 << false;
        QTest::newRow("unknown and repeated") << QStringList{"access", "other", "access"} << QString() << 0.2 << false;
        QTest::newRow("offline") << QStringList{"access"} << "Offline" << 1.0 << true;
        QTest::newRow("forbidden") << QStringList{} << "No entry" << 1.0 << false;
    }
    void loadingScreen() {
        QFETCH(QStringList, steps);
        QFETCH(QString, error);
        QFETCH(double, progress);
        QFETCH(bool, retry);
        // The blank phrase between the bars is skipped, which leaves "One" and "Two". The number
        // given to phrase() is not a plain index: modulo two phrases, 4 would give "One", but
        // "Two" is expected.
        const QJsonObject texts{{"ov3_app_forbidden", "No entry"}, {"ov3_phrases", "One| |Two"}};
        OfficeLoadState load;
        for (const QString& s : steps) load.step(s);
        load.error = error;
        QCOMPARE(load.progress(), progress);
        // Retry is offered for an error other than the forbidden text passed in, and not when
        // there is no error.
        QCOMPARE(load.retryOffered(QStringLiteral("No entry")), retry);
        QCOMPARE(load.title(texts), error.isEmpty() ? QStringLiteral("Office") : error);
        QCOMPARE(OfficeLoadState::phrase(texts, 2), QStringLiteral("One"));
        QCOMPARE(OfficeLoadState::phrase(texts, 4), QStringLiteral("Two"));
        QCOMPARE(OfficeLoadState::phrase(texts, 7), QStringLiteral("One"));
    }

    // The scene runs without a widget: a built office, a tap that selects a character, frames that
    // bring the camera to it, the card of the selection, and the card's close button.
    void sceneWithoutAWidget() {
        AiFrameClock frames;
        // Declared before the scene because its hooks hold references to these counters.
        int ticks = 0, repaints = 0;
        OfficeScene::Hooks hooks;
        hooks.changed = [&ticks] { ++ticks; };
        hooks.repaint = [&repaints] { ++repaints; };
        // 03:00 UTC is noon in Japan, so the scene has the same daylight whenever the test runs.
        hooks.now = [] { return QDateTime(QDate(2024, 5, 1), QTime(3, 0), QTimeZone::utc()); };
        OfficeScene scene(QStringLiteral("en"), PavoHost{}, nullptr, frames, hooks);
        // The view's centre is now (640, 400), which the camera sums below rely on.
        scene.resize(QSizeF(1280, 800));
        scene.install(quilta::test::office::built(quilta::test::office::demoLayout()), 7);
        QVERIFY(scene.world() && scene.sim() && scene.layer());
        QVERIFY(!scene.shown());  // nothing baked yet
        scene.showOverview();
        auto aoi = std::make_shared<OActor>(QStringLiteral("agent"), 4, QJsonObject());
        aoi->name = QStringLiteral("Aoi");
        aoi->x = 400;
        aoi->y = 300;
        aoi->visible = true;
        scene.sim()->actors.push_back(aoi);
        // The character's body under the view point (100, 100).
        scene.lookAt(400 - 100 + 640, 290 - 100 + 400, 1);
        // The camera is at (940, 590) with zoom 1, so view point (100, 100) is world point (940 -
        // 540, 590 - 300) = (400, 290), ten above the character's y of 300.
        scene.tap(QPointF(100, 100), 1);
        QCOMPARE(scene.selectedActor(), aoi);
        QVERIFY(scene.following());
        QVERIFY(scene.tweening());
        QVERIFY(ticks > 0);
        QCOMPARE(scene.card().title, QStringLiteral("Aoi"));
        // Reading the value also clears it: the 1 given to tap() comes back once, then 0.
        QCOMPARE(scene.takeSelectedAt(), qint64(1));
        QCOMPARE(scene.takeSelectedAt(), qint64(0));
        // Frames run once a picture is in; the tween ends on the character at the room zoom.
        scene.installBake(OBaked{}, std::vector<QImage>(4, QImage(1, 1, QImage::Format_ARGB32_Premultiplied)), {});
        // The clock's t is set by hand, up to 1.0 s in steps of 0.05, which is time enough for the
        // tween to end.
        for (int i = 1; i <= 20; ++i) {
            frames.t = i * 0.05;
            scene.advance(0);
        }
        QVERIFY(!scene.tweening());
        QCOMPARE(scene.zoom(), scene.roomZoom());
        // The view's centre shows where the camera rests: 20 above the character's y of 300. The
        // expected point goes through clampCam as well, since the camera may be held back from
        // that exact place.
        QCOMPARE(scene.toWorld(QPointF(640, 400)), scene.clampCam(400, 280, scene.zoom()));
        // The card's close button: nothing selected, the floor framed again.
        scene.closeCard();
        QVERIFY(!scene.hasSelection());
        QVERIFY(!scene.card().shown);
        QCOMPARE(scene.camMode(), QStringLiteral("floor"));
        QVERIFY(repaints > 0);
    }

    void textLookUp() {
        OfficeView::Options o;
        o.autoBoot = false;
        OfficeView view(nullptr, QStringLiteral("ja"), PavoHost{}, true, o);
        // The language "ja" becomes "jp", the code the office texts use for Japanese.
        QCOMPARE(view.key(), QStringLiteral("office-jp"));
        view.scene().setLayoutTexts(QJsonObject{{"feed_arrive", "{name} came, {name}!"}});
        // Every occurrence of a placeholder is filled in, not just the first.
        QCOMPARE(view.scene().tr(QStringLiteral("feed_arrive"), {{"name", "Aoi"}}), QStringLiteral("Aoi came, Aoi!"));
        // A key without a text comes back as the key itself, and the unused value is ignored.
        QCOMPARE(view.scene().tr(QStringLiteral("nope"), {{"x", "1"}}), QStringLiteral("nope"));
    }
};

QUILTA_TEST(OfficeFrameTest)
#include "test_office_frame.moc"
