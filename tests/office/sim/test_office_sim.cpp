// The simulation's records, the live and world documents and the decisions.
#include "office/office_sim_util.h"
#include "office/sim/sim_behaviour.h"
#include "office/sim/sim_trips.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

// Most tests feed live and world documents to a scene and read the actors, feed and claims that
// result. Times depend on the scene's own clock, which starts at 10:00 Japan time on 2024-05-01,
// so fixed texts such as "09:45:00" have a known age.
class OfficeSimTest : public QObject {
    Q_OBJECT

private slots:
    void constructionIndexesDoorsSpotsAndRobots() {
        SimScene s;
        const OWorld& w = *s.world;
        // A door is indexed under every tile it covers, not just its corner. One of kind "h" also
        // takes the row below, so with a width of 2 it fills four entries.
        for (const ODoor& d : w.doors) {
            for (int j = 0; j < d.tw; ++j) {
                QVERIFY(s.sim->doorAt.value(w.idx(d.tx + j, d.ty)) != nullptr);
                if (d.kind == u"h") QVERIFY(s.sim->doorAt.value(w.idx(d.tx + j, d.ty + 1)) != nullptr);
            }
        }
        QCOMPARE(s.sim->robots.size(), size_t(3));
        QCOMPARE(s.sim->robots[0].base, QStringLiteral("corridor1"));
        QVERIFY(s.sim->robots[2].forklift);
        QCOMPARE(s.sim->robots[2].wait, 2.0);
        // The spots are counted across the rooms and compared with the world's full list, so a
        // spot that is missing from its room's list shows up as a difference.
        size_t spots = 0;
        for (const auto& list : s.sim->spotsByRoom) spots += list.size();
        QCOMPARE(spots, w.spots.size());
        QCOMPARE(OSim::charReq("agent", 3, QJsonObject{{"agent_key", "cora"}}), charReq("agent", 3, QJsonObject{{"agent_key", "cora"}}));
    }

    void makeActorRegistersByKind() {
        SimScene s;
        const OActorP a1 = s.sim->makeActor("agent", 7, {});
        // A second actor with the same kind and id takes over the entry in the map, but the first
        // one stays in the actor list. The list therefore has four entries: two agents, the
        // visitor and the task.
        const OActorP a2 = s.sim->makeActor("agent", 7, {});
        const OActorP v = s.sim->makeActor("visitor", 9, {});
        const OActorP task = s.sim->makeTask(3, {}, "tk0");
        QCOMPARE(s.sim->actors.size(), size_t(4));
        QCOMPARE(s.sim->agents.at(7), a2);
        QCOMPARE(a1->speed, 54.0);
        // Visitors are kept in the same map as people, so their ids share one range with them.
        QCOMPARE(s.sim->people.at(9), v);
        QCOMPARE(v->speed, 44.0);
        QCOMPARE(task->speed, 50.0);
        QCOMPARE(task->charId, std::optional<QString>("tk0"));
        // The kind is part of the claim's name because ids repeat between kinds: agent 7 and
        // person 7 must not release each other's spots.
        QCOMPARE(OSim::claimId(*a1), QStringLiteral("7:agent"));
        QVERIFY(a1->phase >= 0 && a1->phase < 6);
        QVERIFY(a1->routineAt >= 8 && a1->routineAt < 38);
    }

