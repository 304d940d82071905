// Colleagues present in product rooms: the plan, the figures, shadowing, caps and room titles.
#include "office/office_live_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// Fields in extra go in first, so key, name and rooms overwrite any of the same name there. The
// name is the key in capitals, which is why the figure of "p1" is expected to be called "P1".
QJsonObject presPerson(const QString& key, const QJsonArray& rooms, const QJsonObject& extra = {}) {
    QJsonObject p = extra;
    p.insert("key", key);
    p.insert("name", key.toUpper());
    p.insert("rooms", rooms);
    return p;
}

QJsonObject presMember(const QString& room, double weight) { return QJsonObject{{"key", room}, {"weight", weight}}; }

// The available value is a raw JSON value so that a test can pass something other than a boolean.
// Without an online count the field is left out altogether, not written as zero.
QJsonObject presRoom(const QString& key, const QJsonValue& available = true, std::optional<int> online = {}) {
    QJsonObject r{{"key", key}, {"available", available}};
    if (online) r.insert("online", *online);
    return r;
}

// Without a time the document has no "at" field; only the test of stale data sets one.
QJsonObject presDoc(const QJsonArray& rooms, const QJsonArray& people, std::optional<qint64> at = {}) {
    QJsonObject occ{{"rooms", rooms}, {"people", people}};
    if (at) occ.insert("at", *at);
    return QJsonObject{{"occupancy", occ}};
}

std::vector<QJsonObject> presList(const QJsonArray& a) {
    std::vector<QJsonObject> out;
    for (const QJsonValue& v : a) out.push_back(v.toObject());
    return out;
}

}  // namespace

// The first three tests call presencePlan directly with made-up rooms, so they check the choice of
// room and slot without a world. The others each build a LiveScene, apply a document and read back
// figures, actor visibility and room titles. Where a result depends on the frame loop, they run a
// single frame of 0.05 s before checking.
class OfficePresenceTest : public QObject {
    Q_OBJECT

private slots:
    void planFollowsTheWeights() {
        const std::vector<QJsonObject> rooms{presRoom("A"), presRoom("B")};
        const std::vector<QJsonObject> people{presPerson("p1", {presMember("A", 1)}), presPerson("p2", {presMember("A", 1), presMember("B", 3)})};
        // Eight steps of 12 cover the cycle of four turns twice, so p2 must be seen in both rooms
        // whatever its hash is.
        for (qint64 now = 0; now < 12 * 8; now += 12) {
            const auto plan = presencePlan(people, rooms, now);
            QCOMPARE(plan.size(), size_t(2));
            QCOMPARE(plan[0].room, QStringLiteral("A"));
            // The weights 1 and 3 add up to 4 turns: remainder 0 falls to A, and 1 to 3 fall to B.
            // The hash only shifts where in the cycle a person starts.
            const bool inA = (quint64(presenceHash("p2")) + quint64(now / 12)) % 4 == 0;
            QCOMPARE(plan[1].room, inA ? QStringLiteral("A") : QStringLiteral("B"));
            // Slots count per room. p1 already holds slot 0 in A, so p2 gets 1 there but 0 when
            // alone in B.
            QCOMPARE(plan[1].slot, inA ? 1 : 0);
        }
    }

    void planSkipsWhatCannotBePlaced_data() {
        QTest::addColumn<QJsonArray>("memberships");
        // The two weights total 1.4, yet nobody is placed: each weight has to reach one by itself.
        QTest::newRow("weights below one") << QJsonArray{presMember("A", 0.5), presMember("B", 0.9)};
        QTest::newRow("zero and missing") << QJsonArray{presMember("A", 0), QJsonObject{{"key", "B"}}};
        QTest::newRow("unknown room") << QJsonArray{presMember("Z", 5)};
        QTest::newRow("unavailable room") << QJsonArray{presMember("C", 5)};
        QTest::newRow("not maps") << QJsonArray{1, "A"};
    }
    void planSkipsWhatCannotBePlaced() {
        QFETCH(QJsonArray, memberships);
        // C is listed but unavailable, while Z from the data rows is not listed at all. Both must
        // lead to an empty plan.
        const std::vector<QJsonObject> rooms{presRoom("A"), presRoom("B"), presRoom("C", false)};
        QVERIFY(presencePlan({presPerson("p", memberships)}, rooms, 1000).empty());
    }

