// The frame clock, day and night by Japan time, the UI scale and the loading screen's state.
#include "office/view/ai_frame_clock.h"
#include "office/view/ai_office_view.h"
#include "office/view/office_env.h"
#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

using namespace quilta::office;

namespace {

// A clock on a hand-moved stopwatch with a vsync source the test fires.
struct ClockRig {
    // Stands before the clock because members are initialised in order of declaration, and the
    // clock's time function reads it.
    qint64 us = 0;
    std::function<void()> vsync;
    bool running = false;
    AiFrameClock clock{[this] { return us; }};
    int ticks = 0;

    // Passes the clock's vsync calls on to the rig. The clock takes ownership of this object, so
    // the callback and the running flag are kept in the rig, where the tests can reach them.
    struct Source : VsyncSource {
        ClockRig* rig;
        explicit Source(ClockRig* r) : rig(r) {}
        void setCallback(std::function<void()> cb) override { rig->vsync = std::move(cb); }
        void start() override { rig->running = true; }
        void stop() override { rig->running = false; }
        bool running() const override { return rig->running; }
    };
    ClockRig() {
        clock.addListener([this] { ++ticks; });
        clock.startVsync(std::make_unique<Source>(this));
    }
    // Time moves on even while the source is stopped; only the callback is held back then, as with
    // a real display.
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
    // Fires every 8 ms, but only every second one makes a tick: 20 fires give 10 ticks of 0.016 s,
    // and t ends at 0.16.
    void vsyncAt120HzTicksEvery16ms() {
        ClockRig rig;
        for (int i = 0; i < 20; ++i) rig.fire(8000);
        QCOMPARE(rig.ticks, 10);
        QCOMPARE(rig.clock.dt, 0.016);
        QVERIFY(qAbs(rig.clock.t - 0.16) < 1e-9);
    }

    // A frame that comes 2 s late counts as 0.1 s, in dt as well as in t, so the scene slows down
    // instead of leaping.
    void stallIsCappedAtATenth() {
        ClockRig rig;
        rig.fire(16000);
        const double t = rig.clock.t;
        rig.fire(2'000'000);
        QCOMPARE(rig.clock.dt, 0.1);
        QVERIFY(qAbs(rig.clock.t - t - 0.1) < 1e-9);
    }

    void pausedClockDoesNotJump() {
        ClockRig rig;
        rig.fire(16000);
        rig.clock.pause(true);
        QVERIFY(!rig.running);
        // A minute passes with no fire at all. On resuming, the clock must measure from the moment
        // of the resume; measured from the last tick, dt would be the capped 0.1.
        rig.us += 60'000'000;
        rig.clock.pause(false);
        QVERIFY(rig.running);
        rig.fire(16000);
        QCOMPARE(rig.clock.dt, 0.016);
    }

    // Quality drops one step after two slow windows in a row, and good windows never raise it
    // again.
    void qualityOnlyFalls() {
        ClockRig rig;
        // Windows of 5 s at 40 fps: two bad windows per step down.
        const auto window = [&](int fps) {
            // 40 fps means 200 fires of 25 ms and 50 fps means 250 fires of 20 ms, 5 s in both
            // cases. Both gaps are longer than 16 ms, so each fire can tick.
            const int n = fps * 5;
            for (int i = 0; i < n; ++i) {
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
        // Second slow window in a row after the good one, hence the step from mid to low.
        window(40);
        QCOMPARE(rig.clock.quality, AiQuality::low);
        window(50);
        window(50);
        window(50);
        QCOMPARE(rig.clock.quality, AiQuality::low);
        // The measured rate does recover with the three good windows, unlike the quality.
        QVERIFY(rig.clock.fps > 49);
    }

    // Six hex digits are read with or without the hash and get full alpha. Everything else gives
    // the grey 0xFF94A3B8; the short form "#abc" is not expanded.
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
        // The qualified name is needed: inside the class, aiHex alone means this test method.
        QCOMPARE(quilta::office::aiHex(text).rgba(), argb);
    }

    // The expected values are rounded to three places, hence the tolerance of 0.001 in the test.
    // At 23:00 the rainy row is 0.04 darker than the dry one.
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
        // Only the rainy row passes a world document; the others take the path without one.
        if (rain > 0) world = QJsonObject{{"weather", QJsonObject{{"scene", QJsonObject{{"rain", rain}, {"cloud", 0.2}}}}}};
        const OfficeEnv e = envAt(hour, minute, world);
        QVERIFY2(qAbs(e.darkness - darkness) < 0.001, qPrintable(QString::number(e.darkness)));
        QVERIFY2(qAbs(e.daylight - daylight) < 0.001, qPrintable(QString::number(e.daylight)));
        QVERIFY2(qAbs(e.glow - glow) < 0.001, qPrintable(QString::number(e.glow)));
    }

