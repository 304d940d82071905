// The details dialog's tabs over the demo office's live layer: the work queue, tasks, the
// reception, the server room, product, sales and game rooms, presence rooms, and what the view
// outside "full" leaves out.
#include "office/details/details_model.h"
#include "office/office_live_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// The key and state given here win over the same names in extra. A missing "short" is filled with
// the key in capitals ("r1" gives "R1"), but an explicit null counts as present and stays, which
// the title test relies on.
QJsonObject tabTask(const QString& key, const QString& state, const QJsonObject& extra = {}) {
    QJsonObject t = extra;
    t.insert("key", key);
    t.insert("state", state);
    if (!t.contains("short")) t.insert("short", key.toUpper());
    return t;
}

// Hands out contexts over a scene that keeps owning its parts. The layer, sim and world go in as
// bare pointers and the clock captures this, so a context or content must not outlive the scene.
struct DetailsScene : LiveScene {
    DetailsScene() : LiveScene() {}
    OfficeDetailsContext ctx() {
        OfficeDetailsContext c;
        c.layer = layer.get();
        c.sim = sim.get();
        c.world = world.get();
        // Shows each text as its key with the parameters behind it, as in "ov3_more|n=3", so the
        // tests can check keys and values without any real wording.
        c.tr = echoTr;
        c.roomName = [](const ORoom& r) -> QString { return QStringLiteral("room:") + r.key; };
        c.now = [this] { return now; };
        return c;
    }
    OfficeDetailsContent content(OActorP actor, ORoom* room = nullptr) { return OfficeDetailsContent(ctx(), std::move(actor), room); }
    qint64 secs() const { return now.toSecsSinceEpoch(); }
};

// The result points into the caller's vector, so that vector has to be kept in a variable while
// the pointer is used. Null means there is no such tab.
const OTab* tabOf(const std::vector<OTab>& tabs, const QString& id) {
    for (const OTab& t : tabs)
        if (t.id == id) return &t;
    return nullptr;
}

// Returns copies, so it may be called on a temporary tab list. A missing tab gives an empty list,
// just like a tab without texts.
QStringList textsOf(const std::vector<OTab>& tabs, const QString& id) {
    QStringList out;
    if (const OTab* t = tabOf(tabs, id))
        for (const OElem& e : t->elems) out << e.texts();
    return out;
}

QStringList idsOf(const std::vector<OTab>& tabs) {
    QStringList out;
    for (const OTab& t : tabs) out << t.id;
    return out;
}

// Looks at the top level alone and does not go into a section's children. Like tabOf(), it points
// into the list it was given.
const OElem* firstOf(const OElems& elems, OElem::Kind kind) {
    for (const OElem& e : elems)
        if (e.kind == kind) return &e;
    return nullptr;
}

// Builds n clients with keys such as "w0", "w1". "pos" counts from 1 and is set for waiting
// clients; those being served have none.
QJsonArray tabClients(int n, const QString& prefix, qint64 since, bool withPos) {
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        const QString id = prefix + QString::number(i);
        QJsonObject c{{"key", id}, {"first", id}, {"product", "Pirum"}, {"since", double(since)}};
        if (withPos) c.insert("pos", i + 1);
        out.append(c);
    }
    return out;
}

}  // namespace

class OfficeDetailsTabsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hubCountsWaitingAndRunning();
    void failedTaskOfTodayReadsWithoutAName_data();
    void failedTaskOfTodayReadsWithoutAName();

    // In the full view a task shows its title, engine, requester and log; outside it, none of them.
    void personalDataOnlyInTheFullView_data();
    void personalDataOnlyInTheFullView();

    // A task's title in the full view: the first of "title", "short" and "name" that is there
    // and not null.
    void taskTitleFallsThroughMissingAndNull();

    void receptionListsServingThenTwelveWaiting();

    void serverRoomNamesMachinesAndHidesJobNames();

    void productRoomTiersSalesAndTabs();

    void salesListShowsTwelveLines();

    void gameRoomRosterRows_data();
    void gameRoomRosterRows();

    void presenceRoomTilesAndInstances();

    void charactersGetTheirTabs();

    void inRoomAndPeopleList();

    void salesTabOnlyInTheFullView();
};

