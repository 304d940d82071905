// Start-up, polls and bakes of the office view (and of its loader alone) against the fake office
// endpoint.
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/office_view_util.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "l10n/connection_strings.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace {

// The revisions are taken as QJsonValue, not as text, so that a test can send the same revision as
// a string or as a number.
QJsonObject manifestV3(const QJsonValue& mapRev, const QJsonValue& artRev) {
    return QJsonObject{{"view", "none"}, {"manifest", QJsonObject{{"map_rev", mapRev}, {"art_rev", artRev}}}};
}

}  // namespace

// Each test builds its own OfficeViewEnv and, where it needs special start-up answers, sets them
// before makeView(), because the view tests never start the boot themselves: they only wait for it
// with booted(). Call counts such as "access was called once" therefore belong to that one test.
class OfficeBootTest : public QObject {
    Q_OBJECT
private slots:
    // "lang" is what the view is made with and "sent" what the requests must carry: "ja" goes out
    // as "jp", while "jp" and "pt" go out unchanged.
    void startUpCallsInOrder_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("sent");
        QTest::newRow("japanese") << "ja" << "jp";
        QTest::newRow("jp") << "jp" << "jp";
        QTest::newRow("portuguese") << "pt" << "pt";
    }
    void startUpCallsInOrder() {
        QFETCH(QString, lang);
        QFETCH(QString, sent);
        OfficeViewEnv env;
        env.office.answers.insert(QStringLiteral("v3"), manifestV3("m1", "a1"));
        // Documents are stored by kind and then by revision, so "m1" and "a1" here have to match
        // the revisions named in the manifest above.
        env.office.documents[QStringLiteral("mapa")].insert(QStringLiteral("m1"), QJsonObject{{"rev", "m1"}});
        env.office.documents[QStringLiteral("arte")].insert(QStringLiteral("a1"), QJsonObject{{"rev", "a1"}, {"agents", QJsonObject{}}});
        auto view = env.makeView(lang);
        QVERIFY(env.booted(*view));
        QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
        // The whole sequence is compared, so an extra, missing or reordered call fails. The
        // manifest (v3) has to come before mapa and arte because it names their revisions; its
        // second call closes the sequence, after live and world.
        QCOMPARE(env.office.callOrder(), (QStringList{"access", "v3", "ctl", "mapa", "arte", "layout", "live", "world", "v3"}));
        // The language is checked on each request the server recorded, not on a sample, so a call
        // that forgets it is caught.
        for (const RecordedRequest& r : env.servers.dorvex().requests())
            QCOMPARE(r.queryValue(QStringLiteral("screen_lang")), sent);
        QCOMPARE(view->key(), QStringLiteral("office-") + sent);
        QCOMPARE(view->loader().loading().steps, (QStringList{"access", "world", "art", "agents", "queue"}));
        QVERIFY(!view->scene().atlas().empty());
        QVERIFY(view->scene().bakedIds().contains(QStringLiteral("a1")));
        // Baked ids are a letter and the record's number: "a" for agents, "p" for people, so
        // person 101 is "p101".
        QVERIFY(view->scene().bakedIds().contains(QStringLiteral("p101")));
        QCOMPARE(view->loader().docSource(QStringLiteral("mapa")), QStringLiteral("fetch"));
        QVERIFY(env.vsync->running);
    }

    // Each row breaks one condition alone. The first two answer 200 but with a value that is not
    // the JSON boolean true; the last has a proper true under a 403. All three must end as a
    // refusal.
    void accessRefused_data() {
        QTest::addColumn<QJsonValue>("allowed");
        QTest::addColumn<int>("status");
        QTest::newRow("text true") << QJsonValue("true") << 200;
        QTest::newRow("number 1") << QJsonValue(1) << 200;
        QTest::newRow("http 403") << QJsonValue(true) << 403;
    }
    void accessRefused() {
        QFETCH(QJsonValue, allowed);
        QFETCH(int, status);
        OfficeViewEnv env;
        env.office.answers.insert(QStringLiteral("access"), QJsonObject{{"allowed", allowed}, {"copy", QJsonObject{{"ov3_app_forbidden", "No entry"}}}});
        if (status != 200) env.office.failStatus.insert(QStringLiteral("access"), status);
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        // The copy of a refused access is never read: the app's own words show, never the key.
        QCOMPARE(view->loader().loading().error, connectionText(QStringLiteral("office_forbidden")));
        // A refusal is final, unlike a failed load: progress is complete, no retry is offered, and
        // 15 seconds, which is longer than the ten-second retry delay, bring no second access
        // call.
        QVERIFY(!view->loader().retryOffered());
        QCOMPARE(view->loader().loading().progress(), 1.0);
        env.advance(15000);
        QCOMPARE(env.office.callCount(QStringLiteral("access")), 1);
        QVERIFY(!view->loader().retryPending());
    }

    // Layout fails throughout, so every start-up ends offline and sets the timer anew. The access
    // calls count the start-ups: 1 at first, still 1 after 9.5 s, 2 after 10.5 s, 3 by retry(), 4
    // when the timer set after that one runs out.
    void offlineRetriesOnceAfterTenSeconds() {
        OfficeViewEnv env;
        env.office.failStatus.insert(QStringLiteral("layout"), 500);
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        QCOMPARE(view->loader().loading().error, connectionText(QStringLiteral("office_offline")));
        QVERIFY(view->loader().retryOffered());
        env.advance(9500);
        QCOMPARE(env.office.callCount(QStringLiteral("access")), 1);
        env.advance(1000);
        // Both conditions are needed: the second layout call can be counted while its start-up is
        // still running, and the checks below need that start-up to have ended.
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("layout")) == 2 && !view->loader().booting(); }, 30000));
        QCOMPARE(env.office.callCount(QStringLiteral("access")), 2);
        // The retry control while the timer waits: one start-up, the timer is dropped.
        QVERIFY(view->loader().retryPending());
        view->loader().retry();
        QVERIFY(!view->loader().retryPending());
        QVERIFY(waitUntil([&] { return !view->loader().booting(); }, 30000));
        env.advance(10500);
        QVERIFY(waitUntil([&] { return !view->loader().booting(); }, 30000));
        // Had retry() left the earlier timer alive, it could have added a start-up of its own and
        // the count would pass 4.
        QCOMPARE(env.office.callCount(QStringLiteral("access")), 4);
    }

    // The office page that could not load loads again as soon as the servers answer again,
    // without waiting for its timer.
    void offlineRetriesWhenTheServerIsBack() {
        // ServerReach is one object shared by the whole process, so it is reset before the test
        // and again at the end to keep its state from reaching other tests.
        ServerReach::resetForTest();
        OfficeViewEnv env;
        env.office.failStatus.insert(QStringLiteral("layout"), 500);
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        QVERIFY(!view->loader().loading().error.isEmpty());
        // The failure is lifted before the server is reported back, otherwise the new start-up
        // would run into the same 500.
        env.office.failStatus.remove(QStringLiteral("layout"));
        // The two notes together make the change from unreachable to answering. The test's clock
        // is not advanced here, so the second layout call cannot come from the ten-second timer.
        ServerReach::I().noteUnreachable();
        ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("layout")) == 2 && !view->loader().booting(); }, 30000));
        QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
        ServerReach::resetForTest();
    }

    // The view is destroyed after a failed start-up, and 11 seconds then take the clock past the
    // ten-second retry delay. The access count staying at 1 shows that nothing started again.
    void retryAfterViewIsGoneDoesNothing() {
        OfficeViewEnv env;
        env.office.failStatus.insert(QStringLiteral("live"), 500);
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        view.reset();
        env.advance(11000);
        QCOMPARE(env.office.callCount(QStringLiteral("access")), 1);
    }

    // Pausing stops the drawing side only: vsync halts and the frame clock keeps its value even
    // when frames are pushed, while one live and one v3 poll still go out after 5 seconds.
    void pollsGoOnWhilePaused() {
        OfficeViewEnv env;
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        view->setActive(false);
        QVERIFY(!env.vsync->running);
        const int live = env.office.callCount(QStringLiteral("live"));
        const int v3 = env.office.callCount(QStringLiteral("v3"));
        env.advance(5000);
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("live")) == live + 1; }, 10000));
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("v3")) == v3 + 1; }, 10000));
        const double t = view->frameClock().t;
        env.frames(10);
        QCOMPARE(view->frameClock().t, t);
        // Hidden and shown again: one live and one v3 poll at once (once the periodic ones are back).
        QVERIFY(waitUntil([&] { return !view->loader().inFlight(QStringLiteral("live")) && !view->loader().inFlight(QStringLiteral("v3")); }, 10000));
        view->setActive(true);
        view->setAppResumed(false);
        view->setAppResumed(true);
        // The count is taken from before the pause: one periodic poll sent while paused, plus one
        // sent on coming back, gives live + 2. The same holds for v3 below.
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("live")) == live + 2; }, 10000));
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("v3")) == v3 + 2; }, 10000));
        QVERIFY(env.vsync->running);
    }

    // The answer takes 1500 ms while the test's timers jump 5 seconds at a time, so the second
    // tick falls while the first poll is still out. It is dropped, not queued: one more call in
    // the end, not two.
    void slowPollSkipsTicks() {
        OfficeViewEnv env;
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        const int live = env.office.callCount(QStringLiteral("live"));
        env.office.delayMs.insert(QStringLiteral("live"), 1500);
        env.timers.advance(5000);
        QVERIFY(waitUntil([&] { return view->loader().inFlight(QStringLiteral("live")); }, 2000));
        env.timers.advance(5000);  // the next tick finds the poll still out
        QVERIFY(waitUntil([&] { return !view->loader().inFlight(QStringLiteral("live")); }, 10000));
        QCOMPARE(env.office.callCount(QStringLiteral("live")), live + 1);
    }

    // Text and number forms of a revision must count as equal, so 7 in the manifest matches "7" in
    // the document and the other way round. A strict comparison of JSON values would fetch again
    // in the mixed rows.
    void cachedDocumentsMakeNoCall_data() {
        QTest::addColumn<QJsonValue>("manifestRev");
        QTest::addColumn<QJsonValue>("docRev");
        QTest::newRow("texts") << QJsonValue("7") << QJsonValue("7");
        QTest::newRow("numeric manifest") << QJsonValue(7) << QJsonValue("7");
        QTest::newRow("numeric document") << QJsonValue("7") << QJsonValue(7);
    }
    void cachedDocumentsMakeNoCall() {
        QFETCH(QJsonValue, manifestRev);
        QFETCH(QJsonValue, docRev);
        OfficeViewEnv env;
        env.office.answers.insert(QStringLiteral("v3"), manifestV3(manifestRev, manifestRev));
        env.office.documents[QStringLiteral("mapa")].insert(QStringLiteral("7"), QJsonObject{{"rev", docRev}});
        env.office.documents[QStringLiteral("arte")].insert(QStringLiteral("7"), QJsonObject{{"rev", docRev}});
        {
            // The first view lives only in this block. The second one therefore has to find the
            // documents in a store that outlasts the view and its loader.
            auto view = env.makeView();
            QVERIFY(env.booted(*view));
            QCOMPARE(view->loader().mapRev(), QStringLiteral("7"));
        }
        QCOMPARE(env.office.callCount(QStringLiteral("mapa")), 1);
        // This drops the calls counted for the first view, so the zeros below speak of the second
        // view alone.
        env.office.clear();
        auto again = env.makeView();
        QVERIFY(env.booted(*again));
        QCOMPARE(env.office.callCount(QStringLiteral("mapa")), 0);
        QCOMPARE(env.office.callCount(QStringLiteral("arte")), 0);
        QCOMPARE(again->loader().docSource(QStringLiteral("mapa")), QStringLiteral("cache"));
    }

    // Start-up makes the first bake, the poll that brings agent 2 makes the second, and the two
    // polls after that must leave the count at 2.
    void newAgentBakesOnce() {
        OfficeViewEnv env;
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        QCOMPARE(view->scene().bakesDone(), 1);
        env.office.answers.insert(QStringLiteral("live"), liveDoc({agentRec(1, "Aoi"), agentRec(2, "Ben")}, {personRec(101, "Haru")}));
        env.timers.advance(5000);
        QVERIFY(waitUntil([&] { return view->scene().bakedIds().contains(QStringLiteral("a2")) && !view->loader().inFlight(QStringLiteral("live")); }, 60000));
        QCOMPARE(view->scene().bakesDone(), 2);
        QVERIFY(view->scene().sim()->agents.count(2));
        // The same answer again: no bake.
        env.timers.advance(5000);
        // Live has been called once at start-up and once by the first poll, so a third call is the
        // repeated answer. Waiting until it is no longer in flight keeps the bake count from being
        // read too early.
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("live")) >= 3 && !view->loader().inFlight(QStringLiteral("live")); }, 20000));
        QCOMPARE(view->scene().bakesDone(), 2);
        // A person who is not present is not baked.
        env.office.answers.insert(QStringLiteral("live"), liveDoc({agentRec(1, "Aoi"), agentRec(2, "Ben")},
                                                                  {personRec(101, "Haru"), personRec(102, "Iori", false)}));
        env.timers.advance(5000);
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("live")) >= 4 && !view->loader().inFlight(QStringLiteral("live")); }, 20000));
        QCOMPARE(view->scene().bakesDone(), 2);
        QVERIFY(!view->scene().bakedIds().contains(QStringLiteral("p102")));
    }

    // The bad entries are an agent whose uid is not a number, a bare 5 in place of an object, and
    // a person without an id. They are mixed with good ones, and the start-up must still end
    // online, without an error and with agent 1 in place.
    void malformedEntriesAreSkipped() {
        OfficeViewEnv env;
        QJsonArray agents{agentRec(1, "Aoi"), QJsonObject{{"uid", "x"}, {"name", "Bad"}}, QJsonValue(5)};
        env.office.answers.insert(QStringLiteral("live"), liveDoc(agents, {personRec(101, "Haru"), QJsonObject{{"name", "NoId"}}}));
        auto view = env.makeView();
        QVERIFY(env.booted(*view));
        QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
        QVERIFY(view->scene().online());
        QVERIFY(view->scene().bakedIds().contains(QStringLiteral("a1")));
        QVERIFY(view->scene().sim()->agents.count(1));
    }

    // The loader fills a scene with no widget anywhere: start-up to its end, then the polls.
    void loaderRunsWithoutAView() {
        OfficeViewEnv env;
        // The order of these locals matters: they are destroyed in reverse, so the loader goes
        // before the scene it fills, and the scene before the frame clock it was given.
        AiFrameClock frames;
        OfficeScene scene(QStringLiteral("en"), PavoHost{}, nullptr, frames, {});
        OfficeLoader loader(std::make_shared<QuiltaOfficeSource>(), scene, OfficeLoader::Options{&env.timers, 7});
        int booted = 0;
        // Connected before boot() is called so that the signal cannot be missed; counting it also
        // shows that one start-up reports its end exactly once.
        connect(&loader, &OfficeLoader::booted, this, [&booted] { ++booted; });
        fireAndForget(loader.boot());
        QVERIFY(waitUntil([&] { return !loader.booting(); }, 60000));
        QVERIFY2(loader.loading().error.isEmpty(), qPrintable(loader.loading().error));
        QCOMPARE(booted, 1);
        QCOMPARE(loader.loading().steps, (QStringList{"access", "world", "art", "agents", "queue"}));
        QVERIFY(scene.shown());
        QVERIFY(scene.bakedIds().contains(QStringLiteral("a1")));
        // Read after the start-up, which makes a live call itself, so that a higher count can only
        // come from polling.
        const int lives = env.office.callCount(QStringLiteral("live"));
        env.advance(5000);
        QVERIFY(waitUntil([&] { return env.office.callCount(QStringLiteral("live")) > lives && !loader.inFlight(QStringLiteral("live")); }, 10000));
    }
};

QUILTA_TEST(OfficeBootTest)
#include "test_office_boot.moc"
