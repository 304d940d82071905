// The live work layer: construction, the document, tasks and builds.
#include "office/office_live_util.h"
#include "support/test_registry.h"

#include "office/live/live_figures.h"
#include "office/art/office_color.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// Builds one task entry. The extra fields are copied first, so key and state win if extra also
// holds them. Without a position, queue_pos is left out altogether rather than sent as 0, which is
// how the "#?" bubble case is produced.
QJsonObject liveTask(const QString& key, const QString& state, std::optional<int> pos = {}, const QJsonObject& extra = {}) {
    QJsonObject t = extra;
    t.insert("key", key);
    t.insert("state", state);
    if (pos) t.insert("queue_pos", *pos);
    return t;
}

// Wraps tasks and finished records into a whole document. The view defaults to "full" because
// names given in "short" or "name" are shown as they are only in that view; in the "none" view the
// expected texts would hold a code cut from the key instead.
QJsonObject liveVpsDoc(const QJsonArray& tasks, const QJsonArray& recent = {}, const QString& view = "full") {
    return QJsonObject{{"view", view}, {"vps", QJsonObject{{"available", true}, {"tasks", tasks}, {"recent", recent}}}};
}

}  // namespace

// Qt Test runs the private slots as test functions and feeds each one the rows of the slot with
// the same name plus "_data". The class has no fields: a test that needs a layer builds its own
// LiveScene, so no figures, feed lines or clock carry over from one test or data row to the next.
class OfficeLiveTest : public QObject {
    Q_OBJECT

private slots:
    void hashes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        // An empty text gives the 32-bit FNV offset basis, the value the hash starts from before
        // any input is mixed in.
        QTest::newRow("empty") << QString() << quint32(2166136261u);
        QTest::newRow("abc") << QStringLiteral("abc") << quint32(440920331u);
    }
    void hashes() {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        QCOMPARE(liveFnv(text), hash);
        // Both functions must give the same number for the same text, so a key hashed by either
        // one can be compared with the other.
        QCOMPARE(presenceHash(text), hash);
    }

    // The two hashes agree on "abc" but not on Japanese text. Swapping one for the other would
    // therefore pass every check made with plain ASCII keys and still change the numbers of other
    // keys.
    void utf8HashDiffersFromTheArtHashForNonAscii() {
        const QString key = QStringLiteral("タスク");
        QVERIFY(liveFnv(key) != ahash(QStringView(key)));
        QCOMPARE(liveFnv(QStringLiteral("abc")), ahash(QStringView(u"abc")));
    }

    // Checks what the layer derives from the demo layout before any document arrives: 4 benches
    // with 3 places each, 12 racks shared among them, 8 queue places, and the lobby and product
    // room lists. No bench has a machine yet, since machines come only with a builds section.
    void constructionSetsUpBenchesQueueAndLobby() {
        LiveScene s;
        const OLiveLayer& l = *s.layer;
        QCOMPARE(l.benches.size(), size_t(4));
        int racks = 0;
        for (const OLiveBench& b : l.benches) {
            QCOMPARE(b.spots.size(), size_t(3));
            QVERIFY(!b.machine);
            racks += int(b.racks.size());
            for (const OObj* r : b.racks) QCOMPARE(r->room->key, QStringLiteral("server"));
        }
        QCOMPARE(racks, 12);
        QCOMPARE(l.benches[2].spots[1]->tx, 2);
        QCOMPARE(l.benches[2].spots[1]->ty, 45);
        QCOMPARE(l.benches[1].spots[0]->dir, QStringLiteral("up"));
        QCOMPARE(l.queueSpots.size(), size_t(8));
        QCOMPARE(l.queueSpots.front()->tx, 8);
        QCOMPARE(l.queueSpots.front()->dir, QStringLiteral("down"));
        QCOMPARE(l.queueSpots[1]->dir, QStringLiteral("right"));
        QCOMPARE(l.queueSpots.front()->y, 587.0);
        QCOMPARE(l.queueSpots.front()->room->key, QStringLiteral("corridor2"));
        QCOMPARE(l.attendantSeats.size(), size_t(2));
        QCOMPARE(l.attendantSeats[1]->x, 1144.0);
        QCOMPARE(l.servingSpots.size(), size_t(3));
        QCOMPARE(l.servingSpots[0]->tx, 70);
        QVERIFY(!l.lobbySofas.empty());
        // Starts at 1 because each sofa is compared with the one before it. The strict comparison
        // of (ty, tx) demands row by row order, left to right within a row, and also rules out the
        // same tile appearing twice.
        for (size_t i = 1; i < l.lobbySofas.size(); ++i)
            QVERIFY(std::pair(l.lobbySofas[i - 1]->ty, l.lobbySofas[i - 1]->tx) < std::pair(l.lobbySofas[i]->ty, l.lobbySofas[i]->tx));
        QVERIFY(!l.lobbyFloor.empty());
        QVERIFY(l.productRooms.size() >= 12);
        // Each entry pairs a room key with the bare product key; the first is the second with
        // "saas:" in front.
        QCOMPARE(l.productRooms.front().first, QStringLiteral("saas:") + l.productRooms.front().second);
        QVERIFY(s.sim->onTick && s.sim->onTaskIntent);
        // The simulation outlives the layer here, so the layer has to take its two callbacks back
        // when it is destroyed; otherwise the next tick would call into a dead object. The
        // reference l dangles from this line on and must not be used below it.
        s.layer.reset();
        QVERIFY(!s.sim->onTick && !s.sim->onTaskIntent);
    }

    // The world is changed before the layer is built, because the queue places are worked out
    // during construction. With tile (5, 36) closed, column 5 drops out and the others keep their
    // order from 8 down to 1, leaving 7 places instead of 8.
    void blockedCorridorTileLeavesItsColumnOut() {
        LiveScene s(7, demoLayout(), [](OWorld& w) { w.walk[size_t(w.idx(5, 36))] = 0; });
        QList<int> cols;
        for (const OSpotP& sp : s.layer->queueSpots) cols << sp->tx;
        QCOMPARE(cols, (QList<int>{8, 7, 6, 4, 3, 2, 1}));
    }

    void emptyDocumentOnlyMarksLoaded() {
        LiveScene s;
        QVERIFY(s.layer->apply(QJsonObject{}).isEmpty());
        QCOMPARE(s.layer->view, QStringLiteral("none"));
        QVERIFY(s.layer->loaded);
        QVERIFY(s.layer->actors.empty());
        // A view that is not a string is turned into text rather than refused: the number 1
        // becomes "1". That is not "full", so the layer stays out of the full view.
        s.layer->apply(QJsonObject{{"view", 1}});
        QCOMPARE(s.layer->view, QStringLiteral("1"));
        QVERIFY(!s.layer->full());
    }

    // Two kinds of damage in one document: builds has the wrong type as a whole, while the task
    // list holds one stray string among good entries. The first loses the section; the second
    // costs only the stray entry, as the four real tasks still get figures. Each adds one line to
    // the returned problems.
    void malformedSectionsAreLeftOutWhole() {
        LiveScene s;
        QJsonObject doc = v3First();
        doc.insert("builds", QJsonArray{1, 2});
        // toObject and toArray return copies, so the changed task list must be put back into vps,
        // and vps back into doc, for the damage to reach the layer.
        QJsonObject vps = doc.value("vps").toObject();
        QJsonArray tasks = vps.value("tasks").toArray();
        tasks.insert(1, QJsonValue("not a task"));
        vps.insert("tasks", tasks);
        doc.insert("vps", vps);
        const QStringList problems = s.layer->apply(doc);
        QCOMPARE(problems.size(), 2);
        QVERIFY(problems.join('\n').contains("builds"));
        QCOMPARE(s.layer->firstBuilds, true);  // the build step did not run at all
        for (const OLiveBench& b : s.layer->benches) QVERIFY(!b.machine);
        QVERIFY(s.fig("t-pirum-01") && s.fig("t-kanri-02") && s.fig("t-misc-03") && s.fig("t-hold-04"));
        QVERIFY(s.fig("c-aiko"));  // the sections after the broken ones were applied
        QVERIFY(!s.fig("b-101"));
    }

    // Tasks in the first document were already there when the viewer arrived. Their figures stand
    // at their places at once, visible and in state "arrived", and nothing is announced.
    void firstDocumentPlacesAtOnceWithoutFeed() {
        LiveScene s;
        s.layer->apply(liveVpsDoc({liveTask("abc", "running", {}, {{"name", "pirum things"}})}));
        const OActorP a = s.fig("abc");
        // QVERIFY leaves the test function when it fails, so the lines below can use the pointer
        // without a further null check.
        QVERIFY(a);
        // The figure's id is the hash of its key: "abc" gives 440920331, the same number as in the
        // hash rows above.
        QCOMPARE(a->id, qint64(440920331));
        QCOMPARE(a->charId, std::optional<QString>("tk3"));
        QVERIFY(a->visible);
        QCOMPARE(a->state, QStringLiteral("arrived"));
        QCOMPARE(s.record("abc").target, QStringLiteral("run:saas:pirum"));
        QCOMPARE(a->spot->room->key, QStringLiteral("saas:pirum"));
        QCOMPARE(a->intent->key, QStringLiteral("vps:run:saas:pirum"));
        QVERIFY(s.feedLines.isEmpty());
        QCOMPARE(a->tagColor, QStringLiteral("#ffd166"));
    }

    void laterTaskIsAnnouncedAndComesByElevator() {
        LiveScene s;
        // An empty task list uses up the first document. Without this call the task below would be
        // placed at once and silently, and the elevator path would not be tested.
        s.layer->apply(liveVpsDoc({}));
        s.layer->apply(liveVpsDoc({liveTask("t9", "queue", 1, {{"short", "Nine"}})}));
        // A recorded feed line is the text key, its arguments as "|name=value", then a space, "@"
        // and the colour. Here r is empty, so the space directly follows "r=".
        QCOMPARE(s.feedLines, QStringList{"ov3_feed_start|name=Nine|r= @#ffd166"});
        const OActorP a = s.fig("t9");
        QCOMPARE(s.record("t9").target, QStringLiteral("arriving"));
        QVERIFY(!a->visible);
        QVERIFY(a->rideIn);
        // The target moves from "arriving" to "wait:0" only after the ride, so both the target and
        // the state are needed to know that the figure has reached its waiting place.
        QVERIFY(s.runUntil([&] { return s.record("t9").target == u"wait:0" && a->state == u"arrived"; }, 90));
        QCOMPARE(a->spot->room->key, QStringLiteral("hub"));
        // The waiting place may be a sofa or a standing spot, so the expected pose is read from
        // the spot that was actually given.
        QCOMPARE(a->pose, a->spot->kind == u"sofa" ? QStringLiteral("sit") : QStringLiteral("stand"));
        // The feed line is announced once only.
        s.layer->apply(liveVpsDoc({liveTask("t9", "queue", 1, {{"short", "Nine"}})}));
        QCOMPARE(s.feedLines.size(), 1);
    }

    // State ranks before position: the queued tasks come first by queue_pos (c with 1, b with 5),
    // then the quota task a, although its 2 is lower than b's 5. The running task r is not in the
    // list. The number in "wait:N" is the index in this order, counted from 0, not queue_pos.
    void waitingOrder() {
        LiveScene s;
        s.layer->apply(liveVpsDoc({liveTask("a", "quota", 2), liveTask("b", "queue", 5), liveTask("c", "queue", 1), liveTask("r", "running")}));
        QStringList keys;
        for (const QJsonObject& t : s.layer->taskFigures().waiting()) keys << t.value("key").toString();
        QCOMPARE(keys, (QStringList{"c", "b", "a"}));
        QCOMPARE(s.record("c").target, QStringLiteral("wait:0"));
        QCOMPARE(s.record("a").target, QStringLiteral("wait:2"));
    }

    // The name is searched first, then the work project, and the title only if there is no
    // project. Matching ignores case, and an underscore in a room key also matches a hyphen or a
    // space. A task that matches nothing goes to "dept:15".
    void roomForTask_data() {
        QTest::addColumn<QJsonObject>("task");
        QTest::addColumn<QString>("room");
        QTest::newRow("name") << QJsonObject{{"name", "Fix pirum export"}} << "saas:pirum";
        QTest::newRow("underscore as hyphen") << QJsonObject{{"name", "kumo-drive sync"}} << "saas:kumo_drive";
        QTest::newRow("underscore as space") << QJsonObject{{"name", "Shift Board layout"}} << "saas:shift_board";
        // The order of the rooms decides, not the order of the words: kanri comes first in the
        // text, yet pirum is chosen.
        QTest::newRow("first room wins") << QJsonObject{{"name", "kanri and pirum"}} << "saas:pirum";
        QTest::newRow("project when name misses") << QJsonObject{{"name", "x"}, {"work", QJsonObject{{"project", "Tegami"}}}} << "saas:tegami";
        QTest::newRow("title when no project") << QJsonObject{{"title", "YOYAKU calendar"}} << "saas:yoyaku";
        // A project that matches no room still blocks the title. "yoyaku" alone would find its
        // room, but with project "nothing" the task falls back to "dept:15".
        QTest::newRow("project wins over title") << QJsonObject{{"title", "yoyaku"}, {"work", QJsonObject{{"project", "nothing"}}}} << "dept:15";
        // The long vowel mark is dropped along with the case, so "KŌTOBA" finds the room key
        // "kotoba".
        QTest::newRow("capital long o") << QJsonObject{{"name", "KŌTOBA glossary"}} << "saas:kotoba";
        QTest::newRow("fallback") << QJsonObject{{"name", "something else"}} << "dept:15";
        QTest::newRow("dorvex home without that room") << QJsonObject{{"name", "dorvex-home"}} << "dept:15";
    }
    void roomForTask() {
        QFETCH(QJsonObject, task);
        QFETCH(QString, room);
        LiveScene s;
        QCOMPARE(s.layer->roomForTask(task), room);
    }

    // Between the two words, nothing at all or a single space, hyphen or underscore is accepted. A
    // dot or a double space is not, and such a task goes to the fallback room.
    void dorvexHomeSpellings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("home");
        QTest::newRow("joined") << "dorvexhome app" << true;
        QTest::newRow("space") << "DORVEX Home" << true;
        QTest::newRow("hyphen") << "dorvex-home" << true;
        QTest::newRow("underscore") << "dorvex_home" << true;
        QTest::newRow("dot") << "dorvex.home" << false;
        QTest::newRow("two spaces") << "dorvex  home" << false;
    }
    void dorvexHomeSpellings() {
        QFETCH(QString, name);
        QFETCH(bool, home);
        QJsonObject layout = demoLayout();
        QJsonArray products = layout.value("saasProducts").toArray();
        // The demo layout lacks this product, so it is added before the scene is built; the rooms
        // come from the layout. Without the room every spelling would end in "dept:15" and the
        // rows would prove nothing.
        products.insert(0, QJsonObject{{"key", "dorvex_home"}, {"name", "Dorvex Home"}, {"clients", QJsonArray{}}});
        layout.insert("saasProducts", products);
        LiveScene s(7, layout);
        QVERIFY(s.world->roomOf("saas:dorvex_home"));
        QCOMPARE(s.layer->roomForTask(QJsonObject{{"name", name}}), home ? QStringLiteral("saas:dorvex_home") : QStringLiteral("dept:15"));
    }

    // The code is cut from the key and put in capitals. "abcdefgh" gives its second to fifth
    // characters, "BCDE", while the five letters of "abcde" are all kept. The count is in whole
    // characters: the emoji takes two UTF-16 units in a QString, so cutting by units would return
    // one letter too few.
    void teamNames_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::newRow("eight") << "abcdefgh" << "BCDE";
        QTest::newRow("five") << "abcde" << "ABCDE";
        QTest::newRow("emoji kept whole") << QString::fromUtf8("x😀yzwv") << QString::fromUtf8("😀YZW");
    }
    void teamNames() {
        QFETCH(QString, key);
        QFETCH(QString, code);
        LiveScene s;
        // Outside the full view the real names must not show, even though the task carries "short"
        // and the client "first". The same inputs are tried again below after the view has changed
        // to "full", so the view is looked at on each call and not fixed when the layer is built.
        s.layer->apply(QJsonObject{{"view", "none"}});
        const QJsonObject task{{"key", key}, {"short", "Short"}};
        QCOMPARE(s.layer->displayName(task), "ov3_team_name|k=" + code);
        QCOMPARE(s.layer->clientName(QJsonObject{{"key", key}, {"first", "Ann"}}), "ov3_recep_team_name|k=" + code);
        QCOMPARE(s.layer->buildFigures().jobName(task, "emu"), "ov3_b_emu_actor " + code);
        s.layer->apply(QJsonObject{{"view", "full"}});
        QCOMPARE(s.layer->displayName(task), QStringLiteral("Short"));
        QCOMPARE(s.layer->clientName(QJsonObject{{"key", key}, {"first", "Ann"}}), QStringLiteral("Ann"));
    }

    // The layer keeps its own record of each figure it made, and none of other characters.
    void recordsFollowTheirFigures() {
        LiveScene s;
        // Brings in characters that the layer did not make. The check for a non-empty agents map
        // below also keeps begin() valid.
        s.sim->applyData(simDoc("office_live_first.json"));
        s.layer->apply(liveVpsDoc({liveTask("t1", "running", {}, {{"short", "One"}, {"name", "pirum"}})}));
        OActorP a = s.fig("t1");
        QVERIFY(a);
        QCOMPARE(s.layer->figureData(*a)->key, QStringLiteral("t1"));
        QVERIFY(!s.sim->agents.empty());
        QVERIFY(!s.layer->figureData(*s.sim->agents.begin()->second));
        // Equal counts mean that no record is left without a figure and no other character was
        // given one.
        QCOMPARE(s.layer->figureRecords(), int(s.layer->actors.size() + s.layer->attendants.size()));
    }

    // A task finishes when its key is gone from the task list; the matching entry in recent only
    // decides how. With "done" it celebrates, with "error" it shows the reason, and with no entry
    // it leaves without bubble, feed line or confetti. Empty strings and 0 in the rows stand for
    // "nothing happened".
    void finishing_data() {
        QTest::addColumn<QJsonArray>("recent");
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<int>("confetti");
        QTest::newRow("success") << QJsonArray{QJsonObject{{"key", "t1"}, {"ended", 5}, {"outcome", "done"}}} << "ov3_done"
                                 << "ov3_feed_done|name=One|r= @#5af27a" << 70;
        QTest::newRow("failure") << QJsonArray{QJsonObject{{"key", "t1"}, {"ended", 5}, {"outcome", "error"}, {"reason", "timeout"}}}
                                 << "ov3_fail|r=ov3_reason_timeout" << "ov3_feed_fail|name=One|r=ov3_reason_timeout @#ff6b5a" << 0;
        QTest::newRow("no record") << QJsonArray{} << "" << "" << 0;
    }
    void finishing() {
        QFETCH(QJsonArray, recent);
        QFETCH(QString, bubble);
        QFETCH(QString, feed);
        QFETCH(int, confetti);
        LiveScene s;
        s.layer->apply(liveVpsDoc({liveTask("t1", "running", {}, {{"short", "One"}, {"name", "pirum"}})}));
        const OActorP a = s.fig("t1");
        // Counted before the finish, so that the failure case can show that exactly one particle,
        // the "!", was added.
        const size_t particles = s.sim->particles.size();
        s.layer->apply(liveVpsDoc({}, recent));
        QVERIFY(s.record("t1").finished);
        QCOMPARE(s.record("t1").target, QStringLiteral("leaving"));
        QCOMPARE(a->bubble.value_or(QString()), bubble);
        QCOMPARE(s.feedLines.join(';'), feed);
        QCOMPARE(s.confettiThrown.isEmpty() ? 0 : std::get<2>(s.confettiThrown.front()), confetti);
        if (confetti) {
            QCOMPARE(s.record("t1").celebrateUntil, s.sim->t + 2.6);
            s.run(0.5);
            // Half a second is well within the 2.6 of celebration, during which the pose switches
            // back and forth; either one may be showing at this moment.
            QVERIFY(a->pose == u"talk" || a->pose == u"stand");
            QCOMPARE(a->dir, QStringLiteral("down"));
        }
        if (bubble.startsWith("ov3_fail")) {
            QCOMPARE(a->tagColor, QStringLiteral("#ff6b5a"));
            QCOMPARE(s.sim->particles.size(), particles + 1);
            QCOMPARE(s.sim->particles.back().text, std::optional<QString>("!"));
            // A failed task does not go straight to the elevator. It walks to the hub first and
            // stands there, and after 24 more it must still not be on its way out.
            QVERIFY(s.runUntil([&] { return a->spot && a->spot->room->key == u"hub" && a->state == u"arrived"; }, 90));
            QCOMPARE(a->pose, QStringLiteral("stand"));
            s.run(24);
            QVERIFY(!a->intent || a->intent->kind != u"leaving");
        }
        // Every way of finishing ends with the figure gone by elevator.
        QVERIFY(s.runUntil([&] { return a->removed; }, 120));
        // The record is still in recent after the figure has gone. Applying it again must neither
        // bring the figure back nor repeat the announcement.
        s.layer->apply(liveVpsDoc({}, recent));
        QVERIFY(!s.fig("t1"));
        QCOMPARE(s.feedLines.join(';'), feed);  // never announced twice
    }

    // Finishes in the first document are old news, so x is remembered without feed or confetti and
    // stays silent when listed again. y first appears in a later document and is announced once,
    // although it never had a figure. Its outcome "no" counts as a failure, with an empty reason.
    void oldFinishesAreOnlyRememberedAndRecentOnlyTasksAnnouncedOnce() {
        LiveScene s;
        const QJsonArray old{QJsonObject{{"key", "x"}, {"ended", 1}, {"outcome", "done"}, {"short", "X"}}};
        s.layer->apply(liveVpsDoc({}, old));
        s.layer->apply(liveVpsDoc({}, old));
        QVERIFY(s.feedLines.isEmpty());
        QVERIFY(s.confettiThrown.isEmpty());
        const QJsonArray later{old[0], QJsonObject{{"key", "y"}, {"ended", 2}, {"outcome", "no"}, {"short", "Y"}}};
        s.layer->apply(liveVpsDoc({}, later));
        s.layer->apply(liveVpsDoc({}, later));
        QCOMPARE(s.feedLines, QStringList{"ov3_feed_fail|name=Y|r= @#ff6b5a"});
        QVERIFY(!s.fig("y"));
    }

    // A task can return while its figure is still celebrating: 1 has passed here, and the
    // celebration lasts 2.6. The same figure is then taken back, with the finished mark and the
    // bubble cleared.
    void revivalBeforeLeaving() {
        LiveScene s;
        const QJsonArray tasks{liveTask("t1", "queue", 1)};
        s.layer->apply(liveVpsDoc(tasks));
        const OActorP a = s.fig("t1");
        s.layer->apply(liveVpsDoc({}, {QJsonObject{{"key", "t1"}, {"ended", 1}, {"outcome", "done"}}}));
        QVERIFY(s.record("t1").finished);
        s.run(1);
        s.layer->apply(liveVpsDoc(tasks));
        QVERIFY(!s.record("t1").finished);
        QVERIFY(!a->bubble);
        s.run(30);
        QVERIFY(!a->removed);  // the delayed departure was dropped
        QCOMPARE(s.record("t1").target, QStringLiteral("wait:0"));
        QCOMPARE(a->spot->room->key, QStringLiteral("hub"));
    }

    // A queued task without queue_pos shows "#?", and a later document changes the text on the
    // same figure. bubbleUntil is 0 although the clock has moved on and the bubble still shows, so
    // 0 does not count as a time that has passed.
    void queueBubbleFollowsThePosition() {
        LiveScene s;
        s.layer->apply(liveVpsDoc({liveTask("t1", "queue")}));
        s.run(0.1);
        QCOMPARE(s.fig("t1")->bubble, std::optional<QString>("#?"));
        s.layer->apply(liveVpsDoc({liveTask("t1", "queue", 3)}));
        s.run(0.05);
        QCOMPARE(s.fig("t1")->bubble, std::optional<QString>("#3"));
        QCOMPARE(s.fig("t1")->bubbleUntil, 0.0);
    }

    // The running task takes its text from work.phase and shows it only now and then, hence the
    // wait of up to 13. The quota and paused tasks have no phase, and their state supplies the
    // text instead.
    void runningAndPausedTaskBubbles() {
        LiveScene s;
        s.layer->apply(liveVpsDoc({liveTask("k1", "running", {}, {{"name", "pirum"}, {"work", QJsonObject{{"phase", "testing"}}}}),
                                   liveTask("k2", "quota"), liveTask("k3", "paused")}));
        QVERIFY(s.runUntil([&] { return s.fig("k1")->bubble.has_value(); }, 13));
        QCOMPARE(*s.fig("k1")->bubble, QStringLiteral("\u270E ov3_phase_testing"));
        QCOMPARE(s.fig("k1")->pose, QStringLiteral("type"));
        QCOMPARE(*s.fig("k2")->bubble, QStringLiteral("\u231B ov3_phase_quota"));
        QCOMPARE(s.fig("k2")->bubbleKind, QStringLiteral("alert"));
        QCOMPARE(*s.fig("k3")->bubble, QStringLiteral("\u231B ov3_phase_paused"));
    }

    void taskStartingToRunShowsReadingAndWalks() {
        LiveScene s;
        s.layer->apply(liveVpsDoc({liveTask("t1", "queue", 1, {{"name", "tegami"}})}));
        s.layer->apply(liveVpsDoc({liveTask("t1", "running", {}, {{"name", "tegami"}})}));
        const OActorP a = s.fig("t1");
        // The second document gives no phase, yet the change from queue to running shows "reading"
        // at once, before the walk to the room begins.
        QCOMPARE(a->bubble, std::optional<QString>("\u25B6 ov3_phase_reading"));
        QCOMPARE(s.record("t1").target, QStringLiteral("run:saas:tegami"));
        QVERIFY(s.runUntil([&] { return a->state == u"arrived" && a->spot && a->spot->room->key == u"saas:tegami"; }, 120));
        // The conditional operator binds more loosely than ||, so both kinds of desk lead to
        // "type" and any other spot to "stand".
        QCOMPARE(a->pose, a->spot->kind == u"desk" || a->spot->kind == u"saasdesk" ? QStringLiteral("type") : QStringLiteral("stand"));
    }

    void cheeringAlternatesWithThePoseItHad() {
        LiveScene s;
        const OActorP sitting = s.sim->makeTask(1, {}, "tk0");
        const OActorP standing = s.sim->makeTask(2, {}, "tk0");
        sitting->pose = QStringLiteral("sit");
        for (const OActorP& a : {sitting, standing}) a->cheerUntil = s.t + 2.4;
        QSet<QString> seatedPoses, standingPoses;
        // 60 steps of 0.05 make 3.0, longer than the cheer of 2.4, so the loop also covers its
        // end. Poses are gathered only while cheerUntil is above 0; one figure's value serves for
        // both because they were given the same end.
        for (int i = 0; i < 60; ++i) {
            s.run(0.05);
            if (sitting->cheerUntil > 0) {
                seatedPoses << sitting->pose;
                standingPoses << standing->pose;
            }
        }
        QCOMPARE(seatedPoses, (QSet<QString>{"talk", "sit"}));
        QCOMPARE(standingPoses, (QSet<QString>{"talk", "stand"}));
        QCOMPARE(sitting->cheerUntil, 0.0);
        QCOMPARE(sitting->pose, QStringLiteral("sit"));
        QCOMPARE(standing->pose, QStringLiteral("stand"));
    }

    // The bench has two places for builds and a third for an emulator. The second emulator finds
    // no place and gets no figure.
    void buildsOnBenchesAndQueuePlaces() {
        LiveScene s;
        QJsonArray running{QJsonObject{{"key", "r1"}}, QJsonObject{{"key", "r2"}}};
        QJsonArray emus{QJsonObject{{"key", "e1"}}, QJsonObject{{"key", "e2"}}};
        QJsonObject machine{{"key", "m1"}, {"label", "M1"}, {"online", true}, {"running", running}, {"emulators", emus}};
        // Only q2 has a position of its own. The others take their place in the two lists joined
        // together, counted from 1: q1 gets 1, q3 gets 3 and q4, first in the emulator list, gets
        // 4. r1 is already running, so its queue entry is ignored and it stays a build on the
        // bench.
        QJsonObject queues{{"build", QJsonArray{QJsonObject{{"key", "q1"}}, QJsonObject{{"key", "q2"}, {"pos", 7}}, QJsonObject{{"key", "q3"}}}},
                           {"emu", QJsonArray{QJsonObject{{"key", "q4"}}, QJsonObject{{"key", "r1"}}}}};
        s.layer->apply(QJsonObject{{"builds", QJsonObject{{"available", true}, {"machines", QJsonArray{machine}}, {"queues", queues}}}});
        const OLiveLayer& l = *s.layer;
        QCOMPARE(s.record("r1").kind, QStringLiteral("build"));
        QCOMPARE(s.fig("r1")->spot, l.benches[0].spots[0]);
        QCOMPARE(s.fig("r2")->spot, l.benches[0].spots[1]);
        QCOMPARE(s.fig("r2")->pose, QStringLiteral("type"));
        QCOMPARE(s.record("e1").kind, QStringLiteral("emu"));
        QCOMPARE(s.fig("e1")->spot, l.benches[0].spots[2]);
        QCOMPARE(s.fig("e1")->pose, QStringLiteral("stand"));
        QVERIFY(!s.fig("e2"));
        QCOMPARE(s.record("r1").data.value("mlabel").toString(), QStringLiteral("M1"));
        QCOMPARE(s.fig("e1")->charId->left(2), QStringLiteral("em"));
        QCOMPARE(s.fig("r1")->charId->left(2), QStringLiteral("bd"));
        const QStringList kinds{"queue", "queue", "queue", "qemu"};
        const QList<int> positions{1, 7, 3, 4};
        for (int k = 0; k < 4; ++k) {
            const QString key = QStringLiteral("q%1").arg(k + 1);
            QCOMPARE(s.record(key).kind, kinds[k]);
            QCOMPARE(s.record(key).pos, positions[k]);
            // The place in the corridor follows the order in the lists, not the number shown: q2
            // carries "#7" but stands on the second spot.
            QCOMPARE(s.fig(key)->spot, l.queueSpots[size_t(k)]);
        }
        QCOMPARE(s.record("r1").target, QStringLiteral("build:1:42"));
        s.run(0.1);
        QCOMPARE(s.fig("q2")->bubble, std::optional<QString>("#7"));
        QCOMPARE(s.fig("r1")->dir, QStringLiteral("up"));

        // A queued build that starts running changes kind, drops its number and walks to the bench.
        machine.insert("running", QJsonArray{QJsonObject{{"key", "q1"}}});
        machine.insert("emulators", QJsonArray{});
        s.layer->apply(QJsonObject{{"builds", QJsonObject{{"available", true}, {"machines", QJsonArray{machine}}}}});
        QCOMPARE(s.record("q1").kind, QStringLiteral("build"));
        QVERIFY(!s.fig("q1")->bubble);
        // The target is checked and not the spot, since q1 is still walking. It is given r1's
        // place in the same document that retires r1.
        QCOMPARE(s.fig("q1")->target, l.benches[0].spots[0]);
        QVERIFY(s.record("r1").finished);  // retired without a record
        QVERIFY(s.runUntil([&] { return s.fig("q1")->state == u"arrived"; }, 30));
        QCOMPARE(s.fig("q1")->pose, QStringLiteral("type"));
        QCOMPARE(s.feedLines, QStringList());  // no record, nothing to announce
    }

    void buildFailureStaysThenLeaves() {
        LiveScene s;
        const QJsonObject m{{"key", "m1"}, {"online", true}, {"running", QJsonArray{QJsonObject{{"key", "b1"}, {"name", "app"}}}}};
        s.layer->apply(QJsonObject{{"view", "full"}, {"builds", QJsonObject{{"available", true}, {"machines", QJsonArray{m}}}}});
        const OActorP a = s.fig("b1");
        const QJsonObject rec{{"key", "b1"}, {"ended", 3}, {"ok", false}, {"name", "app"}, {"reason", "lint"}};
        // The build is gone from the machines and has a record with ok false, so it fails rather
        // than simply vanishing. The full view is what lets the feed use "app" as the name.
        s.layer->apply(QJsonObject{{"view", "full"}, {"builds", QJsonObject{{"available", true}, {"recent", QJsonArray{rec}}}}});
        QCOMPARE(a->bubble, std::optional<QString>("ov3_b_failed"));
        QCOMPARE(s.feedLines, QStringList{"ov3_feed_build_fail|name=app|r=ov3_reason_lint @#ff6b5a"});
        QCOMPARE(s.layer->statusLine(*a), QStringLiteral("ov3_b_failed"));
        s.run(14);
        QCOMPARE(a->spot, s.layer->benches[0].spots[0]);  // still at its place
        // Together with the run of 14 before it, this fixes the stay of a failed build at between
        // 14 and 17.
        QVERIFY(s.runUntil([&] { return a->intent && a->intent->kind == u"leaving"; }, 3));
    }

    // Load is the used slots of builds and emulators together over their joined total: (2 + 1) /
    // (4 + 0) = 0.75. Without totals it is 0 instead of a division by zero, and 5 of 2 is capped
    // at 1. Negative values mark special states: -1 for no machine and -2 for a machine that is
    // not online.
    void rackState_data() {
        QTest::addColumn<QJsonValue>("machine");
        QTest::addColumn<double>("state");
        QTest::newRow("no machine") << QJsonValue() << -1.0;
        // The text "true" is not the JSON value true, so this machine counts as offline.
        QTest::newRow("offline") << QJsonValue(QJsonObject{{"online", "true"}}) << -2.0;
        QTest::newRow("three quarters") << QJsonValue(QJsonObject{{"online", true}, {"build", QJsonObject{{"used", 2}, {"total", 4}}},
                                                                  {"emu", QJsonObject{{"used", 1}, {"total", 0}}}})
                                        << 0.75;
        QTest::newRow("idle, no totals") << QJsonValue(QJsonObject{{"online", true}}) << 0.0;
        QTest::newRow("capped") << QJsonValue(QJsonObject{{"online", true}, {"build", QJsonObject{{"used", 5}, {"total", 2}}}}) << 1.0;
    }
    void rackState() {
        QFETCH(QJsonValue, machine);
        QFETCH(double, state);
        LiveScene s;
        const QJsonArray machines = machine.isObject() ? QJsonArray{machine} : QJsonArray{};
        s.layer->apply(QJsonObject{{"builds", QJsonObject{{"available", true}, {"machines", machines}}}});
        // Optionals are compared with plain ==, without the tolerance QCOMPARE has for bare
        // doubles, so a new row needs a value that comes out exact, as 0.75 does.
        QCOMPARE(s.layer->rackState(s.layer->benches[0].racks.front()), std::optional<double>(state));
        const OObj* other = nullptr;
        for (const OObj& o : s.world->objs)
            if (o.kind != u"rack") other = &o;
        // An object that is not a rack gives an empty optional, which differs from the -1 of a
        // rack without a machine.
        QCOMPARE(s.layer->rackState(other), std::optional<double>());
    }

    // The word before a colon is used as the short name, unless it is a single letter, where the
    // text stays whole. Longer names are cut to 22 characters, also when the colon comes only
    // after 25. The cut counts whole characters, so 22 emoji remain although they fill 44 UTF-16
    // units.
    void shortBuildNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("word before colon") << "pirum-ios: release" << "pirum-ios";
        QTest::newRow("one letter before colon") << "a: release" << "a: release";
        QTest::newRow("thirty letters") << "abcdefghijklmnopqrstuvwxyz1234" << "abcdefghijklmnopqrstuv";
        QTest::newRow("colon after 25") << "abcdefghijklmnopqrstuvwxy: z" << "abcdefghijklmnopqrstuv";
        QTest::newRow("emoji not split") << QString::fromUtf8("🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀") << QString::fromUtf8("🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀");
    }
    void shortBuildNames() {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        LiveScene s;
        s.layer->apply(QJsonObject{{"view", "full"}});
        QCOMPARE(s.layer->buildFigures().jobShort(QJsonObject{{"name", name}}, "build"), shortName);
    }

    void buildStepBubbleOnlyInTheFullView() {
        for (const bool fullView : {true, false}) {
            LiveScene s;
            // An emoji takes two UTF-16 units, so the 34 that remain of 40 show that the step text
            // is cut by whole characters. The hammer and the space come on top of the 34.
            const QString step = QString::fromUtf8("😀").repeated(40);
            const QJsonObject m{{"key", "m1"}, {"online", true}, {"running", QJsonArray{QJsonObject{{"key", "b1"}, {"step", step}}}}};
            s.layer->apply(QJsonObject{{"view", fullView ? "full" : "none"}, {"builds", QJsonObject{{"available", true}, {"machines", QJsonArray{m}}}}});
            s.run(13);
            const OActorP a = s.fig("b1");
            if (fullView) {
                QVERIFY(s.runUntil([&] { return a->bubble.has_value(); }, 13));
                QCOMPARE(*a->bubble, QString::fromUtf8("🔨 ") + QString::fromUtf8("😀").repeated(34));
            } else {
                QVERIFY(!a->bubble);
            }
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition it refers to.
QUILTA_TEST(OfficeLiveTest)
#include "test_office_live.moc"