    void planCapsRoomsAndFloors() {
        std::vector<QJsonObject> rooms;
        std::vector<QJsonObject> people;
        for (int r = 0; r < 6; ++r) {
            QJsonObject room = presRoom(QStringLiteral("r%1").arg(r));
            room.insert("floor", 2);
            rooms.push_back(room);
            // A single membership of weight 1 fixes each person's room, so only the caps can
            // change the result.
            for (int k = 0; k < 9; ++k) people.push_back(presPerson(QStringLiteral("r%1-%2").arg(r).arg(k), {presMember(room.value("key").toString(), 1)}));
        }
        const auto plan = presencePlan(people, rooms, 0);
        // Six rooms of nine people make 54. The cap of 8 per room leaves 48, and the cap of 40 for
        // the shared floor cuts that to 40.
        QCOMPARE(plan.size(), size_t(40));
        QHash<QString, int> perRoom;
        for (const auto& e : plan) perRoom[e.room] += 1;
        // Only the upper bound is checked, so the test does not fix which rooms give way to the
        // floor's cap.
        for (int n : perRoom) QVERIFY(n <= 8);
        // Keys are planned in ascending order, a later record of the same key winning.
        const auto two = presencePlan({presPerson("b", {presMember("r0", 1)}), presPerson("a", {presMember("r1", 1)}),
                                       presPerson("b", {presMember("r2", 1)})},
                                      rooms, 0);
        QCOMPARE(two.size(), size_t(2));
        QCOMPARE(two[0].room, QStringLiteral("r1"));
        QCOMPARE(two[1].room, QStringLiteral("r2"));
    }

    void figuresSitInTheirRooms() {
        LiveScene s;
        s.layer->apply(presDoc({presRoom("saas:pirum", true, 3)},
                               {presPerson("p1", {presMember("saas:pirum", 2)}), presPerson("p2", {presMember("saas:pirum", 1)}, {{"anonymous", true}})}));
        const OPresenceLayer& p = s.layer->presence;
        QCOMPARE(p.figures.size(), size_t(2));
        const OActorP f = p.figureOf("p1");
        const quint32 h = presenceHash("p1");
        // Negative (the hash of "p1" has its top bit set, so a 32-bit complement would not be),
        // never in the task figures' id range.
        QVERIFY(h >= 0x80000000u);
        // The hash is widened before it is negated: 0x80000000 gives -2147483649. Subtracting one
        // keeps even a hash of 0 below zero.
        QCOMPARE(f->id, -qint64(h) - 1);
        QVERIFY(p.figureOf("p2")->id < 0);
        // The low three bits of the hash pick one of eight looks, rc0 to rc7, so a person keeps
        // the same one between documents.
        QCOMPARE(f->charId, std::optional<QString>(QStringLiteral("rc%1").arg(h & 7)));
        QCOMPARE(f->speed, 40.0);
        QCOMPARE(f->name, QStringLiteral("P1"));
        // The anonymous flag hides the name "P2" behind a general label. The scene's look-up
        // echoes keys, so the key itself is what shows.
        QCOMPARE(p.figureOf("p2")->name, QStringLiteral("ov3_p_user"));
        QVERIFY(f->visible);
        QCOMPARE(f->spot->room->key, QStringLiteral("saas:pirum"));
        QCOMPARE(f->intent->key, QStringLiteral("presence:saas:pirum"));
        QCOMPARE(f->data.value("room").toString(), QStringLiteral("saas:pirum"));
        // Seats: every third walkable tile from row y + 3.
        const ORoom* room = s.world->roomOf("saas:pirum");
        QVERIFY(f->spot->ty >= room->y + 3);
        QCOMPARE(p.figureOf("p1")->spot->kind, QStringLiteral("floor"));
        // Three are online and two have figures, which leaves +1. The echoed parameters come in
        // name order, d before n.
        QCOMPARE(s.layer->roomSuffix("saas:pirum"), QStringLiteral("ov3_p_counts|d=\u2014|n=3 +1"));
        // A plan without the person removes the figure.
        s.layer->apply(presDoc({presRoom("saas:pirum", true, 3)}, {presPerson("p1", {presMember("saas:pirum", 2)})}));
        QVERIFY(!p.figureOf("p2"));
        QCOMPARE(p.figures.size(), size_t(1));
    }

    void ninthPersonIsCountedNotShown() {
        LiveScene s;
        QJsonArray people;
        for (int k = 0; k < 9; ++k) people.append(presPerson(QStringLiteral("k%1").arg(k), {presMember("saas:kanri", 1)}));
        s.layer->apply(presDoc({presRoom("saas:kanri", true, 9)}, people));
        QCOMPARE(s.layer->presence.figures.size(), size_t(8));
        s.run(0.05);
        // The ninth person is both over the cap and part of the online count, but must add one to
        // the title, not two.
        QCOMPARE(s.layer->roomSuffix("saas:kanri"), QStringLiteral("ov3_p_counts|d=\u2014|n=9 +1"));
    }

    void unavailableRooms_data() {
        QTest::addColumn<QJsonValue>("available");
        QTest::addColumn<int>("figures");
        // Only an explicit false keeps figures out. A missing or text value still lets them in,
        // though the title reads unavailable in all three rows, since it wants a real true.
        QTest::newRow("false") << QJsonValue(false) << 0;
        QTest::newRow("missing") << QJsonValue() << 1;
        QTest::newRow("text") << QJsonValue("true") << 1;
    }
    void unavailableRooms() {
        QFETCH(QJsonValue, available);
        QFETCH(int, figures);
        LiveScene s;
        QJsonObject room{{"key", "saas:nuvo"}, {"online", 4}};
        // A null stands for the missing row and must not be written, or the room would carry an
        // "available" field holding null.
        if (!available.isNull()) room.insert("available", available);
        s.layer->apply(presDoc({room}, {presPerson("n", {presMember("saas:nuvo", 1)})}));
        QCOMPARE(int(s.layer->presence.figures.size()), figures);
        QCOMPARE(s.layer->roomSuffix("saas:nuvo"), QStringLiteral("ov3_p_unavailable"));
    }