void OfficeDetailsTabsTest::hubCountsWaitingAndRunning() {
    DetailsScene s;
    QJsonArray done;
    for (int i = 0; i < 24; ++i) done.append(i == 9 ? 4 : 0);
    // One value short of a day on purpose: a series of 23 must be dropped as a whole, although its
    // values add up to 23.
    QJsonArray failed23;
    for (int i = 0; i < 23; ++i) failed23.append(1);
    s.layer->apply(QJsonObject{{"view", "full"},
                               {"vps", QJsonObject{{"available", true},
                                                   {"tasks", QJsonArray{tabTask("r1", "running"), tabTask("r2", "running"), tabTask("r3", "running"),
                                                                        tabTask("q1", "queue", {{"queue_pos", 1}}), tabTask("p1", "paused")}},
                                                   {"hours", QJsonObject{{"done", done}, {"failed", failed23}}}}}});
    ORoom* hub = s.world->roomOf("hub");
    QVERIFY(hub);
    const std::vector<OTab> tabs = s.content(nullptr, hub).tabs();
    QCOMPARE(idsOf(tabs), QStringList({"summary", "now", "today", "details"}));
    const OElem* kpis = firstOf(tabOf(tabs, "summary")->elems, OElem::Kind::Kpis);
    QVERIFY(kpis);
    QCOMPARE(kpis->kpis.size(), size_t(4));
    // Waiting is 2, the queued q1 and the paused p1: a paused task counts as waiting, not as
    // running. The three tasks r1 to r3 make up the running tile.
    QCOMPARE(kpis->kpis[0], std::pair(QStringLiteral("2"), QStringLiteral("ov3_k_queue")));
    QCOMPARE(kpis->kpis[1], std::pair(QStringLiteral("3"), QStringLiteral("ov3_k_running")));
    QCOMPARE(kpis->kpis[2].first, QStringLiteral("4"));
    QCOMPARE(kpis->kpis[3].first, QStringLiteral("0"));  // 23 values count nothing
    // The paused task's details tell why it waits.
    const OActorP paused = s.fig("p1");
    QVERIFY(paused);
    const QStringList details = textsOf(s.content(paused).tabs(), "details");
    // Section headings come out in capitals, so the key is searched for in capitals too; the
    // reason for waiting is the text right after the heading.
    const qsizetype at = details.indexOf("OV3_SEC_QUEUE");
    QVERIFY(at >= 0);
    QCOMPARE(details.at(at + 1), QStringLiteral("ov3_phase_paused"));
}

// Today's list names a failed task by its title; its state is the feed's failure line, whose
// name is left empty, and reads without the blank that leaves (the server's texts are used as
// they are).
void OfficeDetailsTabsTest::failedTaskOfTodayReadsWithoutAName_data() {
    // The name can stand anywhere, depending on the language. With it empty, "{name} failed {r}"
    // leaves a blank in front, "{r} stopped {name}" one at the end, and the middle case two in a
    // row, which must shrink to one.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name first") << QStringLiteral("{name} failed {r}") << QStringLiteral("failed tests");
    QTest::newRow("name inside") << QStringLiteral("Nabigo si {name} {r}") << QStringLiteral("Nabigo si tests");
    QTest::newRow("name last") << QStringLiteral("{r} stopped {name}") << QStringLiteral("tests stopped");
}

void OfficeDetailsTabsTest::failedTaskOfTodayReadsWithoutAName() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    DetailsScene s;
    s.layer->apply(QJsonObject{{"view", "full"},
                               {"vps", QJsonObject{{"available", true},
                                                   {"today", QJsonArray{QJsonObject{{"key", "t-fail"}, {"outcome", "failed"}, {"reason", "tests"},
                                                                                    {"title", "Route sync"}}}}}}});
    ORoom* hub = s.world->roomOf("hub");
    QVERIFY(hub);
    OfficeDetailsContext c = s.ctx();
    // echoTr would show the parameters instead of putting them into the sentence, so this
    // translator fills {name} and {r} itself. It knows the failure line and the reason "tests" and
    // returns other keys unchanged.
    c.tr = [line](const QString& key, const OTrParams& params) -> QString {
        QString text = key == u"ov3_feed_fail" ? line : key == u"ov3_reason_tests" ? QStringLiteral("tests") : key;
        for (auto it = params.begin(); it != params.end(); ++it) text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    };
    const QStringList today = textsOf(OfficeDetailsContent(c, nullptr, hub).tabs(), "today");
    // The title is a text of its own in the list, so leaving the name out of the state line loses
    // nothing.
    const qsizetype at = today.indexOf("Route sync");
    QVERIFY2(at >= 0, qPrintable(today.join(" | ")));
    QVERIFY2(today.contains(shown), qPrintable(today.join(" | ")));
}

