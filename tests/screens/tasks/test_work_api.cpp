// The task board client and its records: colour readers, lenient board and comment readers with
// bad input, the board query's order, the kept copy handed over once, the preload guard, and the
// request shapes of the recurring rules, reassignment, comments and the edit form.
#include "api/work/tasks_api.h"
#include "api/work/work_api.h"
#include "core/base/fire_and_forget.h"
#include "screens/tasks/taskboard_test_env.h"
#include "support/replies_taken.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace quilta;
using namespace quilta::test;

namespace {

// Malformed text parses to a null document, and object() then gives an empty object. A typo in a
// literal therefore shows up as an empty record and not as a parse error.
QJsonObject wjObj(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Keeps the recorded order and any repeated key, so one comparison with a list checks order,
// missing keys and extra keys together.
QStringList wjQueryKeys(const RecordedRequest& r) {
    QStringList keys;
    for (const auto& e : r.query) keys << e.first;
    return keys;
}

}  // namespace

// Record readers are built straight from literal JSON here, with no server and no event loop.
// WorkApiTest below covers the calls that fetch them.
class WorkRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void hexColorReads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("fallback");
        QTest::addColumn<uint>("expected");
        QTest::newRow("six digits") << "#1a2B3c" << 0xFF64748Bu << 0xFF1A2B3Cu;
        QTest::newRow("without sign") << "0A58CA" << 0xFF64748Bu << 0xFF0A58CAu;
        QTest::newRow("short form") << "#FFF" << 0xFF64748Bu << 0xFFFFFFFFu;
        // Blanks around the text are ignored and each short digit is doubled: "abc" becomes
        // AABBCC, then full alpha goes in front.
        QTest::newRow("short, blanks, no sign, own fallback") << "  abc " << 0x11223344u << 0xFFAABBCCu;
        // A leading alpha pair is not accepted. The colour in the text differs from the fallback,
        // so the result tells which of the two was taken.
        QTest::newRow("eight digits") << "#FF0A58CA" << 0xFF64748Bu << 0xFF64748Bu;
        QTest::newRow("empty") << "" << 0xFF64748Bu << 0xFF64748Bu;
        // The unusual fallback proves that the caller's value comes back, not a built-in grey.
        QTest::newRow("rgb form") << "rgb(1,2,3)" << 0x12345678u << 0x12345678u;
        QTest::newRow("name") << "red" << 0xFF64748Bu << 0xFF64748Bu;
        // The text has exactly six characters, and Qt's base 16 conversion accepts a 0x prefix. A
        // check of length plus conversion would read it as 0x12AB, so the digits themselves have
        // to be checked.
        QTest::newRow("0x prefix is no colour") << "0x12AB" << 0xFF64748Bu << 0xFF64748Bu;
        // The sign is dropped wherever it stands: "12#3456" leaves the six digits 123456.
        QTest::newRow("sign inside") << "12#3456" << 0xFF64748Bu << 0xFF123456u;
    }
    void hexColorReads() {
        QFETCH(QString, text);
        QFETCH(uint, fallback);
        QFETCH(uint, expected);
        // QCOMPARE needs the same type on both sides, so the colour is cast to match the uint
        // column.
        QCOMPARE(uint(hexColor(text, fallback)), expected);
    }

    void rgbaColorReads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("expected");
        // Alpha is scaled to 255 and rounded: 0.12 * 255 = 30.6 gives 31, which is 0x1F. The
        // channels 37, 99 and 235 are 25, 63 and EB in hex.
        QTest::newRow("alpha 0.12") << "rgba(37, 99, 235, 0.12)" << 0x1F2563EBu;
        // 0.5 * 255 = 127.5 rounds up to 128, or 0x80. Cutting off the fraction would give 0x7F.
        QTest::newRow("alpha .5") << "rgba(0,0,0,.5)" << 0x80000000u;
        QTest::newRow("alpha 2 clamps") << "rgba(1,2,3,2)" << 0xFF010203u;
        QTest::newRow("no alpha is opaque") << "rgb( 10 , 20 , 30 )" << 0xFF0A141Eu;
        QTest::newRow("inside other text") << "background: rgb(255,0,0);" << 0xFFFF0000u;
        QTest::newRow("channel 256 clamps to 255") << "rgb(256, 0, 300)" << 0xFFFF00FFu;
        // The number fits no integer type. A failed conversion that fell back to 0 would give
        // black, but the row wants the upper bound.
        QTest::newRow("huge channel clamps") << "rgb(99999999999999999999999, 0, 0)" << 0xFFFF0000u;
        // An alpha that failed to convert and counted as 0 would make the colour invisible, so it
        // has to end up as FF.
        QTest::newRow("unreadable alpha is opaque") << "rgba(1,2,3,1.2.3)" << 0xFF010203u;
        QTest::newRow("hex with sign") << "#0A58CA" << 0xFF0A58CAu;
        // Two digits are no colour. The result has the same grey as the fallback in the rows
        // above, but with alpha 0x14, so rgbaColor must pass its own fallback along.
        QTest::newRow("bad hex: this fallback") << "#12" << 0x1464748Bu;
        QTest::newRow("name") << "blue" << 0x1464748Bu;
        QTest::newRow("capital RGB is no match") << "RGB(1,2,3)" << 0x1464748Bu;
    }
    void rgbaColorReads() {
        QFETCH(QString, text);
        QFETCH(uint, expected);
        QCOMPARE(uint(rgbaColor(text)), expected);
    }

    void boardReadsBadInputLeniently() {
        // Each key holds a wrong type: text, a number, null and an array where an object belongs.
        // Every one has to read as empty, so that one bad key cannot spoil the board.
        const TasksBoard textTasks(wjObj("{\"tasks\": \"x\", \"kanban\": 3, \"people\": null, \"labels\": [1]}"));
        QVERIFY(textTasks.tasks().isEmpty());
        QVERIFY(textTasks.kanban().isEmpty());
        QVERIFY(textTasks.people().isEmpty());
        QCOMPARE(textTasks.l("a", "fb"), QString("fb"));
        QVERIFY(!textTasks.canKanban());
        QCOMPARE(textTasks.kpi("total"), 0);

        // The input mixes entries that are not objects, a repeated id, numbers sent as text and
        // empty labels. The checks below take them one by one.
        const TasksBoard mixed(wjObj("{\"tasks\": [7, {\"id\": 5, \"title\": \"T\", \"can_complete\": \"0\"},"
"                                                {\"id\": 5, \"title\": \"second\", \"can_complete\": null}],"
"                                        \"labels\": {\"a\": \"\", \"b\": \"Bee\", \"c\": null},"
"                                        \"departments\": [{\"key\": \"d\", \"count\": \"7\"}, {\"key\": \"e\", \"count\": \"many\"}, 4],"
"                                        \"kpi\": {\"total\": \"12\"}, \"counts\": {\"mine\": 3.9},"
"                                        \"caps\": {\"kanban\": \"true\", \"edit\": 1}}"));
        // The bare 7 is not skipped but becomes a blank task, so positions in the list match those
        // in the reply.
        QCOMPARE(mixed.tasks().size(), 3);
        const WorkTask first = mixed.tasks().at(0);
        QCOMPARE(first.id(), 0);
        QCOMPARE(first.title(), QString());
        QCOMPARE(first.status(), QString("todo"));
        // Three cases of can_complete: missing gives true, the text "0" gives false, and null
        // counts as missing and gives true. Reading null as false would take the action away from
        // the third task.
        QVERIFY(first.canComplete());
        QVERIFY(!mixed.tasks().at(1).canComplete());
        QVERIFY(mixed.tasks().at(2).canComplete());
        // Two tasks share id 5, and the lookup returns the earlier one. An unknown id gives a
        // result that tests as false, so callers check it before use.
        QCOMPARE(mixed.byId(5)->title(), QString("T"));
        QVERIFY(!mixed.byId(6));
        // An empty label and a null one both give way to the caller's text, just like a missing
        // key.
        QCOMPARE(mixed.l("a", "fb"), QString("fb"));
        QCOMPARE(mixed.l("b", "fb"), QString("Bee"));
        QCOMPARE(mixed.l("c", "fb"), QString("fb"));
        QCOMPARE(mixed.departments().size(), 3);
        // Counts may arrive as text: "7" reads as 7, while "many" is no number and reads as 0. The
        // bare 4 still takes a place in the list.
        QCOMPARE(mixed.departments().at(0).count, 7);
        QCOMPARE(mixed.departments().at(1).count, 0);
        QCOMPARE(mixed.kpi("total"), 12);
        // The fraction is cut off, not rounded: 3.9 gives 3.
        QCOMPARE(mixed.count("mine"), 3);
        // Rights accept the text "true" and the number 1, and a missing right counts as refused.
        // This is the reverse of can_complete, which is granted when missing.
        QVERIFY(mixed.canKanban());
        QVERIFY(mixed.canEdit());
        QVERIFY(!mixed.canCreate());
        // With no colours in the reply, accent and surface share one grey: opaque for the accent,
        // alpha 0x14 for the surface.
        QCOMPARE(first.statusAccent(), 0xFF64748Bu);
        QCOMPARE(first.statusSurface(), 0x1464748Bu);
    }

    void kanbanAndRulesRead() {
        const TasksBoard b(wjObj("{\"kanban\": [{\"user_id\": \"4\", \"color\": \"#abc\", \"items\": [{\"id\": \"9\", \"secondary\": 1}, \"x\"]}]}"));
        QCOMPARE(b.kanban().size(), 1);
        QCOMPARE(b.kanban().at(0).userId(), 4);
        QCOMPARE(b.kanban().at(0).color(), 0xFFAABBCCu);
        const auto items = b.kanban().at(0).items();
        // Each item is reduced to its id and the secondary flag. "9" is converted to a number, and
        // the entry "x" stays in place as id 0, not secondary.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0), qMakePair(qint64(9), true));
        QCOMPARE(items.at(1), qMakePair(qint64(0), false));
    }

    void ruleSubtitle_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // The separator between frequency and run time is written even when both are empty. Name
        // and next run bring their own separator and are left out when missing.
        QTest::newRow("empty rule") << "{}" << " · ";
        // The next run is cut to its first 16 characters, which turns "2025-03-17 09:00:00" into
        // "2025-03-17 09:00".
        QTest::newRow("seconds dropped") << "{\"frequency_label\": \"Weekly\", \"run_time\": \"09:00\", \"assigned_name\": \"Ana\","
