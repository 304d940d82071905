// The path finder: trivial and refused searches, corner cutting, surcharges, reuse of the tables,
// the pop budget, and ways between the spots of the demo office.
#include "office/world/office_pathfinder.h"
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// A world from rows of text: '.' walkable, '#' not.
std::unique_ptr<OWorld> gridWorld(const QStringList& rows) {
    auto w = std::make_unique<OWorld>();
    w->W = int(rows.front().size());
    w->H = int(rows.size());
    w->walk.assign(size_t(w->W) * size_t(w->H), 0);
    for (int y = 0; y < w->H; ++y)
        for (int x = 0; x < w->W; ++x) w->walk[size_t(w->idx(x, y))] = rows[y][x] == QLatin1Char('.') ? 1 : 0;
    return w;
}

std::unique_ptr<OWorld> openWorld(int W, int H) { return gridWorld(QStringList(H, QString(W, QLatin1Char('.')))); }

QString wayText(const std::optional<std::vector<QPoint>>& way) {
    if (!way) return QStringLiteral("none");
    QStringList out;
    for (const QPoint& p : *way) out << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return out.join(QLatin1Char(' '));
}

// Every step goes to a walkable neighbour without cutting a corner, and the last is the target.
bool wayIsSound(const OWorld& w, QPoint from, const std::vector<QPoint>& way, QPoint to) {
    QPoint at = from;
    for (const QPoint& p : way) {
        const int dx = p.x() - at.x(), dy = p.y() - at.y();
        if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return false;
        if (!w.walkable(p.x(), p.y())) return false;
        if (dx && dy && (!w.walkable(at.x() + dx, at.y()) || !w.walkable(at.x(), at.y() + dy))) return false;
        at = p;
    }
    return way.empty() ? from == to : at == to;
}

}  // namespace

class OfficePathTest : public QObject {
    Q_OBJECT

private slots:
    void startIsTarget() {
        const auto w = gridWorld({"..", ".#"});
        OPathfinder pf(*w);
        QCOMPARE(pf.searchId(), 1u);
        QCOMPARE(wayText(pf.find(1, 1, 1, 1)), QString());  // empty, even on a blocked tile
        QCOMPARE(wayText(pf.find(0, 0, 0, 0)), QString());
        QCOMPARE(pf.searchId(), 1u);
    }

    void refusedTargets_data() {
        QTest::addColumn<int>("tx");
        QTest::addColumn<int>("ty");
        QTest::newRow("west of the grid") << -1 << 0;
        QTest::newRow("east of the grid") << 3 << 0;
        QTest::newRow("north of the grid") << 0 << -1;
        QTest::newRow("south of the grid") << 0 << 3;
        QTest::newRow("blocked") << 1 << 1;
        QTest::newRow("walk byte 2") << 2 << 2;
    }
    void refusedTargets() {
        QFETCH(int, tx);
        QFETCH(int, ty);
        auto w = gridWorld({"...", ".#.", "..."});
        w->walk[size_t(w->idx(2, 2))] = 2;
        OPathfinder pf(*w);
        QVERIFY(!pf.find(0, 0, tx, ty));
        QCOMPARE(pf.searchId(), 1u);  // no search was made
    }

