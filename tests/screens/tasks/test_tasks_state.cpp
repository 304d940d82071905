// The Tasks tab's state against the business work fake: the query it sends, its generation
// counter over kept copies and live replies, failures by kind, completing a task, the row menu,
// the filter sheet's working copy; and the task display helpers.
#include "core/base/fire_and_forget.h"
#include "screens/tasks/task_display.h"
#include "screens/tasks/taskboard_test_env.h"
#include "screens/tasks/tasks_parts.h"
#include "screens/tasks/tasks_state.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtWidgets/QLineEdit>

#include <ctime>

using namespace quilta;
using namespace quilta::test;

namespace {

// Flattens the query to "key=value" texts, so {"tab", "mine"} becomes "tab=mine". The order is
// kept and duplicates are not merged, so comparing two lists also checks the sequence of the keys.
QStringList tsKeys(const WorkParams& p) {
    QStringList out;
    for (const auto& e : p) out << e.first + QLatin1Char('=') + e.second;
    return out;
}

// Also true before a first load has begun, so waiting on it means something only once a call has
// started one.
bool tsSettled(const DorvexTasksState& s) { return !s.loading; }

// One route serves both to queue a one-time reply and to look up what was posted.
Route tsTasksPost() { return Route::post(QStringLiteral("api/tasks.php")); }

}  // namespace

// Tests of the query, the tab change and the menu use a bare DorvexTasksState; those that load
// create a TaskBoardEnv first, as it stands in for the server. The environment is declared before
// the state, so the state is destroyed first and never outlives the fake it talks to.
class TasksStateTest : public QObject {
    Q_OBJECT
private slots:
    // The two must match key for key: the tests of kept copies fetch a board with the default
    // parameters and count on a new state's first load finding it.
    void initialQueryIsThePreloadedOne() {
        DorvexTasksState s;
        QCOMPARE(s.params(), WorkApi::defaultBoardParams());
    }