void OfficeDetailsTabsTest::personalDataOnlyInTheFullView_data() {
    QTest::addColumn<QString>("view");
    QTest::newRow("full") << "full";
    QTest::newRow("team") << "team";
}

// Applies the same task in both views, personal fields included, so the "team" row checks that the
// dialog itself withholds them, even when a document does carry them.
void OfficeDetailsTabsTest::personalDataOnlyInTheFullView() {
    QFETCH(QString, view);
    const bool full = view == u"full";
    DetailsScene s;
    const QJsonObject work{{"phase", "working"}, {"account", "engine-1"}, {"model", "m-large"},
                           {"actions", QJsonArray{QJsonObject{{"ts", "10:01"}, {"text", "read the file"}}}}};
    s.layer->apply(QJsonObject{{"view", view},
                               {"vps", QJsonObject{{"available", true},
                                                   {"tasks", QJsonArray{tabTask("t1", "running", {{"title", "Secret title"}, {"who", "Haru"},
                                                                                                  {"started", double(s.secs() - 3725)}, {"work", work}})}}}}});
    const QStringList now = textsOf(s.content(nullptr, s.world->roomOf("hub")).tabs(), "now");
    QCOMPARE(now.contains("Secret title"), full);
    QCOMPARE(now.contains("engine-1 · m-large"), full);
    // The task started 3725 s before the scene's clock, so its age reads "1h02".
    QCOMPARE(now.contains("ov3_requested_by|name=Haru · ov3_age|m=1h02"), full);
    QCOMPARE(now.size(), full ? 4 : 2);
    // Instead of the title the row has a neutral name built from ov3_team_name.
    if (!full) QVERIFY(now.at(0).startsWith("ov3_team_name|k="));

    const OActorP task = s.fig("t1");
    QVERIFY(task);
    const std::vector<OTab> tabs = s.content(task).tabs();
    const QStringList taskNow = textsOf(tabs, "now");
    // Outside the full view the log reads as if there were no actions, although the record has
    // one.
    QCOMPARE(taskNow.contains("ov3_no_actions"), !full);
    QCOMPARE(taskNow.contains("10:01  ✎ read the file"), full);
    const QStringList details = textsOf(tabs, "details");
    QCOMPARE(details.contains("OV3_SEC_ENGINE"), full);
    QCOMPARE(details.contains("OV3_SEC_WHO"), full);
    QCOMPARE(textsOf(tabs, "summary").contains("Secret title"), full);
    // The running time is not personal: the summary opens with it in both views.
    QVERIFY(textsOf(tabs, "summary").first().startsWith("1h02 ov3_k_running_for"));
    // The control section stands last in the details.
    QCOMPARE(tabOf(tabs, "details")->elems.back().kind, OElem::Kind::Control);
}

// Checks the order title, short, name. Null falls through just like a missing field, but an empty
// text does not: t5 has an empty title and stays empty instead of showing "S5". t6 has nothing
// left to fall back on and is empty too.
void OfficeDetailsTabsTest::taskTitleFallsThroughMissingAndNull() {
    DetailsScene s;
    const QJsonValue null = QJsonValue(QJsonValue::Null);
    const QJsonArray tasks{tabTask("t1", "running", {{"title", null}, {"short", "Short one"}, {"name", "name-1"}}),
                           tabTask("t2", "running", {{"title", null}, {"short", null}, {"name", "name-2"}}),
                           tabTask("t3", "running", {{"title", "Full title"}, {"short", "S3"}}),
                           tabTask("t4", "running", {{"short", null}, {"name", "name-4"}}),
                           tabTask("t5", "running", {{"title", ""}, {"short", "S5"}}),
                           tabTask("t6", "running", {{"title", null}, {"short", null}})};
    s.layer->apply(QJsonObject{{"view", "full"}, {"vps", QJsonObject{{"available", true}, {"tasks", tasks}}}});
    QStringList titles;
    for (const OElem& e : s.content(nullptr, s.world->roomOf("hub")).taskList())
        if (e.kind == OElem::Kind::Row) titles << e.row->title;
    // The extra parentheses keep the braced list one macro argument; its commas would otherwise
    // split it.
    QCOMPARE(titles, (QStringList{"Short one", "name-2", "Full title", "name-4", "", ""}));
}