    void staleDataHidesEveryFigure() {
        LiveScene s;
        const qint64 now = simNow().toSecsSinceEpoch();
        // The data is exactly 180 seconds old here and still counts as fresh. The offset of 2 set
        // below makes it 182, which is past the limit.
        s.layer->apply(presDoc({presRoom("saas:pirum")}, {presPerson("p1", {presMember("saas:pirum", 1)})}, now - 180));
        const OActorP f = s.layer->presence.figureOf("p1");
        QVERIFY(f->visible);
        s.wallOffset = 2;
        s.run(0.05);
        QVERIFY(!f->visible);
        // Stale figures are hidden but kept, so the same actor can be shown again once a fresh
        // document arrives.
        QVERIFY(!f->removed);
        s.layer->apply(presDoc({presRoom("saas:pirum")}, {presPerson("p1", {presMember("saas:pirum", 1)})}, now));
        s.run(0.05);
        QVERIFY(f->visible);
    }

    void linkedPeopleAreShadowed_data() {
        QTest::addColumn<QJsonObject>("link");
        QTest::newRow("uid") << QJsonObject{{"actor_uid", 101}};
        // The key is the hash of "u:" and the uid in hex, so both rows point at person 101.
        QTest::newRow("hex key") << QJsonObject{{"actor_key", QString::number(presenceHash("u:101"), 16)}};
    }
    void linkedPeopleAreShadowed() {
        QFETCH(QJsonObject, link);
        LiveScene s;
        s.sim->applyData(simDoc("office_live_first.json"));
        const OActorP person = s.person(101);
        // The person has to be visible beforehand, otherwise the checks for hiding below would
        // prove nothing.
        QVERIFY(person && person->visible);
        s.layer->apply(presDoc({presRoom("saas:pirum")}, {presPerson("haru", {presMember("saas:pirum", 1)}, link)}));
        // Each pass runs one frame, one second in all, so the person must stay hidden on every
        // frame and not just on the first after the document.
        for (int i = 0; i < 20; ++i) {
            s.run(0.05);
            QVERIFY(!person->visible);
            QVERIFY(s.layer->presence.figureOf("haru")->visible);
        }
        // Without the figure the person is shown again.
        s.layer->apply(presDoc({presRoom("saas:pirum")}, {}));
        s.run(0.05);
        QVERIFY(person->visible);
    }

    void capHidesCrowdsAndCountsThem() {
        LiveScene s;
        const ORoom* hub = s.world->roomOf("hub");
        std::vector<OActorP> crowd;
        for (int i = 0; i < 11; ++i) {
            const OActorP a = s.sim->makeTask(9000 + i, {}, "tk0");
            a->visible = true;
            // Tile to pixel: tiles are 16 wide and 8 is the middle, so tile 10 gives 168. The
            // eleven actors stand side by side in one row of the hub.
            a->x = (hub->x + 2 + i) * 16 + 8;
            a->y = (hub->y + 4) * 16 + 11;
            crowd.push_back(a);
        }
        s.run(0.05);
        int shown = 0;
        for (const OActorP& a : crowd) shown += a->visible;
        // Eleven actors against a cap of 8 leave 3 hidden. Which ones is left open; the overflow
        // and the title must agree on the number.
        QCOMPARE(shown, 8);
        QCOMPARE(s.layer->presence.overflow.value("hub"), 3);
        QCOMPARE(s.layer->roomSuffix("hub"), QStringLiteral("+3"));
        // Every frame restores first, so actors leaving the crowd come back.
        for (int i = 0; i < 6; ++i) s.sim->removeActor(crowd[size_t(i)]);
        s.run(0.05);
        // Five are left, below the cap, so each must be visible, including any hidden a frame
        // earlier, and the title loses its suffix.
        for (int i = 6; i < 11; ++i) QVERIFY(crowd[size_t(i)]->visible);
        QCOMPARE(s.layer->roomSuffix("hub"), QString());
    }

    void malformedEntriesAreReported() {
        LiveScene s;
        const QStringList problems = s.layer->apply(
            QJsonObject{{"occupancy", QJsonObject{{"rooms", QJsonArray{1, presRoom("saas:pirum")}}, {"people", QJsonArray{"x", presPerson("p", {presMember("saas:pirum", 1)})}}}}});
        // The number among the rooms and the text among the people give one problem each. Their
        // valid neighbours are still applied, hence the one figure.
        QCOMPARE(problems.size(), 2);
        QCOMPARE(s.layer->presence.figures.size(), size_t(1));
    }
};

QUILTA_TEST(OfficePresenceTest)
#include "test_office_presence.moc"
