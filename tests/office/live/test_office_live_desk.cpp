// The live work layer's reception desk, sales flashes and the overlay's texts.
#include "office/office_live_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// An empty pos leaves the field out of the object instead of sending 0, so the layer has to work
// the place out from the order of the waiting list.
QJsonObject deskClient(const QString& key, std::optional<int> pos = {}) {
    QJsonObject c{{"key", key}, {"first", key.toUpper()}};
    if (pos) c.insert("pos", *pos);
    return c;
}

// The waiting total is set apart from the waiting list, so a document can list clients and still
// report 0, or report 4 with nobody listed. The fronts section is marked available in each
// document built here, even when its flash list is empty.
QJsonObject deskDoc(const QJsonArray& serving, const QJsonArray& waiting, int waitingTotal = 0, const QJsonArray& flash = {}) {
    return QJsonObject{{"view", "full"},
                       {"reception", QJsonObject{{"available", true}, {"serving", serving}, {"waiting", waiting},
                                                 {"totals", QJsonObject{{"waiting", waitingTotal}}}}},
                       {"fronts", QJsonObject{{"available", true}, {"flash", flash}}}};
}

// Product and amount are fixed, so a sale recorded by the scene's own handler reads as the room
// key followed by "P 10".
QJsonObject deskFlash(const QString& key, const QString& room) {
    return QJsonObject{{"key", key}, {"room", room}, {"product", "P"}, {"amount", 10}};
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own LiveScene, so no figures, feed lines or
// remembered flashes pass from one test or row to the next.
class OfficeLiveDeskTest : public QObject {
    Q_OBJECT

private slots:
    // Spots and poses are checked before any simulated time passes: the first document puts people
    // straight into place instead of letting them walk in.
    void firstDocumentSeatsEveryoneAtOnce() {
        LiveScene s;
        QVERIFY(s.layer->apply(v3First()).isEmpty());
        const OLiveLayer& l = *s.layer;
        QCOMPARE(l.attendants.size(), size_t(2));
        const OActorP pexo = l.attendantOf(35), ai = l.attendantOf(120);
        QCOMPARE(pexo->name, QStringLiteral("Pexo"));
        QCOMPARE(ai->name, QStringLiteral("QUILTA AI"));
        QCOMPARE(pexo->charId, std::optional<QString>("ra35"));
        QCOMPARE(ai->charId, std::optional<QString>("ra120"));
        // The mask keeps the low 30 bits of the hash, so the id is never negative and is at most
        // 1073741823. The same key gives the same id in each run.
        QCOMPARE(pexo->id, qint64(liveFnv("att35") & 0x3FFFFFFF));
        QCOMPARE(std::pair(pexo->spot->tx, pexo->spot->ty), std::pair(69, 8));
        QCOMPARE(std::pair(ai->spot->tx, ai->spot->ty), std::pair(71, 8));
        QCOMPARE(pexo->pose, QStringLiteral("sit"));
        QVERIFY(pexo->visible);
        QCOMPARE(s.layer->figureData(*pexo)->kind, QStringLiteral("ratt"));
        // Attendants are looked up with attendantOf and do not appear among the figures found by
        // key, although figureData still knows them.
        QVERIFY(!s.fig("att35"));

        QCOMPARE(s.fig("c-aiko")->spot, l.servingSpots[0]);
        QVERIFY(s.record("c-aiko").serving);
        QCOMPARE(s.fig("c-aiko")->tagColor, QStringLiteral("#5af27a"));
        QCOMPARE(s.fig("c-ben")->spot, l.lobbySofas[0]);
        QCOMPARE(s.fig("c-ben")->pose, QStringLiteral("sit"));
        QCOMPARE(s.fig("c-chie")->spot, l.lobbySofas[1]);
        QCOMPARE(s.record("c-chie").pos, 2);
        // For someone with a place in the lobby, the target is the tile as "tx:ty".
        QCOMPARE(s.record("c-chie").target, QStringLiteral("%1:%2").arg(l.lobbySofas[1]->tx).arg(l.lobbySofas[1]->ty));
        // The first document is the baseline: what it already contains is not news, so it causes
        // neither a sale nor a feed line.
        QVERIFY(s.sales.isEmpty());
        QVERIFY(s.feedLines.isEmpty());
        s.run(0.1);
        QCOMPARE(s.fig("c-chie")->bubble, std::optional<QString>("#2"));
        QVERIFY(!pexo->bubble);
    }

    // Seats follow the order of the list, not the pos value: w1 says it is ninth and still gets
    // the second sofa.
    void waitingClientsFillSofasThenTheFloor() {
        LiveScene s;
        const OLiveLayer& l = *s.layer;
        const int sofas = int(l.lobbySofas.size()), floor = int(l.lobbyFloor.size());
        // The checks below look at the first two people standing, so at least two floor places are
        // needed.
        QVERIFY(sofas >= 1 && floor >= 2);
        QJsonArray waiting;
        // This makes one client more than there are places. With 3 sofas and 4 floor places it
        // adds w0 to w7: w0 to w2 sit, w3 to w6 stand, and w7 gets no figure. Only w1 carries its
        // own pos.
        for (int i = 0; i < sofas + floor + 1; ++i) waiting.append(deskClient(QStringLiteral("w%1").arg(i), i == 1 ? std::optional<int>(9) : std::nullopt));
        waiting.append(deskClient("both"));
        s.layer->apply(deskDoc({deskClient("both")}, waiting));
        for (int i = 0; i < sofas; ++i) {
            QCOMPARE(s.fig(QStringLiteral("w%1").arg(i))->spot, l.lobbySofas[size_t(i)]);
            QCOMPARE(s.fig(QStringLiteral("w%1").arg(i))->pose, QStringLiteral("sit"));
        }
        QCOMPARE(s.fig(QStringLiteral("w%1").arg(sofas))->spot, l.lobbyFloor[0]);
        QCOMPARE(s.fig(QStringLiteral("w%1").arg(sofas + 1))->pose, QStringLiteral("stand"));
        QCOMPARE(s.record("w0").pos, 1);
        QCOMPARE(s.record("w1").pos, 9);
        // Without a pos the place is the list index plus one, so with 3 sofas w3 is number 4.
        // Numbering runs on from the sofas to the floor.
        QCOMPARE(s.record(QStringLiteral("w%1").arg(sofas)).pos, sofas + 1);
        QVERIFY(!s.fig(QStringLiteral("w%1").arg(sofas + floor)));  // no place left
        QCOMPARE(s.fig("both")->spot, l.servingSpots[0]);           // shown once, at the counter
    }

    void attendantTakesTheLiveAgentsName() {
        LiveScene s;
        s.sim->applyData(QJsonObject{{"agents", QJsonArray{QJsonObject{{"uid", 35}, {"name", "Mika"}, {"agent_key", "mika"}}}}});
        s.layer->apply(deskDoc({}, {}));
        QCOMPARE(s.layer->attendantOf(35)->name, QStringLiteral("Mika"));
        QCOMPARE(s.layer->attendantOf(120)->name, QStringLiteral("QUILTA AI"));
        s.run(0.2);
        // The agent's own actor is hidden while the attendant stands in for it, so the same person
        // is not seen twice.
        QVERIFY(!s.agent(35)->visible);
        QVERIFY(s.layer->attendantOf(35)->visible);
        // A third id is ignored, and attendants stay whatever later documents say.
        QJsonObject doc = deskDoc({}, {});
        QJsonObject r = doc.value("reception").toObject();
        r.insert("attendants", QJsonArray{35, 120, 9});
        // toObject returned a separate value, so the edited section must be put back or the
        // document would still lack the attendants.
        doc.insert("reception", r);
        s.layer->apply(doc);
        QCOMPARE(s.layer->attendants.size(), size_t(2));
    }

    // The call comes from a change between two documents: b was waiting and is now being served.
    // Client a is at the counter from the first document on, and that alone makes nobody call out.
    void calledClientMakesTheAttendantCallOut() {
        LiveScene s;
        s.layer->apply(deskDoc({deskClient("a")}, {deskClient("b", 1)}));
        s.run(0.1);
        QVERIFY(!s.layer->attendantOf(35)->bubble);
        s.layer->apply(deskDoc({deskClient("b")}, {}));
        const OActorP pexo = s.layer->attendantOf(35);
        QCOMPARE(pexo->bubble, std::optional<QString>("ov3_recep_call"));
        QCOMPARE(pexo->bubbleUntil, s.sim->t + 4);
        QVERIFY(s.record("b").serving);
        QCOMPARE(s.fig("b")->tagColor, QStringLiteral("#5af27a"));
        // Client a still holds the counter spot when b is called, so b is given time to walk
        // there. Both conditions matter, because a spot can be assigned before the figure has
        // reached it.
        QVERIFY(s.runUntil([&] { return s.fig("b")->state == u"arrived" && s.fig("b")->spot == s.layer->servingSpots[0]; }, 30));
        QCOMPARE(s.fig("b")->dir, QStringLiteral("up"));
        // The bubble lasts 4 s from the call, so 4.1 s more is enough however short the walk was.
        s.run(4.1);
        QVERIFY(!pexo->bubble);
    }

    void departingClientWavesAndLeaves() {
        LiveScene s;
        s.layer->apply(deskDoc({deskClient("a")}, {}));
        // The pointer is kept because a lookup by key finds nothing once the client has gone, and
        // the removed flag is read after that.
        const OActorP a = s.fig("a");
        s.layer->apply(deskDoc({}, {}));
        // Dropping out of the document only marks the record as finished. The figure stays to wave
        // and walk out.
        QVERIFY(s.record("a").finished);
        QCOMPARE(a->bubble, std::optional<QString>(QString::fromUtf8("👋")));
        QCOMPARE(a->bubbleKind, QStringLiteral("ok"));
        // Together the two runs bracket the wave: after 1 s the client has not set off, after 1.3
        // s it has.
        s.run(1);
        QVERIFY(!a->intent || a->intent->kind != u"leaving");
        s.run(0.3);
        QCOMPARE(a->intent->kind, QStringLiteral("leaving"));
        QVERIFY(s.runUntil([&] { return a->removed; }, 60));
        s.layer->apply(deskDoc({}, {}));
        QVERIFY(!s.fig("a"));
    }

    // Each count is compared with the one in the document before, and only a rise is reported. In
    // the last row 0 is the baseline, 0 to 1 gives a line, 1 to 1 gives none, and 1 to 4 gives a
    // single line with the new total, not three.
    void waitingCountFeed_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QStringList>("feed");
        QTest::newRow("2 to 3") << QList<int>{2, 3} << QStringList{"ov3_feed_recep|n=3 @#8fd6ff"};
        QTest::newRow("3 to 3") << QList<int>{3, 3} << QStringList{};
        QTest::newRow("3 to 1") << QList<int>{3, 1} << QStringList{};
        QTest::newRow("0, 1, 1, 4") << QList<int>{0, 1, 1, 4} << QStringList{"ov3_feed_recep|n=1 @#8fd6ff", "ov3_feed_recep|n=4 @#8fd6ff"};
    }
    void waitingCountFeed() {
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, feed);
        LiveScene s;
        for (int w : counts) s.layer->apply(deskDoc({}, {}, w));
        QCOMPARE(s.feedLines, feed);
    }

    // A flash is known by its key. Those in the first document are remembered without a sale, and
    // a key seen before does not count again.
    void salesFlashes() {
        LiveScene s;
        s.layer->apply(deskDoc({}, {}, 0, {deskFlash("f1", "saas:pirum")}));
        QVERIFY(s.sales.isEmpty());
        s.layer->apply(deskDoc({}, {}, 0, {deskFlash("f1", "saas:pirum"), deskFlash("f2", "saas:tegami"), deskFlash("f3", "nowhere")}));
        // f1 is already known, so only two sales follow. The room of f3 does not exist, and its
        // sale goes to dept:15 instead of being lost.
        QCOMPARE(s.sales, (QStringList{"saas:tegami P 10", "dept:15 P 10"}));
        s.layer->apply(deskDoc({}, {}, 0, {deskFlash("f2", "saas:tegami")}));
        QCOMPARE(s.sales.size(), 2);
        // Flashes are read only when the fronts section is available; without a handler they are only remembered.
        QJsonObject off = deskDoc({}, {}, 0, {deskFlash("f4", "hub")});
        // Here available is the text "true", not a boolean, and that does not count as available.
        // So f4 is not remembered and can still become a sale later.
        off.insert("fronts", QJsonObject{{"available", "true"}, {"flash", QJsonArray{deskFlash("f4", "hub")}}});
        s.layer->apply(off);
        s.layer->onSale = nullptr;
        s.layer->apply(deskDoc({}, {}, 0, {deskFlash("f5", "hub")}));
        // This handler replaces the scene's own and notes the room key alone, which is why the
        // last entry has no product or amount.
        s.layer->onSale = [&](ORoom& room, const QString&, std::optional<double>) { s.sales << room.key; };
        s.layer->apply(deskDoc({}, {}, 0, {deskFlash("f4", "hub"), deskFlash("f5", "hub")}));
        // Two sales from before plus f4 make three. f5 adds nothing, as it was remembered while no
        // handler was set.
        QCOMPARE(s.sales.size(), 3);
        QCOMPARE(s.sales.last(), QStringLiteral("hub"));
    }

    void roomSigns() {
        LiveScene s;
        QCOMPARE(s.layer->roomSuffix("hub"), QString());
        QJsonObject doc = v3First();
        // Presence text takes priority over these signs, so the occupancy section has to go before
        // they can be seen.
        doc.remove("occupancy");
        s.layer->apply(doc);
        QCOMPARE(s.layer->roomSuffix("hub"), QStringLiteral("ov3_sign_wait|q=2|t=4|u=1"));
        // Arguments are written in alphabetical order. In this document t=8 matches bt plus et (4
        // + 4), and u=2 matches bu plus eu (1 + 1).
        QCOMPARE(s.layer->roomSuffix("server"),
                 QStringLiteral("ov3_sign_builds|bt=4|bu=1|et=4|eu=1|m=1|mt=2|qb=1|qe=1|t=8|u=2"));
        QCOMPARE(s.layer->roomSuffix("lobby"), QStringLiteral("ov3_recep_sign|s=1|w=2"));
        QCOMPARE(s.layer->roomSuffix("saas:pirum"), QString());
        // Presence text wins everywhere.
        doc.insert("occupancy", QJsonObject{{"rooms", QJsonArray{QJsonObject{{"key", "hub"}, {"available", true}, {"online", 2}},
                                                                 QJsonObject{{"key", "server"}}}}});
        s.layer->apply(doc);
        // The entry gives only an online count, so n is 2 and d falls back to a dash.
        QCOMPARE(s.layer->roomSuffix("hub"), QStringLiteral("ov3_p_counts|d=\u2014|n=2 +2"));
        // An entry without the available field is treated as unavailable, not as an empty room.
        QCOMPARE(s.layer->roomSuffix("server"), QStringLiteral("ov3_p_unavailable"));
        // Sections that are not available write no sign.
        s.layer->apply(QJsonObject{{"vps", QJsonObject{{"available", false}}}, {"builds", QJsonObject{}}});
        // Three forms of absence are covered: available set to false, an empty section, and for
        // the lobby no section at all.
        QCOMPARE(s.layer->roomSuffix("hub"), QString());
        QCOMPARE(s.layer->roomSuffix("server"), QString());
        QCOMPARE(s.layer->roomSuffix("lobby"), QString());
    }

    // A whole number stored as a real prints without decimals, a missing count prints as 0, and a
    // fraction or text is passed through as it came.
    void receptionCounts_data() {
        QTest::addColumn<QJsonObject>("totals");
        QTest::addColumn<QString>("sign");
        QTest::newRow("whole as real") << QJsonObject{{"waiting", 2.0}, {"serving", 1}} << "ov3_recep_sign|s=1|w=2";
        QTest::newRow("fraction") << QJsonObject{{"waiting", 2.5}} << "ov3_recep_sign|s=0|w=2.5";
        QTest::newRow("text") << QJsonObject{{"waiting", "many"}} << "ov3_recep_sign|s=0|w=many";
    }
    void receptionCounts() {
        QFETCH(QJsonObject, totals);
        QFETCH(QString, sign);
        LiveScene s;
        s.layer->apply(QJsonObject{{"reception", QJsonObject{{"available", true}, {"totals", totals}}},
                                   {"builds", QJsonObject{{"available", true}, {"totals", QJsonObject{{"build_used", 2.0}}}}}});
        QCOMPARE(s.layer->receptionSign(), sign);
        // The list of totals keeps its own order, from bu to qe, unlike the alphabetical sign
        // text. It holds ten entries even when the document gives one, and the others are 0.
        QCOMPARE(s.layer->buildTotals().front(), std::pair(QStringLiteral("bu"), 2));
        QCOMPARE(s.layer->buildTotals().size(), size_t(10));
        QCOMPARE(s.layer->buildTotals().back(), std::pair(QStringLiteral("qe"), 0));
    }

    void waitingTimes_data() {
        QTest::addColumn<QJsonValue>("since");
        QTest::addColumn<QString>("line");
        // The rows count back in seconds from the simulated clock, so the expected texts hold only
        // if the layer measures waits against that clock too.
        const qint64 now = simNow().toSecsSinceEpoch();
        // Minutes are rounded down: 3599 s is 59 min 59 s and reads 59min. The next row is 11100
        // s, past the hour, and switches to hours with two-digit minutes.
        QTest::newRow("59:59") << QJsonValue(now - 3599) << "ov3_recep_waiting|n=1 \u00B7 ov3_recep_wait_for|m=59min \u00B7 Pirum";
        QTest::newRow("3h05") << QJsonValue(now - 3 * 3600 - 5 * 60) << "ov3_recep_waiting|n=1 \u00B7 ov3_recep_wait_for|m=3h05 \u00B7 Pirum";
        QTest::newRow("none") << QJsonValue() << "ov3_recep_waiting|n=1 \u00B7 ov3_recep_wait_for|m=0min \u00B7 Pirum";
    }
    void waitingTimes() {
        QFETCH(QJsonValue, since);
        QFETCH(QString, line);
        LiveScene s;
        QJsonObject c{{"key", "c1"}, {"product", "Pirum"}};
        // A null row leaves the field out altogether, and the wait then reads as 0min.
        if (!since.isNull()) c.insert("since", since);
        s.layer->apply(deskDoc({}, {c}));
        QCOMPARE(s.layer->statusLine(*s.fig("c1")), line);
    }

    void statusLines() {
        LiveScene s;
        s.layer->apply(v3First());
        const OLiveLayer& l = *s.layer;
        QCOMPARE(l.statusLine(*s.fig("c-aiko")), QStringLiteral("ov3_recep_serving \u00B7 Pirum"));
        QCOMPARE(l.statusLine(*l.attendantOf(35)), QStringLiteral("ov3_recep_attendant"));
        QCOMPARE(l.statusLine(*s.fig("t-pirum-01")), QStringLiteral("ov3_phase_editing \u00B7 pirum"));
        QCOMPARE(l.statusLine(*s.fig("t-kanri-02")), QStringLiteral("ov3_queue_pos|n=1"));
        QCOMPARE(l.statusLine(*s.fig("t-hold-04")), QStringLiteral("ov3_phase_working"));
        QCOMPARE(l.statusLine(*s.fig("b-101")), QStringLiteral("ov3_b_build \u00B7 Mac mini 1"));
        QCOMPARE(l.statusLine(*s.fig("e-201")), QStringLiteral("ov3_b_emu \u00B7 Mac mini 1"));
        QCOMPARE(l.statusLine(*s.fig("e-202")), QStringLiteral("ov3_queue_pos|n=1"));
        // This list names only t-x, so t-pirum-01 has ended and reads as done. A queued task
        // without a position shows a question mark.
        s.layer->apply(QJsonObject{{"vps", QJsonObject{{"available", true}, {"tasks", QJsonArray{QJsonObject{{"key", "t-x"}, {"state", "queue"}}}}}}});
        QCOMPARE(l.statusLine(*s.fig("t-x")), QStringLiteral("ov3_queue_pos|n=?"));
        QCOMPARE(l.statusLine(*s.fig("t-pirum-01")), QStringLiteral("ov3_done"));
        s.layer->apply(QJsonObject{{"vps", QJsonObject{{"available", true},
                                                        {"recent", QJsonArray{QJsonObject{{"key", "t-x"}, {"ended", 1}, {"outcome", "err"}}}}}}});
        // The recent entry has an outcome but no reason, so the general error reason is shown.
        QCOMPARE(l.statusLine(*s.fig("t-x")), QStringLiteral("ov3_fail|r=ov3_reason_error"));
        // The builds section is available but lists no jobs, so b-101 has ended. With no failure
        // reported it counts as done.
        s.layer->apply(QJsonObject{{"builds", QJsonObject{{"available", true}}}});
        QCOMPARE(l.statusLine(*s.fig("b-101")), QStringLiteral("ov3_b_done"));
        // An attendant whose agent works adds the work text.
        s.sim->applyData(QJsonObject{{"agents", QJsonArray{QJsonObject{{"uid", 35}, {"name", "Mika"}}}},
                                     {"working", QJsonArray{QJsonObject{{"uid", 35}, {"kind", "task"}}}}});
        const OActorP agent = s.agent(35);
        // The simulation may not have sent the agent to work yet, so the intent is set by hand. A
        // new object is made because there may be none to change.
        if (!agent->intent || agent->intent->kind != u"work") {
            agent->intent = std::make_shared<OIntent>();
            agent->intent->kind = QStringLiteral("work");
        }
        QCOMPARE(l.statusLine(*l.attendantOf(35)), QStringLiteral("ov3_recep_attendant \u00B7 st_work"));
    }
};

QUILTA_TEST(OfficeLiveDeskTest)
#include "test_office_live_desk.moc"