void OfficeDetailsTabsTest::receptionListsServingThenTwelveWaiting() {
    DetailsScene s;
    // Clients being served came 120 s ago, which gives the "2min" checked below. With 15 waiting,
    // 12 are listed and the last line counts the remaining 15 - 12 = 3.
    s.layer->apply(QJsonObject{{"view", "full"},
                               {"reception", QJsonObject{{"available", true},
                                                         {"serving", tabClients(2, "s", s.secs() - 120, false)},
                                                         {"waiting", tabClients(15, "w", s.secs() - 60, true)},
                                                         {"totals", QJsonObject{{"waiting", 15}, {"serving", 2}}}}}});
    const OElems list = s.content(nullptr, s.world->roomOf("lobby")).recepList();
    // The marker tells the two groups apart: a speech bubble for clients being served, "#" and a
    // place for those waiting.
    int chats = 0, queued = 0;
    for (const OElem& e : list) {
        if (e.kind != OElem::Kind::Row) continue;
        if (e.row->marker == u"💬") ++chats;
        else if (e.row->marker.startsWith(u'#')) ++queued;
    }
    QCOMPARE(chats, 2);
    QCOMPARE(queued, 12);
    QCOMPARE(list.back().texts(), QStringList({"ov3_more|n=3"}));
    // The first row is a served client, so that group stands before the queue.
    QCOMPARE(list.front().row->title, QStringLiteral("s0 · Pirum · ov3_recep_chat · ov3_recep_wait_for|m=2min"));

    // Two kinds of empty: an available reception without clients says so in words, while an
    // unavailable one shows a dash, since nothing is known about it. The clients applied above
    // must not linger in either case.
    s.layer->apply(QJsonObject{{"view", "full"}, {"reception", QJsonObject{{"available", true}}}});
    QCOMPARE(s.content(nullptr, s.world->roomOf("lobby")).recepList().front().texts(), QStringList({"ov3_recep_none"}));
    s.layer->apply(QJsonObject{{"view", "full"}, {"reception", QJsonObject{{"available", false}}}});
    QCOMPARE(s.content(nullptr, s.world->roomOf("lobby")).recepList().front().texts(), QStringList({"—"}));
}

void OfficeDetailsTabsTest::serverRoomNamesMachinesAndHidesJobNames() {
    DetailsScene s;
    // An offline machine that still reports a CPU load and a running job, with no build slots at
    // all. The record is applied in the "team" view, so the job's name must not show.
    const QJsonObject builds{{"available", true},
                             {"machines", QJsonArray{QJsonObject{{"key", "m2"}, {"label", "mac-2"}, {"online", false}, {"cpu_pct", 40},
                                                                 {"running", QJsonArray{QJsonObject{{"name", "pirum-ios"}}}},
                                                                 {"build", QJsonObject{{"used", 0}, {"total", 0}}},
                                                                 {"emu", QJsonObject{{"used", 1}, {"total", 2}}}}}}};
    s.layer->apply(QJsonObject{{"view", "team"}, {"builds", builds}});
    const QStringList now = textsOf(s.content(nullptr, s.world->roomOf("server")).tabs(), "now");
    // The heading joins label and state in capitals. The lines after it are checked by position,
    // which also proves that no build or CPU line stands between them.
    const qsizetype at = now.indexOf("MAC-2 · OV3_B_OFFLINE");
    QVERIFY2(at >= 0, qPrintable(now.join('\n')));
    QCOMPARE(now.at(at + 1), QStringLiteral("ov3_b_emu: 1/2"));  // no build line for a total of 0
    // The job is still listed, but under a general label instead of its name.
    QCOMPARE(now.at(at + 2), QStringLiteral("🔨 ov3_b_builder"));
    QVERIFY(!now.join('\n').contains("pirum-ios"));
    QVERIFY(!now.join('\n').contains("ov3_b_cpu"));
}