"                                               \"next_run_at\": \"2025-03-17 09:00:00\"}"
                                         << "Weekly · 09:00 · Ana · → 2025-03-17 09:00";
        // Ten characters are under the cut and stay whole. The double blank is the empty run time
        // between its two separators.
        QTest::newRow("short next run whole") << "{\"frequency_label\": \"Daily\", \"next_run_at\": \"2025-03-17\"}"
                                              << "Daily ·  · → 2025-03-17";
    }
    void ruleSubtitle() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const RecurringRule rule(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(rule.subtitle(), expected);
        // A rule that does not say whether it is active counts as inactive.
        QVERIFY(!RecurringRule(QJsonObject()).active());
    }

    void commentsAndEditFormRead() {
        const TaskComments c = TaskComments::fromReply(wjObj("{\"comments\": [{}, 3, {\"body\": \"Hi\", \"mine\": \"1\"}, {\"body\": \"x\"}]}"));
        // Four entries come in and two remain: the empty object and the 3 are dropped. The board's
        // tasks differ here, where an unreadable entry keeps its place.
        QCOMPARE(c.comments.size(), 2);
        QVERIFY(c.comments.at(0).mine);
        QVERIFY(!c.comments.at(1).mine);
        QVERIFY(!c.canWrite);
        const TaskEditForm f = TaskEditForm::fromReply(
            wjObj("{\"task\": {\"priority\": \"\"}, \"priorities\": [\"  \", null, \"null\", \"high\"],"
"                     \"assignees\": [{\"id\": 0}, {\"id\": -3}, {\"id\": \"x\"}, {\"id\": \"12\", \"name\": \"Ana\"}, 5]}"),
            41);
        // The reply names no id, so the form takes the one handed in by the caller.
        QCOMPARE(f.id, 41);
        QCOMPARE(f.priority, QString("normal"));
        // Blank text, null and the literal word "null" are all left out of the choices.
        QCOMPARE(f.priorities, QStringList{"high"});
        // An assignee needs an id above 0. The entries with 0, -3 and "x" drop out, as does the
        // bare 5, and "12" is converted to a number.
        QCOMPARE(f.assignees.size(), 1);
        QCOMPARE(f.assignees.at(0).id, 12);
        QVERIFY(!f.canEdit);
        const TaskEditForm empty = TaskEditForm::fromReply({}, 3);
        // With no choices in the reply, the form offers four built-in ones, so the priority field
        // is not left empty.
        QCOMPARE(empty.priorities, (QStringList{"low", "normal", "high", "urgent"}));
    }
};

