// The best fix (freshness, accuracy, early end and the fallbacks) and the permission flow.
#include "core/location/precise_location.h"
#include "core/location/location_test_env.h"
#include "platform/prefs.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Lets addColumn and QFETCH carry the enum as test data. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(quilta::LocationPermission)

namespace {

// Negative, so they cannot be mistaken for an index into the stream's fixes, which starts at 0.
// The test relies on this when it takes expected >= 0 to mean that a stream fix won.
constexpr int kSingle = -1;
constexpr int kLastKnown = -2;
constexpr int kNone = -3;

}  // namespace

// The tests control time themselves: they start a task, feed fixes or answers to the fakes in
// env_, and advance its clock. That makes limits of many seconds exact to the millisecond without
// waiting for them.
class PreciseLocationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<LocationTestEnv> env_;
    LocationTestEnv& env() { return *env_; }

private slots:
    void init() { env_ = std::make_unique<LocationTestEnv>(); }
    void cleanup() { env_.reset(); }

    void bestFix_data() {
        QTest::addColumn<QList<double>>("accuracies");
        QTest::addColumn<QList<int>>("agesMs");
        QTest::addColumn<bool>("streamOpens");
        QTest::addColumn<bool>("streamFails");
        QTest::addColumn<bool>("singleOk");
        QTest::addColumn<int>("lastKnownAgeS");
        QTest::addColumn<int>("expected");  // index of the stream fix, or kSingle, kLastKnown, kNone
        QTest::addColumn<bool>("endsEarly");
        using D = QList<double>;
        using I = QList<int>;
        QTest::newRow("fix 40 s old ignored, however accurate") << D{5} << I{40000} << true << false << false << -1 << kNone << false;
        // A fix may also lie too far in the future. At 31 s ahead it is dropped and the single
        // request supplies the position.
        QTest::newRow("fix from 31 s ahead ignored") << D{5} << I{-31000} << true << false << true << -1 << kSingle << false;
        // The age limit includes 30 s itself. At 40 m the fix is too coarse to end the search, so
        // it wins only when time runs out.
        QTest::newRow("fix 30 s old still counts") << D{40} << I{30000} << true << false << true << -1 << 0 << false;
        QTest::newRow("12 m ends the search at once") << D{40, 12} << I{0, 0} << true << false << true << -1 << 1 << true;
        // The limit for an early end includes 15 m; the 20 m fix two rows down keeps the search
        // going.
        QTest::newRow("15 m ends the search") << D{15} << I{0} << true << false << true << -1 << 0 << true;
        // On equal accuracy the later fix replaces the earlier one, so the result is the newer
        // position.
        QTest::newRow("30, 25, 25: the later 25 m") << D{30, 25, 25} << I{0, 0, 0} << true << false << true << -1 << 2 << false;
        QTest::newRow("a worse fix does not replace") << D{20, 60} << I{0, 0} << true << false << true << -1 << 0 << false;
        QTest::newRow("accuracy 0 ignored") << D{0} << I{0} << true << false << true << -1 << kSingle << false;
        // A failing stream does not lose what it has already found: the 30 m fix is returned and
        // no single request is made.
        QTest::newRow("stream error ends the search") << D{30} << I{0} << true << true << true << -1 << 0 << true;
        QTest::newRow("no stream: the single fix") << D{} << I{} << false << false << true << -1 << kSingle << true;
        // The fix is created 218 s old, which is 240 s less the 22 s that the search and the
        // request take. When it is finally read it is 240 s old, within the limit.
        QTest::newRow("no fix: last known 4 min old") << D{} << I{} << true << false << false << 240 << kLastKnown << false;
        QTest::newRow("last known 5 min 59 s old") << D{} << I{} << true << false << false << 359 << kLastKnown << false;
        // The limit of six minutes is exclusive: 359 s is accepted in the row above and 360 s is
        // not.
        QTest::newRow("last known 6 min old") << D{} << I{} << true << false << false << 360 << kNone << false;
        QTest::newRow("last known 7 min old") << D{} << I{} << true << false << false << 420 << kNone << false;
    }
    void bestFix() {
        QFETCH(QList<double>, accuracies);
        QFETCH(QList<int>, agesMs);
        QFETCH(bool, streamOpens);
        QFETCH(bool, streamFails);
        QFETCH(bool, singleOk);
        QFETCH(int, lastKnownAgeS);
        QFETCH(int, expected);
        QFETCH(bool, endsEarly);
        FakeLocationPlatform& platform = *env().platform;
        platform.streamsOpen = streamOpens;
        // The latitude tells where a result came from: 100 is the single fix, 200 the last known
        // one, and a small number the index of a stream fix.
        if (singleOk) platform.single = fixAt(100, 0, 50);
        // The age counts when the last known position is read: after the 12-s search and the 10-s request.
        if (lastKnownAgeS >= 0) platform.lastKnown = fixAt(200, 0, 80, qint64(lastKnownAgeS) * 1000 - 22000);

        // Started without waiting for the end, because the search finishes only after the test has
        // sent fixes and moved the clock. settle then lets it run up to the open stream.
        auto best = startTask(PreciseLocation::best());
        env().settle();
        if (streamOpens) {
            QCOMPARE(platform.liveStreams().size(), 1);
            // No distance filter: a device that does not move must still deliver its improving
            // fixes.
            QCOMPARE(platform.liveStreams().first()->settings.distanceFilterM, 0);
        }
        for (int i = 0; i < accuracies.size(); ++i) platform.emitFix(fixAt(i, 0, accuracies.at(i), agesMs.at(i)));
        if (streamFails) platform.failStreams();
        env().settle();
        // No open stream is expected in two cases: the search ended early, or there was never a
        // stream.
        QCOMPARE(platform.liveStreams().isEmpty(), endsEarly || !streamOpens);
        if (!endsEarly) {
            // One millisecond before the limit the stream is still open, and the next step closes
            // it. Together they pin the search to exactly 12 s.
            env().advance(11999);
            QVERIFY(!platform.liveStreams().isEmpty());
            env().advance(1);
        }
        QVERIFY(platform.liveStreams().isEmpty());
        env().advance(10000);  // the single request's time limit
        QVERIFY(waitUntil([&] { return best->done; }, 3000));
        // Finding nothing is an ordinary result, an empty optional, and not an exception.
        QVERIFY(!best->failed);
        const std::optional<PositionFix> got = *best->value;
        if (expected == kNone) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            const double lat = expected == kSingle ? 100 : expected == kLastKnown ? 200 : expected;
            QCOMPARE(got->lat, lat);
        }
        // The single request is made only when the stream gave no usable fix. The last known
        // position comes after it, so those rows count one request as well.
        QCOMPARE(platform.singleRequests, expected >= 0 ? 0 : 1);
    }

    void ensure_data() {
        QTest::addColumn<bool>("serviceOn");
        QTest::addColumn<LocationPermission>("permission");
        QTest::addColumn<LocationPermission>("systemAnswer");
        QTest::addColumn<QString>("explainedBefore");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("systemAsked");
        QTest::addColumn<bool>("liveExplained");
        QTest::addColumn<int>("appSettings");
        QTest::addColumn<int>("locationSettings");
        using P = LocationPermission;
        const QString why = "Why location?";
        const QString notAllowed = "Location not allowed";
        QTest::newRow("granted: no dialog") << true << P::whileInUse << P::whileInUse << "" << QList<bool>{} << true << true << QStringList{}
                                            << 0 << false << 0 << 0;
        QTest::newRow("always: no dialog") << true << P::always << P::always << "" << QList<bool>{} << true << true << QStringList{} << 0
                                           << false << 0 << 0;
        // Explanations are remembered by purpose. Having seen the one for "share" does not spare
        // the user the one for "live".
        QTest::newRow("live explained even after share") << true << P::denied << P::whileInUse << "share" << QList<bool>{true} << true
                                                          << true << QStringList{why} << 1 << true << 0 << 0;
        QTest::newRow("explained before: the system asks") << true << P::denied << P::whileInUse << "live" << QList<bool>{} << true << true
                                                            << QStringList{} << 1 << true << 0 << 0;
        // Declining stops before the system is asked, but the explanation counts as shown. The
        // next attempt then behaves like the row above.
        QTest::newRow("not now still marks it shown") << true << P::denied << P::whileInUse << "" << QList<bool>{false} << true << false
                                                       << QStringList{why} << 0 << true << 0 << 0;
        // The explanation is skipped, so the single answer belongs to the "not allowed" dialog,
        // and true opens the app's settings. The result stays false, since opening settings grants
        // nothing yet.
        QTest::newRow("system refuses: not allowed, open settings")
            << true << P::denied << P::deniedForever << "live" << QList<bool>{true} << true << false << QStringList{notAllowed} << 1 << true
            << 1 << 0;
        // Neither the explanation nor the system's question appears, and the explanation is not
        // marked as shown.
        QTest::newRow("denied forever: no explanation") << true << P::deniedForever << P::deniedForever << "" << QList<bool>{false} << true
                                                        << false << QStringList{notAllowed} << 0 << false << 0 << 0;
        // Handled like a permanent refusal: the system is not asked, so its prepared answer of
        // whileInUse has no effect.
        QTest::newRow("unable to determine") << true << P::unableToDetermine << P::whileInUse << "" << QList<bool>{false} << true << false
                                             << QStringList{notAllowed} << 0 << false << 0 << 0;
        // The device's location switch is checked before the permission, so even a granted
        // permission gives false. Here true opens the location settings, not the app's.
        QTest::newRow("location off, open settings") << false << P::whileInUse << P::whileInUse << "" << QList<bool>{true} << true << false
                                                     << QStringList{"Device location is off"} << 0 << false << 0 << 1;
        QTest::newRow("location off, context gone") << false << P::whileInUse << P::whileInUse << "" << QList<bool>{true} << false << false
                                                    << QStringList{} << 0 << false << 0 << 0;
        // An explanation that could not be shown is not marked as shown, so the user still gets it
        // next time.
        QTest::newRow("context gone before the explanation") << true << P::denied << P::whileInUse << "" << QList<bool>{true} << false
                                                             << false << QStringList{} << 0 << false << 0 << 0;
    }
    void ensure() {
        QFETCH(bool, serviceOn);
        QFETCH(LocationPermission, permission);
        QFETCH(LocationPermission, systemAnswer);
        QFETCH(QString, explainedBefore);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, shown);
        QFETCH(bool, result);
        QFETCH(QStringList, asked);
        QFETCH(int, systemAsked);
        QFETCH(bool, liveExplained);
        QFETCH(int, appSettings);
        QFETCH(int, locationSettings);
        FakeLocationPlatform& platform = *env().platform;
        platform.serviceOn = serviceOn;
        platform.permission = permission;
        platform.answer = systemAnswer;
        if (!explainedBefore.isEmpty()) Prefs::I().setBool("quilta_location_explained:" + explainedBefore, true);
        env().prompts->answers = answers;
        env().prompts->shown = shown;
        QObject context;
        // The purpose is the same for all rows; only the remembered explanation varies, through
        // explainedBefore.
        QCOMPARE(runTask(LocationAccess::ensure(&context, LocationPurpose::live)), result);
        QCOMPARE(env().prompts->asked, asked);
        QCOMPARE(platform.permissionRequests, systemAsked);
        QCOMPARE(Prefs::I().getBool("quilta_location_explained:live"), liveExplained);
        QCOMPARE(platform.appSettingsOpened, appSettings);
        QCOMPARE(platform.locationSettingsOpened, locationSettings);
        // Refusals and closed dialogs are answers, not failures, so they must not raise a toast.
        QVERIFY(env().prompts->toasts.isEmpty());
        if (asked == QStringList{why()}) QCOMPARE(env().prompts->icons, QStringList{"my_location"});
    }

    void secondLiveShareGoesStraightToTheSystem() {
        env().platform->permission = LocationPermission::denied;
        // denied, unlike deniedForever, lets the system be asked again, which the second call
        // depends on.
        env().platform->answer = LocationPermission::denied;  // the user dismissed the system's question
        // Used up in order: the first call takes true for the explanation and false for "not
        // allowed"; the second, with no explanation left to show, takes the last false.
        env().prompts->answers = {true, false, false};
        QObject context;
        QVERIFY(!runTask(LocationAccess::ensure(&context, LocationPurpose::live)));
        QVERIFY(!runTask(LocationAccess::ensure(&context, LocationPurpose::live)));
        QCOMPARE(env().prompts->asked, (QStringList{why(), "Location not allowed", "Location not allowed"}));
        QCOMPARE(env().platform->permissionRequests, 2);
    }

    void failuresToastAndAnswerFalse() {
        // The exception from the platform must not reach the caller. ensure turns it into a toast
        // and false, and granted below into false.
        env().platform->throwOnCheck = true;
        QObject context;
        QVERIFY(!runTask(LocationAccess::ensure(&context, LocationPurpose::share)));
        QCOMPARE(env().prompts->toasts, QStringList{"Could not get your position right now."});
        QVERIFY(!runTask(LocationAccess::granted()));
    }

    void settingsThatCannotOpenExplainWhere() {
        env().platform->serviceOn = false;
        // The user agrees to open the settings but the panel does not open, so a toast with the
        // hint takes its place.
        env().platform->panelsOpen = false;
        env().prompts->answers = {true};
        QObject context;
        QVERIFY(!runTask(LocationAccess::ensure(&context, LocationPurpose::connection)));
        QCOMPARE(env().prompts->toasts, QStringList{LocationAccess::settingsHint()});
    }

private:
    static QString why() { return QStringLiteral("Why location?"); }
};

QUILTA_TEST(PreciseLocationTest)
#include "test_precise_location.moc"