    void particlesAndFeedAreBounded() {
        SimScene s;
        // The bound is tested before adding, so the list may reach 401. The next particle pushes
        // out the oldest: 0 goes, 401 comes in, and the front is then the one with x 1.
        for (int i = 0; i < 400; ++i) s.sim->emitParticle(OParticle{.kind = "bit", .x = double(i)});
        s.sim->emitParticle(OParticle{.kind = "bit", .x = 400});
        QCOMPARE(s.sim->particles.size(), size_t(401));
        s.sim->emitParticle(OParticle{.kind = "bit", .x = 401});
        QCOMPARE(s.sim->particles.size(), size_t(401));
        QCOMPARE(s.sim->particles.front().x, 1.0);

        int reported = 0;
        s.sim->onFeed = [&](const OFeedItem&) { ++reported; };
        const OActorP a = s.sim->makeActor("agent", 1, {});
        const OActorP task = s.sim->makeTask(2, {}, "tk0");
        // Tasks are kept out of the feed. The final count of 31 also shows that the callback was
        // not told about this one.
        s.sim->pushFeed("start", task, nullptr);
        QVERIFY(s.sim->feed.empty());
        // One item more than the feed keeps. The newest is at the front and the oldest falls off
        // the end, yet the callback hears of all 31. The clock moves before each push so that the
        // front item's time identifies it.
        for (int i = 0; i < 31; ++i) {
            s.now = s.now.addSecs(1);
            s.sim->pushFeed(i == 30 ? "leave" : "start", a, nullptr);
        }
        QCOMPARE(s.sim->feed.size(), size_t(30));
        QCOMPARE(s.sim->feed.front().kind, QStringLiteral("leave"));
        QCOMPARE(s.sim->feed.front().at, s.now);
        QCOMPARE(reported, 31);
    }