    void query_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("person");
        QTest::addColumn<QString>("department");
        // Packed into one column to keep the rows short: "||" means all three are empty.
        QTest::addColumn<QString>("extra");  // priority|dueBucket|cronMonth
        QTest::addColumn<QStringList>("expected");
        const QStringList base{"period=all", "view=list", "status=open"};
        // The recurring tab has no board query of its own and sends tab=mine.
        QTest::newRow("recurring asks as mine") << "recurring" << "" << qint64(0) << "" << "||"
                                                << QStringList{"tab=mine", "period=all", "view=list", "status=open", "archive=hide"};
        QTest::newRow("blank search sends no q") << "mine" << "   " << qint64(0) << "" << "||"
                                                 << QStringList{"tab=mine", "period=all", "view=list", "status=open", "archive=hide"};
        QTest::newRow("search trimmed") << "mine" << "  roof  " << qint64(0) << "" << "||"
                                        << QStringList{"tab=mine", "period=all", "view=list", "status=open", "archive=hide", "q=roof"};
        QTest::newRow("team without person") << "team" << "" << qint64(0) << "" << "||"
                                             << QStringList{"tab=team", "period=all", "view=list", "status=open", "archive=hide"};
        QTest::newRow("team with person") << "team" << "" << qint64(4) << "" << "||"
                                          << QStringList{"tab=team", "period=all", "view=list", "status=open", "archive=hide",
                                                         "assigned_user_id=4"};
        // The person counts only on the team tab and the department only on the departments tab,
        // so here both 4 and "sales" are left out of the query.
        QTest::newRow("person on another tab") << "official" << "" << qint64(4) << "sales" << "||"
                                               << QStringList{"tab=official", "period=all", "view=list", "status=open", "archive=hide"};
        QTest::newRow("department") << "departments" << "" << qint64(0) << "sales" << "||"
                                    << QStringList{"tab=departments", "period=all", "view=list", "status=open", "archive=hide",
                                                   "department=sales"};
        // The expected list fixes the order too: priority and due_bucket go before archive, while
        // q, the person and cron_month follow it.
        QTest::newRow("every optional key in order") << "team" << "x" << qint64(2) << "" << "high|overdue|2025-03"
                                                     << QStringList{"tab=team", "period=all", "view=list", "status=open",
                                                                    "priority=high", "due_bucket=overdue", "archive=hide", "q=x",
                                                                    "assigned_user_id=2", "cron_month=2025-03"};
    }
    void query() {
        QFETCH(QString, tab);
        QFETCH(QString, search);
        QFETCH(qint64, person);
        QFETCH(QString, department);
        QFETCH(QString, extra);
        QFETCH(QStringList, expected);
        DorvexTasksState s;
        s.tab = tab;
        s.search = search;
        s.teamUserId = person;
        s.department = department;
        // Splitting "||" gives three empty texts, and "high|overdue|2025-03" gives one value for
        // each field.
        const QStringList parts = extra.split(QLatin1Char('|'));
        s.priority = parts.value(0);
        s.dueBucket = parts.value(1);
        s.cronMonth = parts.value(2);
        QCOMPARE(tsKeys(s.params()), expected);
    }

    void tabChangeKeepsFiltersAndResetsPerson() {
        DorvexTasksState s;
        s.tab = "team";
        s.teamUserId = 4;
        s.department = "sales";
        s.status = "all";
        s.search = "x";
        s.view = "cronograma";
        // The person and the department belong to a single tab, so a change of tab drops them.
        // Status, search and view apply across tabs and survive.
        s.setTab("departments");
        QCOMPARE(s.teamUserId, 0);
        QCOMPARE(s.department, QString());
        QCOMPARE(s.status, QString("all"));
        QCOMPARE(s.search, QString("x"));
        QCOMPARE(s.view, QString("cronograma"));
    }

    void keptCopyPaintsFirstThenTheLiveBoard() {
        TaskBoardEnv env;
        const WorkParams params = WorkApi::defaultBoardParams();
        // This fetch leaves the kept copy behind. Taking one task off the fake afterwards makes
        // the live board one shorter, so the sizes tell which of the two is on show.
        const qsizetype before = runTask(WorkApi::tasks(params)).tasks().size();
        env.work.tasks.removeFirst();
        // The delay leaves a window in which only the kept copy can be on the page.
        env.work.boardDelays = {300};
        DorvexTasksState s;
        fireAndForget(s.load());
        QVERIFY(waitUntil([&] { return s.board.has_value(); }, 5000));
        QCOMPARE(s.board->tasks().size(), before);
        // Painting the kept copy does not end the load; loading stays true until the live reply is
        // in.
        QVERIFY(s.loading);
        QVERIFY(waitUntil([&] { return tsSettled(s); }, 5000));
        QCOMPARE(s.board->tasks().size(), before - 1);
        // The test never sets the month; the state takes it over from the board it loaded.
        QCOMPARE(s.cronMonth, QString("2025-03"));
        QVERIFY(!s.error);
    }

    void onlyTheNewestLoadChangesThePage() {
        TaskBoardEnv env;
        RepliesTaken replies(env.dorvex());
        // A kept copy for the first query, so its cached paint runs too.
        runTask(WorkApi::tasks(WorkApi::defaultBoardParams()));
        // The first load's reply takes 500 ms and the second's none, so the replies arrive in the
        // reverse order of their requests.
        env.work.boardDelays = {500, 0};
        DorvexTasksState s;
        int changes = 0;
        fireAndForget(s.load());
        // The kept copy satisfies this wait, so the filter changes while the first load is still
        // waiting for its reply.
        QVERIFY(waitUntil([&] { return s.board.has_value(); }, 5000));
        // set() applies the change and starts a newer load, which makes the pending one stale.
        s.set([](DorvexTasksState& st) { st.status = QStringLiteral("all"); });
        QVERIFY(waitUntil([&] { return tsSettled(s); }, 5000));
        const QJsonObject shown = s.board->raw();
        QCOMPARE(env.dorvex().requests(env.boardRoute()).last().queryValue("status"), QString("all"));
        // Connected only after the newest load has settled, so whatever is counted from here comes
        // from the late reply.
        connect(&s, &DorvexTasksState::changed, &s, [&] { ++changes; });
        // Three requests in all: the one that made the kept copy, the first load and the load with
        // status "all".
        QVERIFY(env.dorvex().waitForRequests(env.boardRoute(), 3));
        // The first, slower reply arrives and is dropped.
        QVERIFY(replies.waitAll());
        QCOMPARE(changes, 0);
        QCOMPARE(s.board->raw(), shown);
        QVERIFY(!s.loading);
    }

    void failuresByKind_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("boardKept");
        QTest::newRow("401 drops the board") << 401 << false;
        QTest::newRow("403 drops the board") << 403 << false;
        QTest::newRow("500 keeps it under the warning") << 500 << true;
    }
    // A first good load fills both the board and the rules, so the failing second load has
    // something to drop or keep. A refusal (401 or 403) takes both off the page, while a 500
    // leaves them there; the error is set in all three cases.
    void failuresByKind() {
        QFETCH(int, status);
        QFETCH(bool, boardKept);
        TaskBoardEnv env;
        DorvexTasksState s;
        // The rules are loaded with the recurring tab, so the tab is chosen before the load.
        s.tab = QStringLiteral("recurring");
        runTask(s.load());
        QVERIFY(s.board && s.rules);
        QCOMPARE(s.rules->size(), 2);
        env.work.boardStatus = status;
        runTask(s.load());
        QCOMPARE(s.board.has_value(), boardKept);
        QCOMPARE(s.rules.has_value(), boardKept);
        QVERIFY(s.error.has_value());
        QVERIFY(!s.loading);
    }

    void completePostsTheFormAndReloads() {
        TaskBoardEnv env;
        DorvexTasksState s;
        QStringList notices;
        connect(&s, &DorvexTasksState::notice, &s, [&](const QString& t) { notices << t; });
        runTask(s.load());
        // A copy, because complete() reloads and so replaces the board this task came from.
        const WorkTask task = *s.board->byId(102);
        const int boards = env.boardRequests();
        QJsonObject rowAtPost;
        // The handler runs when the post reaches the fake, before complete() has its answer, so it
        // catches the row as the user sees it in between. The row must still equal the old one:
        // completing does not mark it done ahead of the server.
        env.dorvex().once(tsTasksPost(), [&](const RecordedRequest& r) {
            rowAtPost = s.board->byId(102)->raw();  // what the row shows while the server works
            return Reply::json(QJsonObject{{"ok", true}}).after(0);
        });
        runTask(s.complete(task));
        const RecordedRequest post = env.dorvex().requests(tsTasksPost()).last();
        // The id goes out twice, as id and as task_id, both with the same value.
        QCOMPARE(post.form, (Fields{{"action", "update_status"}, {"id", "102"}, {"task_id", "102"}, {"status", "done"}}));
        QCOMPARE(rowAtPost, task.raw());
        QCOMPARE(notices, QStringList{"Task completed"});
        QCOMPARE(env.boardRequests(), boards + 1);

        // A refused update shows its own notice and still reloads once. That makes two board
        // requests since the count was taken, one for each complete() call, and task 101 keeps the
        // status the server holds.
        env.work.updateStatus = 500;
        runTask(s.complete(*s.board->byId(101)));
        QCOMPARE(notices.last(), QString("Could not update the task"));
        QCOMPARE(env.boardRequests(), boards + 2);
        QCOMPARE(s.board->byId(101)->status(), QString("doing"));
    }

    void menuItems_data() {
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain task") << false << "{\"id\": 1, \"status\": \"todo\"}" << QStringList{"open", "done", "web"};
        // The right to edit comes from the board's caps, not from the task. A task without a
        // status counts as not done and can still be completed.
        QTest::newRow("edit follows the board") << true << "{\"id\": 1}" << QStringList{"open", "edit", "done", "web"};
        QTest::newRow("done task") << true << "{\"id\": 1, \"status\": \"done\"}" << QStringList{"open", "edit", "web"};
        // The flag arrives as the text "false" and has to count as a real false, or "done" would
        // be offered.
        QTest::newRow("may not complete") << false << "{\"id\": 1, \"can_complete\": \"false\"}" << QStringList{"open", "web"};
        QTest::newRow("with source") << false << "{\"id\": 1, \"source_url\": \"https://x\", \"source_label\": \"D-1\"}"
                                     << QStringList{"open", "done", "source", "web"};
    }
    void menuItems() {
        QFETCH(bool, canEdit);
        QFETCH(QString, task);
        QFETCH(QStringList, expected);
        DorvexTasksState s;
        // A board made by hand is enough, since the menu is worked out from the caps and the task
        // without a request.
        s.board = TasksBoard(QJsonObject{{"caps", QJsonObject{{"edit", canEdit}}}});
        QStringList values;
        const QList<TaskMenuItem> items = s.menuItems(WorkTask(QJsonDocument::fromJson(task.toUtf8()).object()));
        for (const TaskMenuItem& i : items) values << i.value;
        QCOMPARE(values, expected);
        if (values.contains("source")) QCOMPARE(items.at(values.indexOf("source")).text, QString("Source: D-1"));
    }

    void kpiTilesToggleTheDueBucket() {
        TaskBoardEnv env;
        DorvexTasksState s;
        runTask(s.load());
        // Toggling starts a load by itself, so the test only has to wait for it.
        s.toggleBucket("overdue");
        QVERIFY(s.filtersActive());
        QVERIFY(waitUntil([&] { return tsSettled(s); }, 5000));
        QCOMPARE(env.dorvex().requests(env.boardRoute()).last().queryValue("due_bucket"), QString("overdue"));
        for (const WorkTask& t : s.board->tasks()) QCOMPARE(t.bucket(), QString("overdue"));
        // The same bucket a second time switches the filter off, whereas the first call switched
        // it on.
        s.toggleBucket("overdue");
        QCOMPARE(s.dueBucket, QString());
        QVERIFY(!s.filtersActive());
        // Spaces alone do not count as a filter, in line with the query, which sends no q for
        // them.
        s.search = "   ";
        QVERIFY(!s.filtersActive());
    }

    void filterSheetWorksOnACopy() {
        TaskBoardEnv env;
        DorvexTasksState s;
        runTask(s.load());
        // Plain assignments start no load, so the state now differs from the defaults while the
        // request count stays put.
        s.status = "all";
        s.priority = "high";
        s.search = "roof";
        const int boards = env.boardRequests();
        {
            // Clear, then dismiss: nothing changes, nothing reloads.
            TasksFilterPanel panel(s);
            // The choice goes into the panel's draft only, so clear() has a changed archive value
            // to undo as well.
            panel.choose("archive", "only");
            panel.clear();
            QCOMPARE(panel.draft(), TasksFilterDraft());
            QCOMPARE(panel.searchField()->text(), QString());
        }
        QCOMPARE(s.status, QString("all"));
        QCOMPARE(s.priority, QString("high"));
        QCOMPARE(s.search, QString("roof"));
        QCOMPARE(env.boardRequests(), boards);
        {
            // Clear, then Apply: the defaults with one reload.
            TasksFilterPanel panel(s);
            panel.clear();
            // The panel does not write to the state; whoever listens to applied hands over the
            // draft. The signal is delivered directly, so the draft is read while the panel still
            // exists.
            QObject::connect(&panel, &TasksFilterPanel::applied, &s, [&] { s.applyDraft(panel.draft()); });
            emit panel.applied();
        }
        QVERIFY(waitUntil([&] { return tsSettled(s); }, 5000));
        QCOMPARE(s.draft(), TasksFilterDraft());
        // Status, priority and search all go back to their defaults, yet applyDraft() sends one
        // request for the lot, not one per field.
        QCOMPARE(env.boardRequests(), boards + 1);
        QVERIFY(!s.filtersActive());
    }
};

