// A simulation and its live work layer fed a scripted sequence of documents over simulated minutes.
#include "office/office_live_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// The layer's figures as text, in key order.
QByteArray runFigures(const OLiveLayer& l) {
    QByteArray out;
    // The list is copied because the layer is const here. Sorting by key keeps the order in which
    // figures were added out of the text.
    std::vector<std::pair<QString, OActorP>> list = l.actors;
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, a] : list) {
        // Each actor in the list must have a record, as the result is used without a check.
        const OLiveFigure& rec = *l.figureData(*a);
        out += key.toUtf8() + ' ' + rec.kind.toUtf8() + ' ' + rec.target.toUtf8() + (rec.finished ? " finished" : "") +
               (a->visible ? " shown" : " hidden") + ' ' + a->pose.toUtf8() + "\n";
    }
    return out;
}

// The dump joins the simulation's state and the layer's figures, so one comparison covers both.
// The feed and sales gather over the whole script.
struct ScriptedRun {
    QByteArray dump;
    QStringList feed;
    QStringList sales;
    int confetti = 0;
};

// Live document, work-queue document, a minute of work, the next document, two minutes more.
ScriptedRun runScript(LiveScene& s, const std::function<void(const QString& stage)>& check = {}) {
    // The simulation gets its people and world before the layer's first document, so the layer
    // finds the agents already there when it places its figures.
    s.sim->applyData(simDoc("office_live_first.json"));
    s.sim->applyWorld(simDoc("office_world_doc.json"));
    s.layer->apply(v3First());
    if (check) check("first");
    // Twelve steps of 5 s make the minute. The same document is applied again after each step, so
    // the script also shows that a repeat brings no new feed lines, sales or confetti.
    for (int k = 0; k < 12; ++k) {
        s.run(5);
        s.layer->apply(v3First());
    }
    if (check) check("working");
    s.layer->apply(v3Next());
    if (check) check("next");
    for (int k = 0; k < 24; ++k) {
        s.run(5);
        // k == 2 is the end of the third 5 s step, so exactly 15 s have passed since the new
        // document was first applied. The check runs before the document is repeated.
        if (k == 2 && check) check("after 15 s");
        s.layer->apply(v3Next());
    }
    if (check) check("end");
    return {dumpSim(*s.sim) + runFigures(*s.layer), s.feedLines, s.sales, int(s.confettiThrown.size())};
}

}  // namespace