    void minutesAgo_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("minutes");
        // A text of 19 characters has no zone and is read as Japan time, so 09:30 is 30 minutes
        // before the scene's 10:00. The next row is the same moment in UTC, 00:30Z, and must not
        // be shifted a second time.
        QTest::newRow("19 characters are Japan time") << QJsonValue("2024-05-01 09:30:00") << 30.0;
        QTest::newRow("zone Z unchanged") << QJsonValue("2024-05-01T00:30:00Z") << 30.0;
        QTest::newRow("offset") << QJsonValue("2024-05-01T09:59:00+09:00") << 1.0;
        QTest::newRow("whole seconds") << QJsonValue("2024-05-01 09:59:30") << 0.5;
        // A time that is empty, null or unreadable counts as 1e9 minutes ago. Comparisons such as
        // "within 15 minutes" then fail by themselves, without a special case.
        QTest::newRow("empty") << QJsonValue("") << 1e9;
        QTest::newRow("null") << QJsonValue() << 1e9;
        QTest::newRow("unreadable") << QJsonValue("soon") << 1e9;
    }
    void minutesAgo() {
        QFETCH(QJsonValue, value);
        QFETCH(double, minutes);
        SimScene s;
        QCOMPARE(s.sim->minutesAgo(value), minutes);
    }

    // The first document describes a state that already exists, so actors are put in place without
    // entering and nothing is reported. Its events are still marked as seen, or the next document
    // would announce them as new.
    void firstLiveDocumentPlacesEveryoneWithoutFeed() {
        SimScene s;
        int reported = 0;
        s.sim->onFeed = [&](const OFeedItem&) { ++reported; };
        QVERIFY(s.sim->applyData(simDoc("office_live_first.json")).isEmpty());
        QCOMPARE(s.sim->agents.size(), size_t(6));
        QCOMPARE(s.sim->people.size(), size_t(7));
        QVERIFY(!s.person(107));
        for (const OActorP& a : s.sim->actors) {
            QVERIFY2(a->visible, qPrintable(QString::number(a->id)));
            QVERIFY(!a->entering);
            QVERIFY(a->intent);
        }
        QCOMPARE(reported, 0);
        QVERIFY(s.sim->feed.empty());
        QVERIFY(s.sim->seenEvents.contains("ev-1") && s.sim->seenEvents.contains("ev-2"));
        // Homes: the own department's desk; an unknown department falls back to dept:15.
        QCOMPARE(s.agent(1)->home->room->key, QStringLiteral("dept:10"));
        QCOMPARE(s.agent(6)->home->room->key, QStringLiteral("dept:15"));
        QCOMPARE(s.person(104)->home->kind, QStringLiteral("bench"));
        QCOMPARE(s.person(101)->home->kind, QStringLiteral("desk"));
    }

    void newEventPrintsOnceAndFeedsOnce() {
        SimScene s;
        s.sim->applyData(simDoc("office_live_first.json"));
        s.run(2);
        QJsonObject doc = simDoc("office_live_first.json");
        QJsonArray events = doc["events"].toArray();
        events.append(QJsonObject{{"event_key", "ev-9"}, {"agent_uid", 3}, {"created_at", serverTime(10)}, {"room", "hub"}});
        doc["events"] = events;
        // The printers are reset so that the count below is due to the new event alone.
        for (OObj* p : s.world->printers) p->printing = 0;
        s.sim->applyData(doc);
        QCOMPARE(s.sim->feed.size(), size_t(1));
        QCOMPARE(s.sim->feed.front().kind, QStringLiteral("event"));
        QCOMPARE(s.sim->feed.front().actor, s.agent(3));
        int printing = 0;
        for (OObj* p : s.world->printers) printing += p->printing == 1;
        QCOMPARE(printing, 1);
        // The same document arrives again, as it does when the server is polled. The event's key
        // is already known, so the feed must not grow.
        s.sim->applyData(doc);
        QCOMPARE(s.sim->feed.size(), size_t(1));
    }

    void newestEventByTextOrder() {
        SimScene s;
        // Times are compared as text, which gives the right order because the format runs from
        // year to second with leading zeros. Between b and c, which are equal, the first one
        // stays, so only a strictly later time replaces it.
        QJsonObject doc{{"events", QJsonArray{QJsonObject{{"event_key", "a"}, {"agent_uid", 1}, {"created_at", "2024-05-01 09:59:59"}},
                                              QJsonObject{{"event_key", "b"}, {"agent_uid", 1}, {"created_at", "2024-05-01 10:00:00"}},
                                              QJsonObject{{"event_key", "c"}, {"agent_uid", 1}, {"created_at", "2024-05-01 10:00:00"}}}}};
        s.sim->applyData(doc);
        QCOMPARE(s.sim->lastEvent.at(1)["event_key"].toString(), QStringLiteral("b"));
    }

    void departures() {
        SimScene s;
        s.sim->applyData(simDoc("office_live_first.json"));
        s.sim->applyWorld(simDoc("office_world_doc.json"));
        s.run(3);
        const OActorP gone = s.agent(6);
        const OActorP person = s.person(105);
        const OActorP worker = s.person(203);
        QVERIFY(worker && worker->x >= 2048 && worker->y < 816);
        QJsonObject world = simDoc("office_world_doc.json");
        QJsonObject factory = world["factory"].toObject();
        QJsonArray workers = factory["workers"].toArray();
        workers.removeAt(2);  // 203 clocks out
        factory["workers"] = workers;
        world["factory"] = factory;
        s.sim->applyWorld(world);
        s.sim->applyData(simDoc("office_live_next.json"));
        // An agent missing from the document is taken out at once, while a person or worker first
        // gets a "leaving" target and walks there. Code that handles departures has to expect
        // both.
        QVERIFY(gone->removed);
        QVERIFY(!s.agent(6));
        QVERIFY(std::find(s.sim->actors.begin(), s.sim->actors.end(), gone) == s.sim->actors.end());
        QVERIFY(person->leaving);
        QCOMPARE(person->intent->kind, QStringLiteral("leaving"));
        QCOMPARE(person->target->y, 56.0);
        QVERIFY(worker->leaving);
        QCOMPARE(worker->target->y, 843.0);
        // The target is the middle of a tile: tiles are 16 px wide, so the tile number times 16
        // plus 8.
        QCOMPARE(worker->target->x, (s.world->fab.restX + 5) * 16.0 + 8);
        // Gives both walkers time to reach their exits. Just then are they removed and their
        // claims released.
        s.run(120);
        QVERIFY(person->removed);
        QVERIFY(worker->removed);
        QCOMPARE(s.sim->claimsOf(*person), 0);
        int leaves = 0;
        for (const OFeedItem& f : s.sim->feed) leaves += f.kind == u"leave";
        QVERIFY(leaves >= 2);
    }

    void talkWindow_data() {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("kind");
        // 2700 seconds is exactly 45 minutes and still counts as a talk; one second more makes the
        // agent idle.
        QTest::newRow("45 min 0 s") << 2700 << "talk";
        QTest::newRow("45 min 1 s") << 2701 << "idle";
    }
    void talkWindow() {
        QFETCH(int, secondsAgo);
        QFETCH(QString, kind);
        SimScene s;
        const QJsonObject doc{{"agents", QJsonArray{QJsonObject{{"uid", 1}}, QJsonObject{{"uid", 2}}}},
                              {"conversations", QJsonArray{QJsonObject{{"a", 1}, {"b", 2}, {"key", "k"}, {"created_at", serverTime(secondsAgo)}}}}};
        s.sim->applyData(doc);
        QCOMPARE(s.sim->behaviour().decideAgent(s.agent(1))->kind, kind);
    }

    void decisions_data() {
        QTest::addColumn<QByteArray>("live");
        QTest::addColumn<QString>("key");
        // The border is inclusive: 09:45:00 is exactly 15 minutes before the scene's 10:00. The
        // key joins the kind of intent, the event's key and the room, so a change of any of them
        // is seen as a new intent.
        QTest::newRow("event exactly 15 min is recent")
            << QByteArray("{'agents':[{'uid':1}],'events':[{'event_key':'e','agent_uid':1,'created_at':'2024-05-01 09:45:00','room':'hub'}]}")
            << "recent:e:hub";
        QTest::newRow("event 15 min 1 s is idle")
            << QByteArray("{'agents':[{'uid':1}],'events':[{'event_key':'e','agent_uid':1,'created_at':'2024-05-01 09:44:59','room':'hub'}]}")
            << "idle";
        // The number 1 and the text "1" are different ids here; nothing is converted to make them
        // match.
        QTest::newRow("text uid never matches")
            << QByteArray("{'agents':[{'uid':1}],'working':[{'agent_uid':'1','key':'w'}]}") << "idle";
        QTest::newRow("first working entry")
            << QByteArray("{'agents':[{'uid':1}],'working':[{'agent_uid':1,'key':'w','room':'cafe'},{'agent_uid':1,'key':'x'}]}")
            << "work:w:cafe";
        // The conversation is one minute old and would count, but agent 2 has work. Work comes
        // before talk, so agent 1 has nobody to talk to and stays idle.
        QTest::newRow("busy partner skipped")
            << QByteArray("{'agents':[{'uid':1},{'uid':2}],'working':[{'agent_uid':2,'key':'w'}],"
                          "'conversations':[{'a':1,'b':2,'key':'k','created_at':'2024-05-01 09:59:00'}]}")
            << "idle";
        // The entry names no room of its own, so the last part of the key is worked out from its
        // kind and ref_id.
        QTest::newRow("report to a dxc room goes to clients")
            << QByteArray("{'agents':[{'uid':1}],'working':[{'agent_uid':1,'key':'w','kind':'report','ref_id':7}]}")
            << "work:w:clients";
    }
    void decisions() {
        QFETCH(QByteArray, live);
        QFETCH(QString, key);
        SimScene s;
        s.sim->applyWorld(simDoc("office_world_doc.json"));
        s.sim->applyData(jsonObject(live));
        QCOMPARE(s.sim->behaviour().decideAgent(s.agent(1))->key, key);
    }

    // Worker 201 is absent from the live document and gets a record from the world document alone.
    // Department 1, the state "working" and offClock are filled in so that the rest of the
    // simulation can treat the worker like any other person.
    void workerMissingFromLiveIsPresentDepartmentOne() {
        SimScene s;
        s.sim->applyData(simDoc("office_live_first.json"));
        QVERIFY(!s.person(201));
        s.sim->applyWorld(simDoc("office_world_doc.json"));
        const OActorP w = s.person(201);
        QVERIFY(w);
        QCOMPARE(w->data["department_id"].toInt(), 1);
        QCOMPARE(w->data["offClock"].toBool(), true);
        QCOMPARE(w->data["attendance"].toObject()["state"].toString(), QStringLiteral("working"));
        QCOMPARE(w->name, QStringLiteral("Tomo"));
        QVERIFY(!s.person(204));           // stale
        QVERIFY(!w->entering);             // the first running factory places workers in place
        QCOMPARE(w->intent->key, QStringLiteral("fab:kagomori:5"));
        QCOMPARE(s.person(205)->intent->kind, QStringLiteral("patrol"));
        QCOMPARE(s.person(102)->intent->key, QStringLiteral("fabvisit:fabp:solda_mig:audit"));
        QVERIFY(s.world->roomOf("fabp:kagomori")->counts);
        QCOMPARE(s.world->roomOf("fabp:kagomori")->counts->value("wip").toInt(), 4);
        QVERIFY(s.world->roomOf("fabp:kagomori")->counts->value("proc").isObject());
    }

    void malformedEntriesAreSkippedAndReported() {
        SimScene s;
        const QJsonObject doc = jsonObject(
            "{'agents':[{'uid':1},'junk',{'uid':'2'},{'uid':3}],'people':[{'id':101,'present':true},7,{'id':'x','present':true}],"
            "'events':[5,{'event_key':'e1','agent_uid':1}]}");
        const QStringList problems = s.sim->applyData(doc);
        // The five are 'junk', the uid given as text, the 7, the id 'x' and the 5. Each costs just
        // its own entry: agent 3, which follows two bad ones, is still created.
        QCOMPARE(problems.size(), 5);
        QVERIFY(s.agent(1) && s.agent(3) && !s.agent(2));
        QVERIFY(s.person(101));
        QVERIFY(s.sim->liveApplied);
        QVERIFY(s.sim->seenEvents.contains("e1"));
    }

    void seenKeysAreBounded() {
        OBoundedKeys keys(3);
        // The fourth key pushes out the oldest, "a". Inserting "d" again returns false and removes
        // nothing, so "b" is still there.
        for (const char* k : {"a", "b", "c", "d"}) QVERIFY(keys.insert(k));
        QVERIFY(!keys.insert("d"));
        QCOMPARE(keys.size(), 3);
        QVERIFY(!keys.contains("a"));
        QVERIFY(keys.contains("b"));
    }

    void removedActorReleasesEveryClaim() {
        SimScene s;
        s.sim->applyData(simDoc("office_live_first.json"));
        const OActorP a = s.person(101);
        // A trip given up keeps its claim; removal releases both.
        const OSpotP other = s.sim->trips().pickSpot("dept:10", {"desk"}, *a);
        QVERIFY(other);
        // The second trip starts before the first has ended, so the actor may hold a claim on a
        // spot it will not reach. Removal has to clear claims by owner and not just the current
        // target's, or that spot would stay taken for good.
        s.sim->trips().goTo(a, other, nullptr);
        s.sim->trips().goTo(a, s.sim->trips().floorSpot("hub"), nullptr);
        QVERIFY(s.sim->claimsOf(*a) >= 1);
        s.sim->removeActor(a);
        QCOMPARE(s.sim->claimsOf(*a), 0);
        QVERIFY(!other->claimedBy);
    }

    void riderIsNotPlacedAgain() {
        SimScene s;
        const QJsonObject doc = simDoc("office_live_first.json");
        s.sim->applyData(doc);
        const OActorP a = s.agent(5);
        OElevator* car = &s.world->elevators.front();
        a->visible = false;
        a->ride = ORide{nullptr, a->home, car, car, 2.4};
        const double x = a->x;
        // The position serves as a marker. The actor has a home, so if applying the document put
        // it back there, x would no longer be -100 and it would turn visible in the middle of its
        // ride.
        a->x = -100;
        s.sim->applyData(doc);
        QVERIFY(!a->visible);
        QVERIFY(a->ride);
        QCOMPARE(a->x, -100.0);
        Q_UNUSED(x);
    }

    void newcomerLeavingInsideItsCarIsTakenAway() {
        SimScene s;
        QJsonObject doc = simDoc("office_live_first.json");
        s.sim->applyData(doc);
        QJsonArray people = doc["people"].toArray();
        people.append(QJsonObject{{"id", 110}, {"name", "Riku"}, {"present", true}, {"department_id", 10}});
        QJsonObject withNew = doc;
        withNew["people"] = people;
        // Person 110 appears after the first document and therefore enters by car, hidden until it
        // arrives. The following document no longer lists the person, and someone still inside the
        // car cannot walk out, so the removal is immediate, with its "leave" entry in the feed.
        s.sim->applyData(withNew);
        const OActorP p = s.person(110);
        QVERIFY(p && p->entering && p->rideIn && !p->visible);
        s.sim->applyData(doc);
        QVERIFY(p->removed);
        QVERIFY(!s.person(110));
        QCOMPARE(s.sim->feed.front().kind, QStringLiteral("leave"));
    }
};

QUILTA_TEST(OfficeSimTest)
#include "test_office_sim.moc"