void OfficeDetailsTabsTest::productRoomTiersSalesAndTabs() {
    DetailsScene s;
    // Two of the three sales belong to this room; the one of 99 has another room's key and must
    // not reach the count, the total or the list.
    const QJsonObject fronts{{"products", QJsonArray{QJsonObject{{"key", "pirum"}, {"total", 9}, {"active_now", 2},
                                                                 {"count", QJsonObject{{"paid", 3}, {"trial", 0}, {"overdue", 2}}}}}},
                             {"sales", QJsonArray{QJsonObject{{"room", "saas:pirum"}, {"at", 1700000000}, {"amount", 1000.9}, {"product", "Pirum"}, {"client", "Aiko"}},
                                                  QJsonObject{{"room", "saas:pirum"}, {"amount", 500.5}, {"product", "Pirum"}},
                                                  QJsonObject{{"room", "saas:kanri"}, {"amount", 99}}}}};
    s.layer->apply(QJsonObject{{"view", "full"}, {"fronts", fronts}});
    ORoom room;
    room.key = "saas:pirum";
    std::vector<OTab> tabs = s.content(nullptr, &room).tabs();
    QCOMPARE(idsOf(tabs), QStringList({"summary", "now", "today", "sales", "details"}));
    const QStringList summary = textsOf(tabs, "summary");
    QVERIFY(summary.contains("9 ov3_k_clients"));
    QVERIFY(summary.contains("2 ov3_k_sales_today"));
    const qsizetype tiers = summary.indexOf("OV3_TIERS");
    QVERIFY(tiers >= 0);
    // The trial tier has 0 clients and is left out. The comparison runs to the end of the list, so
    // the tiers must be the summary's last part.
    QCOMPARE(summary.mid(tiers + 1), QStringList({"3 ov3_tier_paid", "2 ov3_tier_overdue"}));
    const QStringList sales = textsOf(tabs, "sales");
    // The tile drops the fraction of each amount before adding: 1000 + 500 = 1,500, where the
    // plain sum would be 1501.4. The lines below round instead, so 1000.9 shows as 1,001 and 500.5
    // as 501.
    QCOMPARE(sales.at(1), QStringLiteral("1,500 ¥ ov3_k_amount"));
    QCOMPARE(sales.at(2), QStringLiteral("07:13  1,001 ¥  Pirum · Aiko"));
    // This sale has no time and no client: the line keeps the blanks after the empty time, and the
    // separator before the client is left out.
    QCOMPARE(sales.at(3), QStringLiteral("  501 ¥  Pirum"));
    QCOMPARE(sales.back(), QStringLiteral("ov3_sales_src"));

    // Outside the full view: no sales tab and no sales tile.
    s.layer->apply(QJsonObject{{"view", "team"}, {"fronts", fronts}});
    // The document still contains the sales, so it is the view that removes the tab and the tile.
    tabs = s.content(nullptr, &room).tabs();
    QCOMPARE(idsOf(tabs), QStringList({"summary", "now", "today", "details"}));
    QVERIFY(!textsOf(tabs, "summary").join('\n').contains("ov3_k_sales_today"));
}

void OfficeDetailsTabsTest::salesListShowsTwelveLines() {
    DetailsScene s;
    // Two sales more than the list shows. The size checked below leaves no room for a line that
    // counts the rest, unlike the reception and the roster.
    std::vector<QJsonObject> sales(14, QJsonObject{{"amount", 10}});
    const OElems list = s.content(nullptr, s.world->roomOf("hub")).salesList(sales);
    // Tiles, 12 lines, the source note.
    QCOMPARE(int(list.size()), 1 + 12 + 1);
    // Without sales the tiles still come first and the notice takes the place of the lines, hence
    // index 1.
    QCOMPARE(s.content(nullptr, s.world->roomOf("hub")).salesList({})[1].texts(), QStringList({"ov3_sales_none"}));
}

// The rest is counted from the players, not from the roster: 11 playing and 8 rows leave 3, though
// the roster has 10 entries. "team" shows no rows and no rest; "nobody" shows none either, even
// with a filled roster.
void OfficeDetailsTabsTest::gameRoomRosterRows_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("more");
    QTest::newRow("full") << "full" << 11 << 8 << "ov3_more|n=3";
    QTest::newRow("team") << "team" << 11 << 0 << "";
    QTest::newRow("nobody") << "full" << 0 << 0 << "";
}

