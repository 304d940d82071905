// What the walls show: live figures on the wall screens, desk monitors, signs and the elevator
// cars with their doors and riders.
#include "office/sim/office_sim.h"
#include "office/view/office_painter.h"
#include "office/view/painter_walls.h"
#include "office/world/office_world.h"
#include "office/office_sim_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::office;
using namespace quilta::test::office;

namespace {

// Finds one item with exactly this position, size and colour. Doubles are compared with ==, so
// callers must give the very pixels the painter arrives at, and a rectangle painted in two pieces
// does not match.
bool wallHas(const std::vector<OfficePaintItem>& items, double x, double y, double w, double h, quint32 argb) {
    for (const OfficePaintItem& i : items)
        if (i.key == u"white" && i.x == x && i.y == y && i.w == w && i.h == h && i.argb == argb) return true;
    return false;
}
// Counts items of any key, and a single letter is made of several pixel items. Callers therefore
// compare with 0 where the number depends on letter shapes.
int wallCountColour(const std::vector<OfficePaintItem>& items, quint32 argb) {
    return int(std::count_if(items.begin(), items.end(), [argb](const OfficePaintItem& i) { return i.argb == argb; }));
}

}  // namespace

// Each slot builds its own scene and painter, so the order of the tests does not matter. QtTest
// pairs a slot with the function of the same name plus _data and runs it once per row; both names
// have to change together.
class OfficeWallsTest : public QObject {
    Q_OBJECT
private slots:
    // The bar is the load in percent of 26 px, rounded and held between 1 and 26: 85 gives 22.1
    // and so 22, 250 would give 65 and stops at 26, 0 still paints 1 px.
    void serverGauge_data() {
        QTest::addColumn<double>("load");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("width");
        // Gauge of a 48-px screen: 26 px wide.
        QTest::newRow("85 green") << 85.0 << 0xFF5AF27Au << 22.0;
        // 85.5 gives 22.23, the same 22 px as 85, so these two rows differ in colour alone and pin
        // the limit: 85 itself is still green.
        QTest::newRow("85.5 red") << 85.5 << 0xFFFF5E5Eu << 22.0;
        QTest::newRow("250 full") << 250.0 << 0xFFFF5E5Eu << 26.0;
        QTest::newRow("0 one pixel") << 0.0 << 0xFF5AF27Au << 1.0;
    }
    void serverGauge() {
        QFETCH(double, load);
        QFETCH(quint32, colour);
        QFETCH(double, width);
        SimScene scene;
        scene.sim->live = QJsonObject{{QStringLiteral("metrics"), QJsonObject{{QStringLiteral("load_percent"), load}}}};
        // With ww left unset the screen falls back to its 48 px. The gauge starts 17 px in and 5
        // px down, at 117 and 15 for this position.
        OWallDecor d;
        d.kind = QStringLiteral("screen");
        d.show = QStringLiteral("server");
        d.x = 100;
        d.y = 10;
        OfficePainter p;
        OfficeWallItems(p).screen(d, *scene.sim, OfficeEnv{}, 0);
        QVERIFY(wallHas(p.items, 117, 15, width, 3, colour));
    }

    void roomOperations_data() {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("twoRows");
        QTest::newRow("zr reads room 15") << "zr" << "15" << true;
        QTest::newRow("clients") << "clients" << "clients" << false;
    }
    void roomOperations() {
        QFETCH(QString, show);
        QFETCH(QString, room);
        QFETCH(bool, twoRows);
        SimScene scene;
        // Both data rows get reports and tasks alike, so a missing second row on the "clients"
        // screen is the screen's choice and not a lack of data.
        const QJsonObject ops{{QStringLiteral("reports"), QJsonObject{{QStringLiteral("open"), 3}, {QStringLiteral("done"), 4}}},
                              {QStringLiteral("tasks"), QJsonObject{{QStringLiteral("open"), 5}, {QStringLiteral("done"), 6}}}};
        scene.sim->live = QJsonObject{
            {QStringLiteral("room_operations"), QJsonObject{{QStringLiteral("rooms"), QJsonObject{{room, ops}}}}}};
        OWallDecor d;
        d.kind = QStringLiteral("screen");
        d.show = show;
        d.ww = 64;
        OfficePainter p;
        OfficeWallItems(p).screen(d, *scene.sim, OfficeEnv{}, 0);
        // "R" in orange on row 1; "T" in blue on row 2 only for "zr".
        QVERIFY(wallCountColour(p.items, 0xFFFF9F43u) > 0);
        QCOMPARE(wallCountColour(p.items, 0xFF57B8FFu) > 0, twoRows);
        // The open counter "3" is printed in white at x + 12.
        QVERIFY(std::any_of(p.items.begin(), p.items.end(), [](const OfficePaintItem& i) { return i.argb == 0xFFFFFFFFu && i.x >= 12 && i.x < 15 && i.y >= 4 && i.y < 9; }));
    }