// Every test builds its own TaskBoardEnv, runs the calls to their end with runTask, and then looks
// at the requests the fake server recorded.
class WorkApiTest : public QObject {
    Q_OBJECT
private slots:
    void boardQueryKeepsItsOrder() {
        TaskBoardEnv env;
        // The keys are deliberately out of alphabetical order, so a container that sorts them
        // would fail the comparison. The action goes in front and the language at the end.
        const WorkParams params{{"tab", "team"}, {"period", "all"}, {"q", "a b"}, {"assigned_user_id", "4"}};
        runTask(WorkApi::tasks(params));
        const RecordedRequest r = env.dorvex().lastRequest();
        QCOMPARE(wjQueryKeys(r), (QStringList{"action", "tab", "period", "q", "assigned_user_id", "ui_lang"}));
        QCOMPARE(r.queryValue("action"), QString("tasks"));
        QCOMPARE(r.queryValue("ui_lang"), QString("en"));
        QCOMPARE(r.header("X-Quilta-Snapshot"), QByteArray("1"));
    }

    void keptCopyComesOnceAndNeverTheFreshReply() {
        TaskBoardEnv env;
        const WorkParams params = WorkApi::defaultBoardParams();
        int cached = 0;
        runTask(WorkApi::tasks(params, [&](const TasksBoard&) { ++cached; }));
        QCOMPARE(cached, 0);  // nothing kept yet: the fresh reply is not handed over
        // Taking one task off the server makes the kept board one larger than the fresh one. The
        // size seen in the callback then tells which of the two was handed over.
        env.work.tasks.removeFirst();
        int seen = 0;
        qsizetype keptSize = -1;
        const TasksBoard live = runTask(WorkApi::tasks(params, [&](const TasksBoard& b) {
            ++seen;
            keptSize = b.tasks().size();
        }));
        QCOMPARE(seen, 1);
        QCOMPARE(keptSize, live.tasks().size() + 1);
    }