void OfficeDetailsTabsTest::gameRoomRosterRows() {
    QFETCH(QString, view);
    QFETCH(int, players);
    QFETCH(int, rows);
    QFETCH(QString, more);
    DetailsScene s;
    // Sets nothing but the view; the game's record goes into the sim below, where the dialog reads
    // it.
    s.layer->apply(QJsonObject{{"view", view}});
    QJsonArray roster;
    for (int i = 0; i < 10; ++i) roster.append(QJsonObject{{"first", QString("P%1").arg(i)}, {"level", i}, {"platform", "ios"}});
    s.sim->games.insert("game:retro", QJsonObject{{"players", players}, {"roster", roster}});
    ORoom room;
    room.key = "game:retro";
    const std::vector<OTab> tabs = s.content(nullptr, &room).tabs();
    const OElem* section = firstOf(tabOf(tabs, "now")->elems, OElem::Kind::Section);
    QVERIFY(section);
    // The number playing is shown in each of the three rows, also outside the full view.
    QCOMPARE(section->text, QString("🎮 ov3_g_playing|n=%1").arg(players));
    // Adds 1 for each child that is a row, as a true comparison counts as 1.
    int got = 0;
    for (const OElem& c : section->children) got += c.kind == OElem::Kind::Row;
    QCOMPARE(got, rows);
    // Level 0 is shown as a number and not treated as missing.
    if (rows > 0) QCOMPARE(section->children.front().row->right, QStringLiteral("ov3_g_lv|n=0 · IOS"));
    const QStringList texts = section->texts();
    // For rows without a rest, "more" is empty, and the check then asks that the section holds no
    // empty text.
    QCOMPARE(texts.contains(more), !more.isEmpty());
    if (players == 0) QVERIFY(texts.contains("ov3_g_none"));
    QVERIFY(textsOf(tabs, "details").contains("ov3_g_src"));
    // Without a record: "ov3_g_nosrc" alone.
    s.sim->games.clear();
    QCOMPARE(textsOf(s.content(nullptr, &room).tabs(), "now").first(), QStringLiteral("ov3_g_nosrc"));
}

void OfficeDetailsTabsTest::presenceRoomTilesAndInstances() {
    DetailsScene s;
    QJsonArray people;
    // Each person is in both rooms with a version for each, so a room must show its own: "2.1" in
    // one and "1.0" in the other. The list of 50 is longer than the 40 tiles a room shows.
    for (int i = 0; i < 50; ++i)
        people.append(QJsonObject{{"key", QString("p%1").arg(i)}, {"name", QString("N%1").arg(i)}, {"photo", "/p.png"},
                                  {"rooms", QJsonArray{QJsonObject{{"key", "saas:pirum"}, {"version", "2.1"}, {"instances", 2}},
                                                       QJsonObject{{"key", "saas:kanri"}, {"version", "1.0"}}}}});
    s.layer->apply(QJsonObject{{"view", "full"},
                               {"occupancy", QJsonObject{{"rooms", QJsonArray{QJsonObject{{"key", "saas:pirum"}, {"available", true}, {"online", 50}},
                                                                              QJsonObject{{"key", "saas:kanri"}, {"available", true}, {"missing", QJsonArray{"x"}}}}},
                                                         {"people", people}}}});
    ORoom pirum, kanri;
    pirum.key = "saas:pirum";
    kanri.key = "saas:kanri";
    const std::vector<OTab> tabs = s.content(nullptr, &pirum).tabs();
    int tiles = 0;
    // Counts the rows led by a photo, which are the people's tiles; other rows of the tab are
    // passed over.
    for (const OElem& e : tabOf(tabs, "now")->elems) tiles += e.kind == OElem::Kind::Row && e.row->lead == ORowElem::Lead::Photo;
    QCOMPARE(tiles, 40);
    // The number of instances is added when the person's room record has it; the record for the
    // second room does not, so there the version stands alone.
    QVERIFY(textsOf(tabs, "now").contains("2.1 · 2 ov3_p_instances"));
    QVERIFY(!textsOf(tabs, "now").contains("ov3_p_partial"));
    const QStringList kanriNow = textsOf(s.content(nullptr, &kanri).tabs(), "now");
    QVERIFY(kanriNow.contains("1.0"));
    // A list of missing sources that is not empty marks the room's presence as partial; the first
    // room has no such list and no such notice.
    QVERIFY(kanriNow.contains("ov3_p_partial"));
}

