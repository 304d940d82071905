// Business tasks and calendar: which reply list is read, synthesised ids that stay stable, local
// tasks kept across a refresh, status changes and their wire form, look-ups and event series.
#include "core/base/json.h"
#include "core/store/db.h"
#include "core/text/app_lang.h"
#include "support/test_registry.h"
#include "tasks_test_env.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Reading and writing tasks share one path and differ only in the method. Separate routes let the
// tests count reads and status changes independently.
const Route kTasksGet = Route::get(QStringLiteral("api/tasks.php"));
const Route kTasksPost = Route::post(QStringLiteral("api/tasks.php"));
const Route kCalendarPost = Route::post(QStringLiteral("api/calendar.php"));

// Keeps the list order, so comparing the result checks the order of the tasks as well as which
// ones are present.
QStringList taskIds(const QList<TaskItem>& list) {
    QStringList out;
    for (const TaskItem& t : list) out << t.id;
    return out;
}

// Builds the task through fromJson(), the same way as one read from a reply. The fixed default for
// updatedAt matters to statusChange(), which expects exactly that time when a change must not
// touch it.
TaskItem task(const QString& id, const QString& title, const QString& status = QStringLiteral("TODO"),
              const QString& updatedAt = QStringLiteral("2024-01-01 00:00:00")) {
    return TaskItem::fromJson(QJsonObject{{"id", id}, {"title", title}, {"status", status}, {"updated_at", updatedAt}});
}

}  // namespace

// Each test runs signed in as user 7 on a new TasksTestEnv, with toasts recorded from the start.
// Several tests check that nothing is stored under "tasks" in the LocalDb singleton, so they
// depend on beginning with an empty store.
class TasksCalendarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TasksTestEnv> env_;
    ChatController& e() { return env_->e(); }