    void unchangedReplyGivesTheKeptBoard() {
        TaskBoardEnv env;
        const WorkParams params = WorkApi::defaultBoardParams();
        const TasksBoard first = runTask(WorkApi::tasks(params));
        const TasksBoard second = runTask(WorkApi::tasks(params));
        // The revision header shows that the second call told the server which copy it holds. The
        // last check rules out two empty boards that merely match in size.
        QVERIFY(!env.dorvex().lastRequest().header("X-Quilta-Snapshot-Revision").isEmpty());
        QCOMPARE(second.tasks().size(), first.tasks().size());
        QVERIFY(!second.tasks().isEmpty());
    }

    void prewarmSendsOneRequestPerUser() {
        TaskBoardEnv env;
        // The delay keeps the first reply open, so the second call really overlaps with it.
        env.work.boardDelays = {200};
        RepliesTaken replies(env.dorvex());
        fireAndForget(WorkApi::prewarmTasks());  // runs in the background
        runTask(WorkApi::prewarmTasks());         // the same user while the first waits: nothing
        QVERIFY(env.dorvex().waitForRequests(env.boardRoute(), 1));
        QVERIFY(replies.waitAll());  // the delayed reply has arrived
        QCOMPARE(env.boardRequests(), 1);
        const RecordedRequest r = env.dorvex().requests(env.boardRoute()).first();
        // Five filter keys stand between action and language, and their order is part of the
        // check.
        QCOMPARE(wjQueryKeys(r), (QStringList{"action", "tab", "period", "view", "status", "archive", "ui_lang"}));
        // The first preload has finished by now, so this call tests the guard for a completed
        // preload, not for one still running.
        runTask(WorkApi::prewarmTasks());
        QCOMPARE(env.boardRequests(), 1);
    }