    // Counters may arrive as strings, here 500 digits long. At 4 px per character an uncut number
    // would run 2000 px, so both the number of items and their x are bounded.
    void longCounterStaysOnTheScreen() {
        SimScene scene;
        const QString flood(500, u'9');
        scene.sim->live = QJsonObject{
            {QStringLiteral("processing"),
             QJsonObject{{QStringLiteral("resolver"), QJsonObject{{QStringLiteral("total"), flood}}}}},
            {QStringLiteral("room_operations"),
             QJsonObject{{QStringLiteral("rooms"),
                          QJsonObject{{QStringLiteral("15"), QJsonObject{{QStringLiteral("reports"),
                                                                          QJsonObject{{QStringLiteral("open"), flood}}}}}}}}}};
        // Each screen meets the long number on its own path: "hub" in the resolver total, "zr" in
        // the open reports of room 15.
        for (const char* show : {"hub", "zr"}) {
            OWallDecor d;
            d.kind = QStringLiteral("screen");
            d.show = QString::fromLatin1(show);
            d.ww = 80;
            OfficePainter p;
            OfficeWallItems(p).screen(d, *scene.sim, OfficeEnv{}, 0);
            QVERIFY2(p.items.size() < 1500, show);
            // The bound is 80 + 56 = 136: the screen's width plus 14 characters of 4 px.
            for (const OfficePaintItem& i : p.items) QVERIFY2(i.x < 80 + 4 * 14, show);
        }
    }

    void hubCountsDistinctAgentsAndShowsOfficeTime() {
        SimScene scene;
        // Agent 1 has two entries but counts once, so three entries give 2. The number after the
        // slash is the length of the agents array, 3.
        scene.sim->live = QJsonObject{
            {QStringLiteral("working"), QJsonArray{QJsonObject{{QStringLiteral("agent_uid"), 1}},
                                                    QJsonObject{{QStringLiteral("agent_uid"), 1}},
                                                    QJsonObject{{QStringLiteral("agent_uid"), 2}}}},
            {QStringLiteral("agents"), QJsonArray{1, 2, 3}}};
        OWallDecor d;
        d.kind = QStringLiteral("screen");
        d.show = QStringLiteral("hub");
        d.ww = 80;
        d.hh = 28;
        OfficeEnv env;
        env.hour = 9;
        env.minute = 5;
        OfficePainter p;
        OfficeWallItems(p).screen(d, *scene.sim, env, 0);
        // The expected text goes through text() into a second painter, which keeps letter shapes
        // out of the test. Each of its 1 by 1 pixels has to turn up in the screen's output;
        // further items there are ignored.
        OfficePainter ref;
        ref.text(QStringLiteral("AI 2/3"), 5, 5, 0xFF5AF2D6u);
        // Five characters of 4 px take 20 and 4 px stay free at the right edge, so x is 56. Hour 9
        // and minute 5 are padded to two digits.
        ref.text(QStringLiteral("09:05"), 80 - 4 - 20, 13, 0xFFFFD08Au);
        for (const OfficePaintItem& i : ref.items) QVERIFY(wallHas(p.items, i.x, i.y, 1, 1, i.argb));
    }