private slots:
    void init() {
        env_ = std::make_unique<TasksTestEnv>();
        env_->signIn(7);
        env_->recordToasts();
    }
    void cleanup() { env_.reset(); }

    void refreshReadsTheRightList_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("ids");
        const QJsonArray a{QJsonObject{{"id", "1"}, {"title", "A"}}};
        const QJsonArray b{QJsonObject{{"id", "2"}, {"title", "B"}}};
        // If several lists are filled, "tasks" wins and "data" is not added to it.
        QTest::newRow("tasks") << QJsonObject{{"tasks", a}, {"data", b}} << QStringList{"1"};
        // An empty "tasks" list does not end the search: the next filled list is used. The row
        // below shows the same for "items".
        QTest::newRow("empty tasks, data") << QJsonObject{{"tasks", QJsonArray()}, {"data", b}} << QStringList{"2"};
        QTest::newRow("items when tasks is empty") << QJsonObject{{"tasks", QJsonArray()}, {"items", b}} << QStringList{"2"};
        // A value of the wrong type is passed over like a missing one, so a text under "tasks"
        // does not hide a good "items" list.
        QTest::newRow("tasks not a list") << QJsonObject{{"tasks", "x"}, {"items", a}} << QStringList{"1"};
        QTest::newRow("nothing") << QJsonObject{{"tasks", QJsonValue::Null}} << QStringList{};
        // Untitled and non-map items: the position counter skips non-maps only.
        QTest::newRow("untitled keeps positions")
            << QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", ""}}, 5, QJsonObject{{"title", "Call back"}}}}}
            << QStringList{"task-1-Call back"};
    }
    void refreshReadsTheRightList() {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, ids);
        env_->dorvex().on(kTasksGet, Reply::json(reply));
        runTask(e().taskStore().refreshTasks());
        QCOMPARE(taskIds(e().taskStore().tasks.value()), ids);
        const RecordedRequest r = env_->dorvex().requests(kTasksGet).last();
        QCOMPARE(r.queryValue("limit"), QStringLiteral("600"));
        // The stored copy is written for an empty result too: in the "nothing" row an array of
        // size 0 is expected, not a missing key.
        const auto stored = LocalDb::I().getKv("tasks");
        QVERIFY(stored && stored->isArray());
        QCOMPARE(stored->toArray().size(), ids.size());
    }

    // The fetched tasks come first, in the server's order, followed by local tasks that the server
    // did not return. "local-7" is kept at the end, while "local-8" is in the reply and so appears
    // once. "task-0-X" is dropped, because a synthesised id does not mark a task as made locally:
    // it came from an earlier reply.
    void refreshKeepsLocalTasksAfterFetchedOnes() {
        env_->business.tasks = QJsonArray{QJsonObject{{"id", "10"}, {"title", "Server"}},
                                          QJsonObject{{"id", "local-8"}, {"title", "Known now"}}};
        e().taskStore().tasks.set({task("local-7", "Mine"), task("10", "Old"), task("local-8", "Local copy"), task("task-0-X", "X")});
        runTask(e().taskStore().refreshTasks());
        QCOMPARE(taskIds(e().taskStore().tasks.value()), (QStringList{"10", "local-8", "local-7"}));
    }

    // Covers two ways to fail, an error status and a reply whose JSON breaks off in the middle.
    // Neither may be taken for an empty task list, which would wipe what the user sees.
    void failedRefreshKeepsListAndStoredCopy() {
        e().taskStore().tasks.set({task("1", "Keep")});
        // Setting the list does not write to the database, so the stored copy has to be put there
        // separately.
        LocalDb::I().putKv("tasks", QJsonArray{task("1", "Keep").toJsonObject()});
        env_->dorvex().on(kTasksGet, Reply::error(500, "boom"));
        runTask(e().taskStore().refreshTasks());
        QCOMPARE(taskIds(e().taskStore().tasks.value()), QStringList{"1"});
        QCOMPARE(LocalDb::I().getKv("tasks")->toArray().size(), 1);
        // The status is fine this time but the body cannot be parsed, so the check of the body has
        // to catch it.
        env_->dorvex().on(kTasksGet, Reply::text("{\"tasks\": [", "application/json"));
        runTask(e().taskStore().refreshTasks());
        QCOMPARE(taskIds(e().taskStore().tasks.value()), QStringList{"1"});
    }

    void statusChange_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("wire");  // empty: nothing sent
        QTest::addColumn<bool>("stampChanges");
        QTest::newRow("done sends and stamps") << "5" << "DONE" << "done" << true;
        QTest::newRow("doing keeps the time") << "5" << "DOING" << "doing" << false;
        QTest::newRow("other becomes todo") << "5" << "TODO" << "todo" << false;
        // Ids beginning with "task-" were made up on this side and "local-" ones have not come
        // from the server, so there is nothing there to update. Status and time still change
        // locally.
        QTest::newRow("synthesised id stays local") << "task-3-Call back" << "DONE" << "" << true;
        QTest::newRow("local id stays local") << "local-7" << "DOING" << "" << false;
    }
    // Runs one status change with a fixed clock and checks the changed task, its neighbour, the
    // request, the stored copy and the toast.
    void statusChange() {
        QFETCH(QString, id);
        QFETCH(QString, status);
        QFETCH(QString, wire);
        QFETCH(bool, stampChanges);
        // 2024-03-01 00:00:00 UTC is 09:00:00 in Japan.
        env_->api.useManualClock(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
        env_->business.tasks = QJsonArray{QJsonObject{{"id", "5"}, {"title", "T"}}};
        // The task under test comes first because the checks read it with first(). The second one
        // is there to show that a change leaves other tasks alone.
        e().taskStore().tasks.set({task(id, "T"), task("other", "U")});
        runTask(e().taskStore().updateStatus(e().taskStore().tasks.value().first(), status));
        const TaskItem after = e().taskStore().tasks.value().first();
        QCOMPARE(after.status, status);
        // The stamp is written in Japanese time whatever the zone of the machine: midnight UTC
        // becomes 09:00:00 on the same day. Without a stamp the default time from task() must
        // still be there.
        QCOMPARE(after.updatedAt, stampChanges ? QStringLiteral("2024-03-01 09:00:00") : QStringLiteral("2024-01-01 00:00:00"));
        QCOMPARE(e().taskStore().tasks.value().at(1), task("other", "U"));
        const auto posts = env_->dorvex().requests(kTasksPost);
        // For a task that stays local the change lives in the list alone: no request, no stored
        // copy and no toast. The return is needed because posts is empty and posts[0] below would
        // be out of range.
        if (wire.isEmpty()) {
            QCOMPARE(posts.size(), 0);
            QVERIFY(!LocalDb::I().getKv("tasks"));
            QVERIFY(env_->toasts.isEmpty());
            return;
        }
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].formValue("action"), QStringLiteral("update_status"));
        // The id is sent under both "id" and "task_id".
        QCOMPARE(posts[0].formValue("id"), id);
        QCOMPARE(posts[0].formValue("task_id"), id);
        QCOMPARE(posts[0].formValue("status"), wire);
        QCOMPARE(env_->toasts.size(), 1);
        QVERIFY(LocalDb::I().getKv("tasks"));
    }

    // A refused change is not undone. DOING stays in the list and in the stored copy, and a single
    // toast tells the user that the server did not accept it.
    void refusedStatusChangeStaysAndSaysSo() {
        // The toast is checked by a piece of its English text, so the language has to be fixed
        // first.
        AppLang::code().set(QStringLiteral("en"));
        env_->business.failStatusChange = true;
        e().taskStore().tasks.set({task("5", "T")});
        runTask(e().taskStore().updateStatus(e().taskStore().tasks.value().first(), QStringLiteral("DOING")));
        QCOMPARE(e().taskStore().tasks.value().first().status, QStringLiteral("DOING"));
        QCOMPARE(env_->toasts.size(), 1);
        QVERIFY(env_->toasts[0].contains(QStringLiteral("did not accept")));
        QCOMPARE(LocalDb::I().getKv("tasks")->toArray().first().toObject().value("status").toString(), QStringLiteral("DOING"));
    }

    // A task that is already known and an empty id end before any request. Of the three look-ups
    // that follow, just "3" adds something: "4" has no title and "404" does not exist.
    void ensureTaskAddsOnlyUnknownTitledTasks() {
        env_->business.tasks = QJsonArray{QJsonObject{{"id", "3"}, {"title", "Three"}},
                                          QJsonObject{{"id", "4"}, {"title", ""}}};
        e().taskStore().tasks.set({task("1", "One")});
        runTask(e().taskStore().ensureTask(QStringLiteral("1")));
        runTask(e().taskStore().ensureTask(QString()));
        QCOMPARE(env_->dorvex().requestCount(kTasksGet), 0);
        runTask(e().taskStore().ensureTask(QStringLiteral("3")));
        runTask(e().taskStore().ensureTask(QStringLiteral("4")));
        runTask(e().taskStore().ensureTask(QStringLiteral("404")));
        QCOMPARE(taskIds(e().taskStore().tasks.value()), (QStringList{"1", "3"}));
        // A look-up asks for one id, unlike a refresh, which asks with a limit.
        QCOMPARE(env_->dorvex().requests(kTasksGet).first().queryValue("id"), QStringLiteral("3"));
        // A task added by a look-up is not written to the database, so the stored copy stays as
        // the last refresh or status change left it.
        QVERIFY(!LocalDb::I().getKv("tasks"));
    }

    void ensureEventNeedsIdAndTitle() {
        e().taskStore().ensureEvent(QJsonObject{{"id", "e1"}, {"title", ""}});
        e().taskStore().ensureEvent(QJsonObject{{"title", "no id"}, {"id", QJsonValue::Null}});
        QVERIFY(e().taskStore().events.value().size() <= 1);  // a synthesised id may stand in
        // The two calls above may leave zero or one event, so the next check counts from here
        // instead of expecting a fixed size.
        const qsizetype before = e().taskStore().events.value().size();
        e().taskStore().ensureEvent(QJsonObject{{"id", "e2"}, {"title", "Visit"}});
        // A second event with a known id is ignored rather than merged: the size grows by one in
        // total and the title stays "Visit".
        e().taskStore().ensureEvent(QJsonObject{{"id", "e2"}, {"title", "Visit again"}});
        QCOMPARE(e().taskStore().events.value().size(), before + 1);
        QCOMPARE(e().taskStore().events.value().last().title, QStringLiteral("Visit"));
    }

    // Here the lists are joined, whereas tasks are read from the first filled one. The events of
    // "events" come before those of "data", whatever the order in the reply. The text "bad", the
    // non-list "items" and the untitled "c" are left out, which gives "e", "d".
    void calendarJoinsAllLists() {
        env_->dorvex().on(Route::get(QStringLiteral("api/calendar.php")),
                          Reply::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "d"}, {"title", "D"}}}},
                                                  {"events", QJsonArray{QJsonObject{{"id", "e"}, {"title", "E"}}, "bad"}},
                                                  {"items", "not a list"},
                                                  {"calendar", QJsonArray{QJsonObject{{"id", "c"}, {"title", ""}}}}}));
        runTask(e().taskStore().refreshCalendar());
        QStringList ids;
        for (const CalendarEvent& ev : e().taskStore().events.value()) ids << ev.id;
        QCOMPARE(ids, (QStringList{"e", "d"}));
        // The stored copy holds the same two events, so dropped entries do not get into the
        // database either.
        QCOMPARE(LocalDb::I().getKv("events")->toArray().size(), 2);
        // An unreadable or failed answer keeps what is shown and stored.
        for (const Reply& bad : {Reply::text("<html>oops</html>", "text/html"), Reply::error(503)}) {
            env_->dorvex().on(Route::get(QStringLiteral("api/calendar.php")), bad);
            runTask(e().taskStore().refreshCalendar());
            QCOMPARE(e().taskStore().events.value().size(), 2);
            QCOMPARE(LocalDb::I().getKv("events")->toArray().size(), 2);
        }
    }

    void eventSeriesTimes_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startAt");
        QTest::addColumn<QString>("endAt");
        // A time given as hours and minutes is completed with ":00", so 14:30 becomes 14:30:00.
        // The next row shows that a time with seconds is sent unchanged.
        QTest::newRow("start only") << "14:30" << "" << "2025-04-01 14:30:00" << "2025-04-01 10:00:00";
        QTest::newRow("seconds kept") << "14:30:15" << "15:00" << "2025-04-01 14:30:15" << "2025-04-01 15:00:00";
        // Empty times fall back to 09:00 for the start and 10:00 for the end, on the day of the
        // event.
        QTest::newRow("defaults") << "" << "" << "2025-04-01 09:00:00" << "2025-04-01 10:00:00";
    }
    void eventSeriesTimes() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, startAt);
        QFETCH(QString, endAt);
        TaskStore::EventSeries series;
        series.dates = QStringList{"2025-04-01"};
        series.title = "Visit";
        series.type = "meeting";
        series.startTime = start;
        series.endTime = end;
        // The returned number is the count of events the server accepted, here the single day of
        // the series.
        QCOMPARE(runTask(e().taskStore().addEventSeries(series)), 1);
        const RecordedRequest r = env_->dorvex().requests(kCalendarPost).first();
        QCOMPARE(r.formValue("start_at"), startAt);
        QCOMPARE(r.formValue("end_at"), endAt);
        QCOMPARE(r.formValue("date"), QStringLiteral("2025-04-01"));
        // Without an assigned user the field has to be missing, not sent blank, hence isNull()
        // rather than isEmpty(). The check on the form itself makes sure that the field is not
        // missing merely because no form was recorded.
        QVERIFY(!r.form.isEmpty() && r.formValue("assigned_user_id").isNull());
    }

    void eventSeriesSummary_data() {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<int>("created");
        QTest::addColumn<QString>("said");
        QTest::newRow("all") << QStringList{"2025-04-01", "2025-04-02"} << QStringList{} << 2 << "Evento agendado no workspace";
        // One refused day does not stop the series: the third day is still sent, so 2 of 3 are
        // created and the summary names both numbers.
        QTest::newRow("second fails") << QStringList{"2025-04-01", "2025-04-02", "2025-04-03"} << QStringList{"2025-04-02"}
                                      << 2 << "2 de 3 evento(s) agendado(s)";
        QTest::newRow("every day fails") << QStringList{"2025-04-01"} << QStringList{"2025-04-01"} << 0
                                         << "Nenhum evento foi agendado";
        QTest::newRow("no days") << QStringList{} << QStringList{} << 0 << "Evento agendado no workspace";
    }
    void eventSeriesSummary() {
        QFETCH(QStringList, days);
        QFETCH(QStringList, failing);
        QFETCH(int, created);
        QFETCH(QString, said);
        // The expected summaries are the Portuguese texts, so the language must be set before the
        // series is added.
        AppLang::code().set(QStringLiteral("pt"));
        for (const QString& d : failing) env_->business.failingDays.insert(d);
        TaskStore::EventSeries series;
        series.dates = days;
        series.title = "Visit";
        series.assignedUserId = 42;
        QCOMPARE(runTask(e().taskStore().addEventSeries(series)), created);
        // One request goes out per day, refused days included, so the number of requests follows
        // the days and not the created events.
        QCOMPARE(env_->dorvex().requestCount(kCalendarPost), int(days.size()));
        if (!days.isEmpty())
            QCOMPARE(env_->dorvex().requests(kCalendarPost).first().formValue("assigned_user_id"), QStringLiteral("42"));
        // The whole series ends in one summary toast; single days are not reported on their own.
        QCOMPARE(env_->toasts, QStringList{said});
        // The calendar is read again afterwards.
        QVERIFY(env_->dorvex().waitForRequests(Route::get(QStringLiteral("api/calendar.php")), 1));
    }
};

QUILTA_TEST(TasksCalendarTest)
#include "test_tasks_calendar.moc"