    void ways_data() {
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("way");
        QTest::newRow("diagonal, one step per tile") << QStringList{".....", ".....", ".....", "....."} << QPoint(0, 0) << QPoint(3, 3)
                                                     << "1,1 2,2 3,3";
        QTest::newRow("straight") << QStringList{"....."} << QPoint(4, 0) << QPoint(0, 0) << "3,0 2,0 1,0 0,0";
        QTest::newRow("one blocked corner refuses the diagonal") << QStringList{".#", ".."} << QPoint(0, 0) << QPoint(1, 1)
                                                                 << "0,1 1,1";
        QTest::newRow("the other corner") << QStringList{"..", "#."} << QPoint(0, 0) << QPoint(1, 1) << "1,0 1,1";
        QTest::newRow("two blocked corners: no way") << QStringList{".#", "#."} << QPoint(0, 0) << QPoint(1, 1) << "none";
        QTest::newRow("walled off") << QStringList{"..#..", "..#..", "..#.."} << QPoint(0, 1) << QPoint(4, 1) << "none";
        // Two ways cost the same (4 straight and 2 diagonal steps); the open list's order picks this one.
        QTest::newRow("around a wall") << QStringList{"..#..", "..#..", "....."} << QPoint(0, 0) << QPoint(4, 0)
                                       << "0,1 1,2 2,2 3,2 3,1 4,0";
        QTest::newRow("starting on furniture") << QStringList{"#..", "..."} << QPoint(0, 0) << QPoint(2, 0) << "1,0 2,0";
    }
    void ways() {
        QFETCH(QStringList, grid);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, way);
        const auto w = gridWorld(grid);
        OPathfinder pf(*w);
        const auto found = pf.find(from.x(), from.y(), to.x(), to.y());
        QCOMPARE(wayText(found), way);
        if (found) QVERIFY(wayIsSound(*w, from, *found, to));
    }

    void surchargeDetour() {
        const auto w = openWorld(5, 3);
        OPathfinder pf(*w);
        QCOMPARE(wayText(pf.find(0, 1, 4, 1)), QStringLiteral("1,1 2,1 3,1 4,1"));
        const auto avoid = [](int x, int y) { return x == 2 && y == 1 ? 6.0 : 0.0; };
        const auto detour = pf.find(0, 1, 4, 1, avoid);
        QVERIFY(detour);
        QVERIFY(!wayText(detour).contains(QStringLiteral("2,1")));
        QVERIFY(wayIsSound(*w, QPoint(0, 1), *detour, QPoint(4, 1)));
        // A wall of surcharged tiles is crossed when there is no way around it.
        const auto wall = [](int x, int) { return x == 2 ? 6.0 : 0.0; };
        const auto across = pf.find(0, 1, 4, 1, wall);
        QVERIFY(across);
        QCOMPARE(int(across->size()), 4);
    }

    void surchargeOnlyWhenCheaper() {
        // A wall with one gap at row 1 and its end at row 8.
        const auto w = gridWorld({"....#....", ".........", "....#....", "....#....", "....#....", "....#....", "....#....",
                                  "....#....", "........."});
        OPathfinder pf(*w);
        const auto gap = [](int x, int y) { return x == 4 && y == 1 ? 6.0 : 0.0; };
        // Around the wall's end costs about 9 more than through the gap: 6.0 is paid.
        QVERIFY(wayText(pf.find(0, 1, 8, 1, gap)).contains(QStringLiteral("4,1")));
        const auto dear = [](int x, int y) { return x == 4 && y == 1 ? 60.0 : 0.0; };
        const auto around = pf.find(0, 1, 8, 1, dear);
        QVERIFY(around);
        QVERIFY(!wayText(around).contains(QStringLiteral("4,1")));
        QVERIFY(wayIsSound(*w, QPoint(0, 1), *around, QPoint(8, 1)));
    }

    void reusedFinderMatchesFreshOnes() {
        const auto w = built(demoLayout());
        const auto desks = spotsOf(*w, "desk");
        std::vector<std::pair<QPoint, QPoint>> trips;
        for (size_t i = 0; i + 7 < desks.size(); i += 7)
            trips.push_back({QPoint(desks[i]->tx, desks[i]->ty), QPoint(desks[i + 7]->tx, desks[i + 7]->ty)});
        trips.push_back({QPoint(5, 7), QPoint(5, 7)});
        trips.push_back({QPoint(5, 7), QPoint(0, 0)});
        OPathfinder reused(*w);
        for (const auto& [a, b] : trips) {
            OPathfinder fresh(*w);
            const auto cost = [](int x, int y) { return (x + y) % 5 == 0 ? 6.0 : 0.0; };
            QCOMPARE(wayText(reused.find(a.x(), a.y(), b.x(), b.y(), cost)), wayText(fresh.find(a.x(), a.y(), b.x(), b.y(), cost)));
            OPathfinder fresh2(*w);
            QCOMPARE(wayText(reused.find(a.x(), a.y(), b.x(), b.y())), wayText(fresh2.find(a.x(), a.y(), b.x(), b.y())));
        }
        QVERIFY(reused.searchId() > 10u);
    }

    void reachedButNotPoppedStillGivesTheWay() {
        // 43,200 open tiles: the target's surcharge keeps it last in the open list, so the budget
        // ends before it is popped, but it was reached.
        const auto w = openWorld(600, 72);
        OPathfinder pf(*w);
        const auto heavy = [](int x, int y) { return x == 3 && y == 0 ? 1e6 : 0.0; };
        QCOMPARE(wayText(pf.find(0, 0, 3, 0, heavy)), QStringLiteral("1,0 2,0 3,0"));
    }

    void budgetEndsASearch() {
        // The target sits in a pocket whose only entrance is dear: on a small map the search gets
        // there after every other tile; on a large one the budget runs out first.
        const auto pocket = [](int W) {
            auto w = openWorld(W, 72);
            for (const auto& [x, y] : {std::pair{2, 0}, std::pair{4, 0}, std::pair{2, 1}, std::pair{4, 1}})
                w->walk[size_t(w->idx(x, y))] = 0;
            return w;
        };
        const auto dear = [](int x, int y) { return x == 3 && y == 1 ? 1e6 : 0.0; };
        const auto small = pocket(100);
        OPathfinder smallFinder(*small);
        const auto found = smallFinder.find(0, 5, 3, 0, dear);
        QVERIFY(found);
        QCOMPARE(found->back(), QPoint(3, 0));
        const auto large = pocket(600);
        OPathfinder largeFinder(*large);
        QVERIFY(!largeFinder.find(0, 5, 3, 0, dear));
        QVERIFY(largeFinder.find(0, 5, 3, 0));  // without the surcharge it is near
    }

    void startOffTheGridIsClamped() {
        const auto w = openWorld(5, 5);
        OPathfinder pf(*w);
        QCOMPARE(wayText(pf.find(-5, -5, 2, 2)), QStringLiteral("1,1 2,2"));
        QCOMPARE(wayText(pf.find(99, 2, 2, 2)), QStringLiteral("3,2 2,2"));
    }

    void waysBetweenTheDemoOfficesSpots() {
        const auto w = built(demoLayout());
        OPathfinder pf(*w);
        // The ground floor, the terrace and the factory are one walkable area; the product floor
        // and each upper floor are reached by elevator.
        const auto groundish = [&](const OSpot* s) {
            const int level = w->levelOfColumn(s->tx);
            return level == 1 && s->ty <= 52;
        };
        const OSpot* from = spotsOf(*w, "desk").front();
        int ways = 0;
        for (const auto& s : w->spots) {
            if (!groundish(s.get())) continue;
            const auto way = pf.find(from->tx, from->ty, s->tx, s->ty);
            QVERIFY2(way, qPrintable(QStringLiteral("%1 at %2,%3").arg(s->kind).arg(s->tx).arg(s->ty)));
            QVERIFY(wayIsSound(*w, QPoint(from->tx, from->ty), *way, QPoint(s->tx, s->ty)));
            ++ways;
        }
        QVERIFY(ways > 200);
        const OSpot* lobby2 = nullptr;
        for (const OSpot* s : spotsOf(*w, "lobby"))
            if (s->room->key == QLatin1String("saaslobby")) lobby2 = s;
        for (const ORoom* r : w->saasRooms) {
            if (r->upper || r->seats.empty()) continue;
            const OSpot* seat = r->seats.back();
            const auto way = pf.find(lobby2->tx, lobby2->ty, seat->tx, seat->ty);
            QVERIFY(way && wayIsSound(*w, QPoint(lobby2->tx, lobby2->ty), *way, QPoint(seat->tx, seat->ty)));
        }
        const OSpot* arcade = spotsOf(*w, "arcade").back();
        const OSpot* upperLobby = spotsOf(*w, "lobby").back();
        QVERIFY(pf.find(upperLobby->tx, upperLobby->ty, arcade->tx, arcade->ty));
        // Floors apart: no way from the ground floor to the product floor on foot.
        QVERIFY(!pf.find(from->tx, from->ty, lobby2->tx, lobby2->ty));
        // The roll-call spots stand alone in the yard.
        const OSpot* booth = spotsOf(*w, "booth").front();
        QVERIFY(!pf.find(from->tx, from->ty, booth->tx, booth->ty));
    }
};

QUILTA_TEST(OfficePathTest)
#include "test_office_path.moc"