class OfficeLiveRunTest : public QObject {
    Q_OBJECT

private slots:
    void scriptedMinutes() {
        LiveScene s;
        // These pointers outlive the stage that sets them. Later stages need them to read actors
        // that can no longer be found by key.
        OActorP pirumTask, failedBuild, aiko, ben;
        // A failed check returns from this lambda only. The test is marked as failed, but the
        // script still runs on through the later stages.
        const ScriptedRun r = runScript(s, [&](const QString& stage) {
            if (stage == u"first") {
                pirumTask = s.fig("t-pirum-01");
                failedBuild = s.fig("b-101");
                aiko = s.fig("c-aiko");
                ben = s.fig("c-ben");
                QVERIFY(s.feedLines.isEmpty());
                QCOMPARE(s.layer->presence.figures.size(), size_t(2));  // the unavailable room gets nobody
                QVERIFY(!s.person(101)->visible);                        // Haru's own actor gives way to the figure
            } else if (stage == u"working") {
                QCOMPARE(pirumTask->spot->room->key, QStringLiteral("saas:pirum"));
                QCOMPARE(pirumTask->pose, QStringLiteral("type"));
                QCOMPARE(failedBuild->pose, QStringLiteral("type"));
                QCOMPARE(s.layer->rackState(s.layer->benches[0].racks.front()), std::optional<double>(0.5));
                QCOMPARE(s.layer->rackState(s.layer->benches[1].racks.front()), std::optional<double>(-2));
                QCOMPARE(s.layer->rackState(s.layer->benches[2].racks.front()), std::optional<double>(-1));
            } else if (stage == u"next") {
                // The first stage after the new document sees figures that have ended but not yet
                // left: records are marked finished or failed, bubbles are up, and nobody has had
                // time to move.
                QVERIFY(s.record("t-pirum-01").finished);
                QCOMPARE(pirumTask->bubble, std::optional<QString>("ov3_done"));
                QVERIFY(s.record("b-101").failure.has_value());
                QCOMPARE(failedBuild->bubble, std::optional<QString>("ov3_b_failed"));
                QVERIFY(s.record("c-aiko").finished);
                QVERIFY(s.record("c-ben").serving);
                // A task that is new in a later document starts as arriving, unlike those of the
                // first document, which are placed at once. By the last stage it stands in the
                // hub.
                QCOMPARE(s.record("t-tegami-05").target, QStringLiteral("arriving"));
                QCOMPARE(s.record("b-102").kind, QStringLiteral("build"));
                QCOMPARE(s.layer->attendantOf(35)->bubble, std::optional<QString>("ov3_recep_call"));
            } else if (stage == u"after 15 s") {
                QVERIFY(!failedBuild->removed);  // a failed build stays 15 s at its bench
                // The finished task is already on its way out while the failed build is still at
                // its bench.
                QVERIFY(pirumTask->intent && pirumTask->intent->kind == u"leaving");
            } else if (stage == u"end") {
                QVERIFY(pirumTask->removed);
                QVERIFY(failedBuild->removed);
                QVERIFY(aiko->removed);
                QVERIFY(!s.fig("t-pirum-01") && !s.fig("b-101") && !s.fig("c-aiko"));
                // Ben has taken the counter spot that Aiko held in the first document.
                QCOMPARE(ben->spot, s.layer->servingSpots[0]);
                const OActorP tegami = s.fig("t-tegami-05");
                QVERIFY(tegami->visible);
                QCOMPARE(tegami->spot->room->key, QStringLiteral("hub"));
                QCOMPARE(s.record("t-kanri-02").target, QStringLiteral("run:saas:kanri"));
                QCOMPARE(s.fig("t-kanri-02")->spot->room->key, QStringLiteral("saas:kanri"));
                QCOMPARE(s.fig("e-202")->spot, s.layer->benches[1].spots[0]);
                QVERIFY(s.fig("c-emi")->visible);
                // Emi sits on the third sofa, although Ben has left the first by now.
                QCOMPARE(s.fig("c-emi")->spot, s.layer->lobbySofas[2]);
                QVERIFY(!s.layer->presence.figureOf("p-nuvo"));
            }
        });
        // Four lines in all, although the two documents were applied 38 times between them. The r
        // argument stays empty where there is no reason to give.
        QCOMPARE(r.feed, (QStringList{
                              "ov3_feed_done|name=Pirum invoices|r= @#5af27a",
                              "ov3_feed_start|name=Tegami filters|r= @#ffd166",
                              "ov3_feed_build_fail|name=pirum-ios: release build|r=ov3_reason_tests @#ff6b5a",
                              "ov3_feed_recep|n=3 @#8fd6ff",
                          }));
        QCOMPARE(r.sales, QStringList{"saas:tegami Tegami Mail 480"});
        QCOMPARE(r.confetti, 1);
    }

    // Text that is not valid JSON would turn into an empty object here, so the counts below also
    // show that the demo document was really read.
    void demoDocumentAppliesCleanly() {
        LiveScene s;
        QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_v3.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(s.layer->apply(QJsonDocument::fromJson(file.readAll()).object()).isEmpty());
        QCOMPARE(s.layer->actors.size(), size_t(11));
        QCOMPARE(s.layer->attendants.size(), size_t(2));
        QCOMPARE(s.layer->presence.figures.size(), size_t(2));
    }

    // Both scenes are built with the same value and run one after the other in one process. A
    // difference would point to something outside the script, such as the real clock, an unstable
    // order or state left over from the first run.
    void sameScriptSameScene() {
        LiveScene a(11), b(11);
        const ScriptedRun ra = runScript(a), rb = runScript(b);
        QCOMPARE(ra.dump, rb.dump);
        QCOMPARE(ra.feed, rb.feed);
    }
};

QUILTA_TEST(OfficeLiveRunTest)
#include "test_office_live_run.moc"