// These helpers need no server, but they depend on two process-wide settings, the time zone and
// the app language. The zone is fixed for the whole class and the language is set by the tests
// that read labels or dates.
class TaskDisplayTest : public QObject {
    Q_OBJECT
    QByteArray oldTz_;
private slots:
    void initTestCase() {
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "UTC");
        // The C library keeps the zone it has already read, so a changed TZ takes effect reliably
        // only after tzset().
        tzset();
    }
    void cleanupTestCase() {
        // qgetenv returns an empty text for an unset variable too, so an empty old value is
        // restored by removing TZ.
        if (oldTz_.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", oldTz_);
        tzset();
        // A failing QCOMPARE leaves its test early, before the language is put back; this resets
        // it for the classes that run afterwards.
        AppLang::code().set(QStringLiteral("en"));
    }

    void stamps_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en date only") << "en" << "2025-03-05" << "03/05/2025";
        QTest::newRow("ja date only") << "ja" << "2025-03-05" << "2025/03/05";
        QTest::newRow("pt date only") << "pt" << "2025-03-05" << "05/03/2025";
        QTest::newRow("vi like pt") << "vi" << "2025-03-05" << "05/03/2025";
        // Japan wall-clock readings, whatever the machine's zone (UTC here), as the board shows them.
        QTest::newRow("midnight shows its time") << "en" << "2025-03-05 00:00" << "03/05/2025 00:00";
        // Surrounding spaces and the seconds are dropped, and without a zone the clock time is not
        // shifted.
        QTest::newRow("Japan wall clock as written") << "pt" << " 2025-03-05 09:30:00 " << "05/03/2025 09:30";
        QTest::newRow("with T") << "en" << "2025-03-05T09:30" << "03/05/2025 09:30";
        // Japan is nine hours ahead of UTC, so 09:30Z reads 18:30.
        QTest::newRow("with zone, in Japan time") << "en" << "2025-03-05T09:30:00Z" << "03/05/2025 18:30";
        QTest::newRow("with +09:00") << "ja" << "2025-03-05T09:30:00+09:00" << "2025/03/05 09:30";
        // Both epoch rows name the same moment, 09:30 UTC on 5 March 2025. In seconds it shows the
        // date alone; in milliseconds it also shows the time, moved to 18:30.
        QTest::newRow("ten-digit epoch: date only") << "en" << "1741167000" << "03/05/2025";
        QTest::newRow("epoch milliseconds, in Japan time") << "en" << "1741167000000" << "03/05/2025 18:30";
        // A text that cannot be read as a date is shown as it came instead of being hidden.
        QTest::newRow("no date") << "en" << "soon" << "soon";
        QTest::newRow("blank") << "en" << "   " << "";
    }
    void stamps() {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        AppLang::code().set(lang);
        QCOMPARE(formatStamp(text), expected);
        AppLang::code().set(QStringLiteral("en"));
    }

    void codes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        // The known codes match in capitals as well as in small letters with an accent; others
        // fall through to the capital-letter rule.
        QTest::newRow("GERAL") << "GERAL" << "General";
        QTest::newRow("serviço") << "serviço" << "Service";
        QTest::newRow("unknown gets a capital") << "field visit" << "Field visit";
        QTest::newRow("empty") << "" << "";
    }
    void codes() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(kindLabel(kind), label);
    }

    void prioritiesAndStatuses() {
        AppLang::code().set(QStringLiteral("en"));
        // An empty priority and an unknown one share one fallback label.
        QCOMPARE(priorityLabel(""), priorityLabel("whatever"));
        QCOMPARE(priorityFg("Urgente"), QColor(0xB9, 0x1C, 0x1C));
        QCOMPARE(priorityBg("Urgente"), priorityBg("high"));
        // The case matters: the capital code is turned into a label, while the small-letter text
        // comes back unchanged.
        QCOMPARE(taskStatusLabel("done"), QString("done"));
        QCOMPARE(taskStatusLabel("DONE"), QString("Done"));
    }

    void overdueAndAddresses() {
        TaskItem t;
        t.dueDate = "2025-03-04 23:59";
        // The clock is passed in, so the result does not depend on the day the test runs.
        const QDateTime now = QDate(2025, 3, 5).startOfDay();
        QVERIFY(isTaskOverdue(t, now));
        // A finished task is not overdue however old its due date, and a due date that cannot be
        // read does not make an open task overdue.
        t.status = "DONE";
        QVERIFY(!isTaskOverdue(t, now));
        t.status = "TODO";
        t.dueDate = "someday";
        QVERIFY(!isTaskOverdue(t, now));
        // The closing bracket is not taken into the address. The scheme may be in capitals, and
        // the address is returned as written.
        QCOMPARE(extractFirstUrl("see (https://a.test/x) now"), std::optional<QString>("https://a.test/x"));
        QCOMPARE(extractFirstUrl("HTTPS://A.TEST/Y and more"), std::optional<QString>("HTTPS://A.TEST/Y"));
        QVERIFY(!extractFirstUrl("no address"));
    }

    void personRowFallbacks() {
        AppLang::code().set(QStringLiteral("en"));
        PersonRow none("Owner", std::nullopt, QString());
        QCOMPARE(none.shownName(), QString("Not set"));
        QCOMPARE(none.nameColor(), QColor(0x94, 0xA3, 0xB8));
        // The name is plain text: tags in it stay visible characters and are neither removed nor
        // turned into formatting. A set name also gets the darker colour, while the "Not set"
        // fallback is pale.
        PersonRow named("Owner", std::nullopt, QStringLiteral("<b>Ana</b>"));
        QCOMPARE(named.shownName(), QString("<b>Ana</b>"));
        QCOMPARE(named.nameColor(), QColor(0x1E, 0x29, 0x3B));
    }
};

QUILTA_TEST(TasksStateTest)
QUILTA_TEST(TaskDisplayTest)
#include "test_tasks_state.moc"