    void cascadeBars() {
        SimScene scene;
        // Heights are relative to the busiest engine: 10 calls fill 13 px, 5 give 6.5, rounded up
        // to 7. The bars stand on y = 26 - 3 - 2 = 21, so their tops lie at 8, 20 and 14.
        scene.sim->live = QJsonObject{
            {QStringLiteral("ai_usage"),
             QJsonObject{{QStringLiteral("engines"),
                          QJsonArray{QJsonObject{{QStringLiteral("calls_24h"), 10}, {QStringLiteral("active"), true}},
                                     QJsonObject{{QStringLiteral("calls_24h"), 0}, {QStringLiteral("active"), false}},
                                     QJsonObject{{QStringLiteral("calls_24h"), 5}, {QStringLiteral("active"), true},
                                                 {QStringLiteral("group"), QStringLiteral("ovik")}}}}}}};
        OWallDecor d;
        d.kind = QStringLiteral("screen");
        d.show = QStringLiteral("cascade");
        d.ww = 88;
        d.hh = 26;
        OfficePainter p;
        OfficeWallItems(p).screen(d, *scene.sim, OfficeEnv{}, 0);
        // Pitch 26, bars 24 wide; full height 13; an engine with 0 calls keeps 1 px.
        QVERIFY(wallHas(p.items, 4, 26 - 3 - 2 - 13, 24, 13, 0xFF57B8FFu));
        QVERIFY(wallHas(p.items, 30, 26 - 3 - 2 - 1, 24, 1, 0xFF4A4F5Cu));
        QVERIFY(wallHas(p.items, 56, 26 - 3 - 2 - 7, 24, 7, 0xFF7A5CFFu));
    }