    void prewarmTriesAgainAfterAFailureAndForAnotherUser() {
        TaskBoardEnv env;
        env.work.boardStatus = 500;
        runTask(WorkApi::prewarmTasks());
        // A failed preload must not mark the user as done, or the board would not be preloaded
        // again for that user.
        QCOMPARE(WorkApi::prewarmedUserId(), 0);
        env.work.boardStatus = 0;
        runTask(WorkApi::prewarmTasks());
        // Two requests: the failed one and the repeat.
        QCOMPARE(env.boardRequests(), 2);
        QCOMPARE(WorkApi::prewarmedUserId(), 1);
        // The guard holds a user id, not a plain flag, so signing in as user 2 leads to a third
        // request.
        env.api.signIn(QStringLiteral("other"), 2);
        runTask(WorkApi::prewarmTasks());
        QCOMPARE(env.boardRequests(), 3);
        QCOMPARE(WorkApi::prewarmedUserId(), 2);
    }

    void recurringIsAPlainGet() {
        TaskBoardEnv env;
        const RecurringReply reply = runTask(WorkApi::recurring());
        QCOMPARE(reply.rules.size(), 2);
        const RecordedRequest r = env.dorvex().lastRequest();
        QCOMPARE(wjQueryKeys(r), (QStringList{"action", "ui_lang"}));
        // The rules are fetched without the snapshot header that the board query carries.
        QVERIFY(!r.hasHeader("X-Quilta-Snapshot"));
    }

    void reassignAndCommentsSendJson() {
        TaskBoardEnv env;
        QCOMPARE(runTask(WorkApi::reassign(101, 4)), QString("Task reassigned"));
        RecordedRequest r = env.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        // Action and fields travel in the JSON body, while the language stays in the query as it
        // does for GET calls.
        QCOMPARE(r.json.toObject().value("assigned_user_id").toInt(), 4);
        QCOMPARE(r.json.toObject().value("action").toString(), QString("reassign"));
        QCOMPARE(r.queryValue("ui_lang"), QString("en"));

        const qint64 id = runTask(TasksApi::postComment(101, QStringLiteral("Looks good")));
        QVERIFY(id > 0);
        // The request is read before fetchComments runs, because that call becomes the last
        // request in its turn.
        r = env.dorvex().lastRequest();
        QCOMPARE(r.json.toObject().value("task_id").toInt(), 101);
        QCOMPARE(r.json.toObject().value("body").toString(), QString("Looks good"));
        QCOMPARE(r.queryValue("ui_lang"), QString("en"));
        const TaskComments got = runTask(TasksApi::fetchComments(101));
        // The comment comes back through a separate fetch, which shows that it was stored and is
        // recognised as the user's own.
        QCOMPARE(got.comments.last().body, QString("Looks good"));
        QVERIFY(got.comments.last().mine);
        QVERIFY(got.canWrite);
        const TaskEditForm form = runTask(TasksApi::fetchEditForm(101));
        QVERIFY(form.canEdit);
        QCOMPARE(form.assignees.size(), 6);
    }

    void failuresReachTheCaller() {
        TaskBoardEnv env;
        // The two failures use different statuses, so a value left over from the first cannot
        // satisfy the second check.
        env.work.recurringStatus = 503;
        QCOMPARE(failureOf(WorkApi::recurring()).status(), 503);
        env.work.commentPostStatus = 500;
        QCOMPARE(failureOf(TasksApi::postComment(101, "x")).status(), 500);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included at the end.
// Without it their meta-object code is missing and the program does not link.
QUILTA_TEST(WorkRecordsTest)
QUILTA_TEST(WorkApiTest)
#include "test_work_api.moc"