    // Text in place of numbers, or a number in place of the weather object, must read as no rain
    // and no clouds. Noon is used because its darkness is exactly 0 in clear weather.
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
        // 21:30:15 UTC is 06:30:15 in Japan on the next day. The rows only express this one
        // instant with other offsets, so the answer must not change.
        const QDateTime utc(QDate(2024, 5, 1), QTime(21, 30, 15), QTimeZone::utc());
        const QDateTime local = utc.toOffsetFromUtc(offsetHours * 3600);
        const OfficeClockTime c = officeClockAt(local);
        QCOMPARE(c.hour, 6);
        QCOMPARE(c.minute, 30);
        QCOMPARE(c.second, 15);
    }

    // The rows agree with the smaller of width and 1.6 × height, divided by 1100 and held between
    // 0.72 and 1.25. For 1280x720 the height decides: 720 × 1.6 = 1152. For 800x600 it is the
    // width.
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
        QVERIFY(qAbs(AiOfficeV2View::uiScale(size) - scale) < 1e-9);
    }

    // Each known step adds 0.2 once; unknown and repeated names add nothing. An error fills the
    // bar whatever the steps were.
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
        AiOfficeV2View::Options o;
        // Must be set before the view is built, which gets no source to load from here.
        o.autoBoot = false;
        AiOfficeV2View view(nullptr, QStringLiteral("en"), PavoHost{}, true, true, o);
        // The error that equals the forbidden text offers no retry, any other one does. The blank
        // part between the bars is no phrase of its own.
        view._copy = QJsonObject{{"ov3_app_forbidden", "No entry"}, {"ov3_phrases", "One| |Two"}};
        for (const QString& s : steps) view._v3.step(s);
        view._error = error;
        QCOMPARE(view.loadingProgress(), progress);
        QCOMPARE(view.retryOffered(), retry);
        QCOMPARE(view.loadingTitle(), error.isEmpty() ? QStringLiteral("Office") : error);
        // With two phrases left, 2 gives the first, 4 the second, and 7 is back at the first.
        QCOMPARE(view.loadingPhrase(2), QStringLiteral("One"));
        QCOMPARE(view.loadingPhrase(4), QStringLiteral("Two"));
        QCOMPARE(view.loadingPhrase(7), QStringLiteral("One"));
    }

    // A placeholder is replaced wherever it occurs, twice in this text, and a key without a text
    // comes back as itself.
    void textLookUp() {
        AiOfficeV2View::Options o;
        o.autoBoot = false;
        AiOfficeV2View view(nullptr, QStringLiteral("ja"), PavoHost{}, true, true, o);
        QCOMPARE(view.key(), QStringLiteral("office-jp"));
        view._copy = QJsonObject{{"feed_arrive", "{name} came, {name}!"}};
        QCOMPARE(view.tr(QStringLiteral("feed_arrive"), {{"name", "Aoi"}}), QStringLiteral("Aoi came, Aoi!"));
        QCOMPARE(view.tr(QStringLiteral("nope"), {{"x", "1"}}), QStringLiteral("nope"));
    }
};

QUILTA_TEST(OfficeFrameTest)
#include "test_office_frame.moc"