    // "recent" and a state the painter does not know share one colour, so an unexpected state
    // shows a document and not a dark screen.
    void monitorStates_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<quint32>("screen");
        QTest::newRow("off") << "off" << 0xFF141821u;
        QTest::newRow("chat") << "chat" << 0xFFEEF2F7u;
        QTest::newRow("recent is a document") << "recent" << 0xFFE8EDF3u;
        QTest::newRow("unknown is a document") << "whatever" << 0xFFE8EDF3u;
    }
    void monitorStates() {
        QFETCH(QString, state);
        QFETCH(quint32, screen);
        OObj o;
        o.kind = QStringLiteral("monitor");
        o.x = 10;
        o.y = 20;
        o.screen = state;
        OfficePainter p;
        OfficeWallItems(p).monitor(o, 1.0);
        QVERIFY(wallHas(p.items, 11, 21, 14, 9, screen));
        // The sprite has to come after the screen fill in the list. back() needs a non-empty list,
        // which the check before it ensures, because a failed QVERIFY leaves the function.
        QCOMPARE(p.items.back().key, QStringLiteral("monitor"));
    }

    // A shut leaf is 15 px wide. 0.5 opens 7.5 px, rounded to 8, and leaves 7. 0.05 would round
    // from 0.75 to 1 px, yet it counts as shut; 1 opens all 15.
    void elevatorDoor_data() {
        QTest::addColumn<double>("door");
        QTest::addColumn<double>("leaf");
        QTest::newRow("0.5 opens 8 px") << 0.5 << 7.0;
        QTest::newRow("0.05 stays shut") << 0.05 << 15.0;
        QTest::newRow("1 fully open") << 1.0 << 0.0;
    }
    void elevatorDoor() {
        QFETCH(double, door);
        QFETCH(double, leaf);
        SimScene scene;
        OElevator car;
        car.x = 200;
        car.door = door;
        car.pos = 2.6;
        OfficePainter p;
        OfficeWallItems(p).elevator(car, *scene.sim);
        // A fully open door must paint no leaf at all, so that row searches for the leaf colour
        // anywhere and not for an item of width 0.
        if (leaf > 0) QVERIFY(wallHas(p.items, 203, 23, leaf, 25, 0xFFAAB4C3u));
        else QVERIFY(!std::any_of(p.items.begin(), p.items.end(), [](const OfficePaintItem& i) { return i.argb == 0xFFAAB4C3u; }));
        // Level 2.6 shows 3, in green while the car moves.
        OfficePainter ref;
        ref.text(QStringLiteral("3"), 211, 16, 0xFF5AF27Au);
        for (const OfficePaintItem& i : ref.items) QVERIFY(wallHas(p.items, i.x, i.y, 1, 1, i.argb));
    }

    void elevatorRiders() {
        SimScene scene;
        OElevator car;
        car.x = 100;
        car.door = 1;
        std::vector<OActorP> riders;
        for (int i = 0; i < 5; ++i) {
            auto a = std::make_shared<OActor>(QStringLiteral("person"), 100 + i, QJsonObject());
            // Riders are tied to the car by this pointer and reach the painter through the
            // simulation's actors, so elevator() has to be given the very car whose address they
            // hold.
            a->rideIn = &car;
            scene.sim->actors.push_back(a);
        }
        OfficePainter open;
        OfficeWallItems(open).elevator(car, *scene.sim);
        // Keys that begin with "ch:" mark the people. Five ride, but the open car shows three.
        const auto faces = std::count_if(open.items.begin(), open.items.end(), [](const OfficePaintItem& i) { return i.key.startsWith(u"ch:"); });
        QCOMPARE(faces, 3);
        car.door = 0;
        OfficePainter shut;
        OfficeWallItems(shut).elevator(car, *scene.sim);
        QCOMPARE(wallCountColour(shut.items, 0xFFFFE08Au), 4);
        // One fill spans both shut leaves, 2 x 15 px.
        QVERIFY(wallHas(shut.items, 103, 23, 30, 25, 0xFFFFF1C9u));
        // One rider stands 6 px further right.
        scene.sim->actors.resize(scene.sim->actors.size() - 4);
        // The resize kept the first of the five riders; counting from the end spares any actors
        // the scene held before the loop. The door opens again so that faces are painted.
        car.door = 1;
        OfficePainter one;
        OfficeWallItems(one).elevator(car, *scene.sim);
        const auto it = std::find_if(one.items.begin(), one.items.end(), [](const OfficePaintItem& i) { return i.key.startsWith(u"ch:"); });
        QVERIFY(it != one.items.end());
        QCOMPARE(it->x, 110.0);
    }

    // 40 and 41 lie on the two sides of the limit between the narrow sign, with 4 characters and
    // no version, and the wide one.
    void signWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("nameChars");
        QTest::addColumn<bool>("version");
        QTest::newRow("40") << 40 << 4 << false;
        QTest::newRow("41") << 41 << 11 << true;
    }
    void signWidths() {
        QFETCH(int, width);
        QFETCH(int, nameChars);
        QFETCH(bool, version);
        SimScene scene;
        ORoom room;
        room.key = QStringLiteral("game:space-race");
        // Even without its prefix this name has 17 characters, more than either limit, so it has
        // to be cut in both rows.
        room.game = QJsonObject{{QStringLiteral("key"), QStringLiteral("game:space-race-deluxe")},
                                {QStringLiteral("version"), QStringLiteral("1.2.30-beta")}};
        OWallDecor d;
        d.kind = QStringLiteral("sign");
        d.ww = width;
        d.room = &room;
        OfficePainter p;
        OfficeWallItems(p).sign(d, *scene.sim, nullptr);
        QCOMPARE(p.items.front().key, QStringLiteral("sign:%1:null").arg(width));
        // The name starts 6 px in and takes 4 px per character: it ends at 6 + 16 = 22 on the
        // narrow sign and at 6 + 44 = 50 on the wide one.
        const double nameEnd = 6 + 4 * nameChars;
        // The first item is the sign's own sprite, as the key check shows, so the search for name
        // pixels starts at the second.
        const bool beyondName = std::any_of(p.items.begin() + 1, p.items.end(),
                                            [&](const OfficePaintItem& i) { return i.argb == 0xFF2B2F3Bu && i.x >= nameEnd; });
        QVERIFY(!beyondName);
        QCOMPARE(wallCountColour(p.items, 0xFF3A7BD5u) > 0, version);
        if (version) {
            // "1.2.3" right-aligned 3 px from the edge.
            const double first = width - 3 - 20;
            // For width 41 the text starts at 41 - 3 - 20 = 18, so its first character must leave
            // a pixel from 18 up to, but not including, 21.
            QVERIFY(std::any_of(p.items.begin(), p.items.end(), [&](const OfficePaintItem& i) { return i.argb == 0xFF3A7BD5u && i.x >= first && i.x < first + 3; }));
        }
    }
};

QUILTA_TEST(OfficeWallsTest)
#include "test_office_walls.moc"
