// The live rebuild against the fake office endpoint: a new map revision rebuilds the office once,
// names its new rooms in the feed, waits while something is selected, and an art-only change
// fetches no map.
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"
#include "office/office_view_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace {

// The manifest answered to the "v3" call. Its two revisions are the keys under which the rig
// stores the "mapa" and "arte" documents, so a test announces a change by storing a document under
// a new key and then answering with a manifest that names it. Changing only one argument makes a
// map-only or an art-only change.
QJsonObject rebuildManifest(const QString& map, const QString& art) {
    return QJsonObject{{"view", "none"}, {"manifest", QJsonObject{{"map_rev", map}, {"art_rev", art}}}};
}

QJsonObject rebuildFloor(const QJsonArray& rooms) { return QJsonObject{{"level", 3}, {"cols", 2}, {"rooms", rooms}}; }

// The key is what `roomOf` looks a room up by, the name is what the feed shows: "studio" is found
// in the world, "Studio" is read in the feed line.
QJsonObject rebuildRoom(const QString& key, const QString& name) {
    return QJsonObject{{"key", key}, {"name", name}, {"kind", "game"}, {"color", "#ff5a8a"}};
}

// A booted office at map m1 and art a1, with the one room g0. `env` is declared before `view`, so
// the view is destroyed first, while the fake servers it talks to still exist.
struct RebuildRig {
    OfficeViewEnv env;
    std::unique_ptr<OfficeView> view;

    RebuildRig() {
        env.office.answers.insert(QStringLiteral("v3"), rebuildManifest("m1", "a1"));
        env.office.documents[QStringLiteral("mapa")].insert(
            QStringLiteral("m1"), QJsonObject{{"rev", "m1"}, {"floors", QJsonArray{rebuildFloor({rebuildRoom("g0", "Arcade")})}}});
        env.office.documents[QStringLiteral("arte")].insert(QStringLiteral("a1"), QJsonObject{{"rev", "a1"}, {"agents", QJsonObject{}}});
        view = env.makeView();
    }
    // False when the boot does not finish or finishes with a loading error. The two feed texts are
    // replaced by short English ones after the boot, so the tests can compare whole feed lines
    // whatever the language; `{n}` takes the room names.
    bool boot() {
        if (!env.booted(*view) || !view->loader().loading().error.isEmpty()) return false;
        QJsonObject texts = view->scene().texts();
        texts.insert(QStringLiteral("ov3_map_new_rooms"), QStringLiteral("New: {n}"));
        texts.insert(QStringLiteral("ov3_map_changed"), QStringLiteral("Changed"));
        view->scene().setLayoutTexts(texts);
        return true;
    }
    // Runs the view's timers until the rebuild count reaches `n` (or time runs out).
    bool rebuilt(int n, int rounds = 40) {
        // `n` is the total since the view was made, not a number of further rebuilds. Each round
        // moves the clock on by one second, 40 by default, then waits in real time for the
        // replies. That wait ends at once when no rebuild is under way, so idle rounds cost
        // little.
        for (int i = 0; i < rounds && view->loader().rebuildsDone() < n; ++i) {
            env.advance(1000);
            waitUntil([this, n] { return view->loader().rebuildsDone() >= n || !view->loader().rebuilding(); }, 5000);
        }
        return view->loader().rebuildsDone() >= n;
    }
};

}  // namespace

class OfficeRebuildTest : public QObject {
    Q_OBJECT
private slots:
    void newRoomsAreNamedOnce() {
        RebuildRig rig;
        QVERIFY(rig.boot());
        QCOMPARE(rig.view->loader().mapRev(), QStringLiteral("m1"));
        // The new map is stored before the manifest names it, so the fetch that follows finds its
        // document. It keeps g0 and adds two rooms.
        rig.env.office.documents[QStringLiteral("mapa")].insert(
            QStringLiteral("m2"),
            QJsonObject{{"rev", "m2"},
                        {"floors", QJsonArray{rebuildFloor({rebuildRoom("g0", "Arcade"), rebuildRoom("lab", "Lab"),
                                                            rebuildRoom("studio", "Studio")})}}});
        rig.env.office.answers.insert(QStringLiteral("v3"), rebuildManifest("m2", "a1"));
        QVERIFY(rig.rebuilt(1));
        QCOMPARE(rig.view->loader().mapRev(), QStringLiteral("m2"));
        QVERIFY(rig.view->scene().world()->roomOf(QStringLiteral("studio")));
        // Only rooms absent from m1 are named, joined by a comma: Arcade was there before, so
        // `{n}` becomes "Lab, Studio". The newest feed line is at the front.
        QCOMPARE(rig.view->scene().feed().front().text, QStringLiteral("New: Lab, Studio"));
        QCOMPARE(rig.view->scene().feed().front().color, QStringLiteral("#8fd6ff"));
        // Later polls see the recorded revision: no second rebuild, no second fetch.
        rig.env.advance(12000);
        QCOMPARE(rig.view->loader().rebuildsDone(), 1);
        // One fetch of m1 at boot and one of m2 for the rebuild; a third would mean that a later
        // poll took m2 for new again.
        QCOMPARE(rig.env.office.calls(QStringLiteral("mapa")).size(), 2);
        QVERIFY(!rig.view->loader().rebuilding());
    }

    void waitsWhileSomethingIsSelected() {
        RebuildRig rig;
        QVERIFY(rig.boot());
        OfficeScene& scene = rig.view->scene();
        // Calling `front()` on an empty list is undefined, so the list is checked first.
        QVERIFY(!scene.sim()->actors.empty());
        scene.select(scene.sim()->actors.front(), 0);
        QVERIFY(scene.hasSelection());
        rig.env.office.documents[QStringLiteral("arte")].insert(QStringLiteral("a2"), QJsonObject{{"rev", "a2"}, {"agents", QJsonObject{}}});
        // The map revision stays m1 and only the art moves to a2.
        rig.env.office.answers.insert(QStringLiteral("v3"), rebuildManifest("m1", "a2"));
        rig.env.advance(12000);
        // The rebuild is already under way here, yet six more seconds must not complete it while
        // the selection lasts. Without this check, a count of 0 could also mean that the change
        // had not been noticed.
        QVERIFY(waitUntil([&] { return rig.view->loader().rebuilding(); }, 5000));
        rig.env.advance(6000);
        QCOMPARE(rig.view->loader().rebuildsDone(), 0);
        scene.closeCard();
        QVERIFY(rig.rebuilt(1));
        // Only the art changed: the map was not asked for again.
        QCOMPARE(rig.env.office.calls(QStringLiteral("mapa")).size(), 1);
        // No room is new, so the feed gets the general text instead of the one with names.
        QCOMPARE(rig.view->scene().feed().front().text, QStringLiteral("Changed"));
        QCOMPARE(rig.view->loader().artRev(), QStringLiteral("a2"));
    }
};

QUILTA_TEST(OfficeRebuildTest)
#include "test_office_rebuild.moc"