void OfficeDetailsTabsTest::charactersGetTheirTabs() {
    DetailsScene s;
    // The characters come from the sim's data, not from the details document, which here sets just
    // the view.
    s.sim->applyData(simDoc("office_live_first.json"));
    s.layer->apply(QJsonObject{{"view", "full"}});
    OActorP agent;
    // Does not stop at the first match, so with several agents the last one in the list is used.
    for (const OActorP& a : s.sim->actors)
        if (a->kind == u"agent") agent = a;
    QVERIFY(agent);
    const OfficeDetailsContent c = s.content(agent);
    QCOMPARE(c.header().kicker, QStringLiteral("AI"));
    QCOMPARE(idsOf(c.tabs()), QStringList({"summary", "now", "today", "details"}));
    // An agent's details hold a single text, the note on where the data comes from.
    QCOMPARE(textsOf(c.tabs(), "details"), QStringList({"real_data"}));
}

void OfficeDetailsTabsTest::inRoomAndPeopleList() {
    DetailsScene s;
    ORoom* hub = s.world->roomOf("hub");
    for (int i = 0; i < 13; ++i) {
        auto a = std::make_shared<OActor>(QStringLiteral("person"), 5000 + i, QJsonObject{});
        a->name = QString("P%1").arg(i);
        a->visible = true;
        // Rooms are placed in tiles of 16 px, actors in pixels. The offsets put all the people on
        // one spot, one tile in and two tiles down from the room's corner.
        a->x = (hub->x + 1) * 16 + 4;
        a->y = (hub->y + 2) * 16 + 8;
        s.sim->actors.push_back(a);
    }
    // Stands on the same spot as the others but is never made visible, so its absence from the
    // list is due to that flag and not to its position.
    auto hidden = std::make_shared<OActor>(QStringLiteral("person"), 6000, QJsonObject{});
    hidden->x = (hub->x + 1) * 16 + 4;
    hidden->y = (hub->y + 2) * 16 + 8;
    s.sim->actors.push_back(hidden);
    OfficeDetailsContext ctx = s.ctx();
    int closed = 0;
    OActorP selected;
    ctx.close = [&] { ++closed; };
    ctx.select = [&](const OActorP& a) { selected = a; };
    OfficeDetailsContent c(ctx, nullptr, hub);
    const std::vector<OActorP> in = c.inRoom(*hub);
    // At least 13 and not exactly 13, because characters that the scene already has may be in the
    // hub as well; the rest is therefore worked out from in.size().
    QVERIFY(in.size() >= 13);
    QVERIFY(std::find(in.begin(), in.end(), hidden) == in.end());
    const OElems people = c.peopleList(in);
    // Twelve people and one line for the others. With 13 in the room that line reads n=1.
    QCOMPARE(int(people.size()), 13);
    QCOMPARE(people.back().texts(), QStringList({QString("ov3_more|n=%1").arg(in.size() - 12)}));
    // A tap on a person does two things: it closes the dialog once and selects that very actor.
    people.front().row->tap();
    QCOMPARE(closed, 1);
    QCOMPARE(selected, in.front());
    QCOMPARE(c.peopleList({}).front().texts(), QStringList({"ov3_now_none"}));
}

void OfficeDetailsTabsTest::salesTabOnlyInTheFullView() {
    DetailsScene s;
    // The sales list is empty on purpose: the tab depends on the view and the room, not on whether
    // anything was sold.
    s.layer->apply(QJsonObject{{"view", "full"}, {"fronts", QJsonObject{{"sales", QJsonArray{}}}}});
    ORoom room;
    room.key = "zr:support";
    QVERIFY(idsOf(s.content(nullptr, &room).tabs()).contains("sales"));
    s.layer->apply(QJsonObject{{"view", "team"}});
    QVERIFY(!idsOf(s.content(nullptr, &room).tabs()).contains("sales"));
}


QUILTA_TEST(OfficeDetailsTabsTest)
#include "test_office_details_tabs.moc"
