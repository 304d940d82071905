// The task page over the chat engine's task list and the business work fake: what a local
// (non-numeric) task asks for, comments that fail and succeed, the status advance, the task
// fetched when missing, and the save result laid over the listed task.
#include "core/base/fire_and_forget.h"
#include "api/work/calendar_records.h"
#include "api/work/work_api.h"
#include "screens/tasks/task_detail_screen.h"
#include "screens/tasks/task_display.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "screens/tasks/taskboard_test_env.h"

#include <QtWidgets/QPlainTextEdit>

#include <ctime>
#include <QtWidgets/QPushButton>

using namespace quilta;
using namespace quilta::test;

namespace {

// Runs real task pages against a TaskBoardEnv, which supplies the fake business server and records
// the requests sent to it. A test creates the environment first, puts its tasks into the
// ChatController store, and then builds the page, which starts loading at once. Because loading is
// asynchronous, tests wait on page state before checking widgets, fields and recorded requests.
// Pages also follow later changes to the store, so the store is both the starting data and a live
// input.
Route tdCommentRoute() { return Route::any(QString::fromLatin1(FakeBusinessWork::kCommentPath)); }

TaskItem tdTask(const QString& id, const QString& status = QStringLiteral("TODO")) {
    TaskItem t;
    t.id = id;
    t.title = QStringLiteral("Task ") + id;
    t.status = status;
    t.assignedUserId = 1;
    t.assignedUserName = QStringLiteral("Demo User");
    return t;
}

// Pages rebuild by replacing their widgets; the old ones go at the next deferred delete.
void tdFlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

// Qt Test runs each private slot as a test of its own. The task store hangs off the ChatController
// singleton, not the test object, so a slot that needs a listed task sets the list itself.
class TaskDetailTest : public QObject {
    Q_OBJECT
private slots:
    // "T-1001" cannot be read as a number, so the page shows the listed task without comments or
    // an edit button.
    void localTaskAsksForNothing() {
        TaskBoardEnv env;
        ChatController::I().taskStore().tasks.set({tdTask(QStringLiteral("T-1001"))});
        RepliesTaken replies(env.dorvex());
        TaskDetailScreen page(QStringLiteral("T-1001"));
        // Gives queued work a chance to run, so a request sent slightly late would still be
        // counted below.
        QCoreApplication::processEvents();
        QVERIFY(replies.waitAll());
        QCOMPARE(env.dorvex().requestCount(), 0);
        QCOMPARE(page.bodyKind(), QString("task"));
        tdFlushDeletes();
        QVERIFY(!page.findChild<QWidget*>("commentsBlock"));
        QVERIFY(!page.findChild<QWidget*>("editButton"));
        // The text is not blank, so an empty field cannot be the reason that send() makes no
        // request.
        page.commentField()->setPlainText(QStringLiteral("hello"));
        runTask(page.send());
        QCOMPARE(env.dorvex().requestCount(), 0);
    }

    // One stamp, three pages, on a machine that is not in Japan time: the board's due label, the
    // business calendar and the task page all read 10:00 of 10 December.
    void oneStampReadsTheSameOnEveryPage() {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "UTC");
        // The C library keeps its own copy of the zone, so a changed TZ takes effect for it after
        // tzset().
        tzset();
        {
            // The inner block destroys the page and the environment before the old zone is put
            // back.
            TaskBoardEnv env;
            const QString due = QStringLiteral("2026-12-10 10:00:00");
            // Iterates by reference so that the due date lands in the fake's own task, before the
            // board is requested.
            for (QJsonObject& t : env.work.tasks)
                if (t.value("id").toInteger() == 101) t.insert(QStringLiteral("due_at"), due);
            const WorkParams everything{{"tab", "team"}, {"period", "all"}, {"view", "list"}, {"status", "all"}, {"archive", "all"}};
            const TasksBoard board = runTask(WorkApi::tasks(everything));
            QVERIFY(board.byId(101));
            QCOMPARE(board.byId(101)->dueLabel(), QStringLiteral("12/10 10:00"));
            const CalItem item(QJsonObject{{"startAt", due}});
            QCOMPARE(item.start()->toString(QStringLiteral("MM/dd HH:mm")), QStringLiteral("12/10 10:00"));
            TaskItem t = tdTask(QStringLiteral("101"));
            // The listed copy carries the same stamp as the server's task, so the page reads 10:00
            // from either source.
            t.dueDate = due;
            ChatController::I().taskStore().tasks.set({t});
            TaskDetailScreen page(QStringLiteral("101"));
            QVERIFY(waitUntil([&] { return page.bodyKind() == QLatin1String("task"); }, 5000));
            tdFlushDeletes();
            auto* row = page.findChild<InfoRow*>("dueRow");
            QVERIFY(row);
            QCOMPARE(row->value(), QStringLiteral("12/10/2026 10:00"));
        }
        // qgetenv gives an empty array for an unset variable, so empty is restored by removing TZ,
        // not by setting it to "".
        if (oldTz.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", oldTz);
        tzset();
    }

    void failedCommentKeepsItsText() {
        TaskBoardEnv env;
        ChatController::I().taskStore().tasks.set({tdTask(QStringLiteral("101"))});
        env.work.commentPostStatus = 500;
        TaskDetailScreen page(QStringLiteral("101"));
        // Waits for both permissions, because the edit button and the send button are each checked
        // below.
        QVERIFY(waitUntil([&] { return page.canWrite() && page.canEdit(); }, 5000));
        QCOMPARE(page.comments().size(), 2);
        tdFlushDeletes();
        QVERIFY(page.findChild<QWidget*>("editButton"));
        // The outer spaces tell two rules apart: a failed post leaves the field exactly as typed,
        // while a successful one sends the trimmed "On my way".
        page.commentField()->setPlainText(QStringLiteral("  On my way  "));
        QVERIFY(page.sendButton()->isEnabled());
        runTask(page.send());
        QCOMPARE(page.commentError(), std::optional<QString>("Could not post the comment"));
        QCOMPARE(page.commentField()->toPlainText(), QString("  On my way  "));
        QVERIFY(!page.sending());
        QVERIFY(page.sendButton()->isEnabled());

        // With 0 the fake stops forcing an error, and the same text, still in the field, goes out
        // on the second send.
        env.work.commentPostStatus = 0;
        runTask(page.send());
        QVERIFY(!page.commentError());
        QCOMPARE(page.commentField()->toPlainText(), QString());
        // The two comments loaded at the start plus the new one, read back by the list request
        // that follows a successful post.
        QCOMPARE(page.comments().size(), 3);
        QCOMPARE(page.comments().last().body, QString("On my way"));
        QVERIFY(page.comments().last().mine);
        QCOMPARE(env.dorvex().requests(tdCommentRoute()).size(), 4);  // list, failed post, post, list
    }

    void blankCommentKeepsSendDisabled() {
        TaskBoardEnv env;
        ChatController::I().taskStore().tasks.set({tdTask(QStringLiteral("101"))});
        TaskDetailScreen page(QStringLiteral("101"));
        // Without this wait the button could be disabled just because writing is not yet allowed,
        // and the check would prove nothing.
        QVERIFY(waitUntil([&] { return page.canWrite(); }, 5000));
        page.commentField()->setPlainText(QStringLiteral("   \n "));
        QVERIFY(!page.sendButton()->isEnabled());
    }

    // A failed list reports through the same commentError() as a failed post, and the comments
    // block stays on the page.
    void failedCommentListShowsItsError() {
        TaskBoardEnv env;
        ChatController::I().taskStore().tasks.set({tdTask(QStringLiteral("101"))});
        env.work.commentListStatus = 500;
        TaskDetailScreen page(QStringLiteral("101"));
        QVERIFY(waitUntil([&] { return page.commentError().has_value(); }, 5000));
        QVERIFY(page.findChild<QWidget*>("commentsBlock"));
    }

    void advanceMovesTheTaskForward() {
        TaskBoardEnv env;
        ChatController::I().taskStore().tasks.set({tdTask(QStringLiteral("102"))});
        TaskDetailScreen page(QStringLiteral("102"), nullptr, false);
        auto* button = page.findChild<QPushButton*>("advanceButton");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Mark as in progress"));
        button->click();
        // Nothing is awaited between the click and this check: the page shows the new status
        // before the server has answered.
        QCOMPARE(page.shownTask()->status, QString("DOING"));
        const Route post = Route::post(QStringLiteral("api/tasks.php"));
        QVERIFY(env.dorvex().waitForRequests(post, 1));
        QCOMPARE(env.dorvex().requests(post).last().formValue("status"), QString("doing"));
        // Lets the first change reach the fake before the second click starts another.
        QVERIFY(waitUntil([&] { return env.work.task(102).value("status").toString() == QLatin1String("doing"); }, 5000));
        // The rebuilt page has a new advance button. Flushing removes the old one, which findChild
        // could otherwise return.
        tdFlushDeletes();
        page.findChild<QPushButton*>("advanceButton")->click();
        QCOMPARE(page.shownTask()->status, QString("DONE"));
        tdFlushDeletes();
        QVERIFY(page.findChild<QWidget*>("doneBanner"));
        QVERIFY(!page.findChild<QWidget*>("advanceButton"));
    }

    void missingTaskIsFetchedOrNotFound() {
        TaskBoardEnv env;
        // The test puts no task 105 in the store, so the page has to get it from the fake server.
        TaskDetailScreen page(QStringLiteral("105"));
        QVERIFY(waitUntil([&] { return !page.loadingTask(); }, 5000));
        QCOMPARE(page.bodyKind(), QString("task"));
        QCOMPARE(page.shownTask()->title, QString("Submit travel expenses"));

        TaskDetailScreen missing(QStringLiteral("999"));
        QVERIFY(waitUntil([&] { return !missing.loadingTask(); }, 5000));
        QCOMPARE(missing.bodyKind(), QString("not_found"));
        QList<TaskItem> list = ChatController::I().taskStore().tasks.value();
        list.append(tdTask(QStringLiteral("999")));
        // The store is changed through set() with a whole new list. That alone turns the open page
        // from not_found to task, with no reload.
        ChatController::I().taskStore().tasks.set(list);
        QCOMPARE(missing.bodyKind(), QString("task"));
    }

    void saveResultWinsOverTheList() {
        TaskBoardEnv env;
        TaskItem t = tdTask(QStringLiteral("101"));
        t.assignedUserId = 3;
        ChatController::I().taskStore().tasks.set({t});
        TaskDetailScreen page(QStringLiteral("101"), nullptr, false);
        TaskSaveResult r;
        r.title = QStringLiteral("Renamed");
        r.dueAt = QStringLiteral("2025-04-01");
        // An assignee of 0 means "not changed", so the page keeps user 3 from the listed task
        // while title and due date come from the result.
        r.assignedUserId = 0;
        page.applySaveResult(r);
        QCOMPARE(page.shownTask()->title, QString("Renamed"));
        QCOMPARE(page.shownTask()->dueDate, QString("2025-04-01"));
        QCOMPARE(page.shownTask()->assignedUserId, std::optional<qint64>(3));
    }
};

// Registers the class with the test runner. The moc include after it is needed because a Q_OBJECT
// class is defined in this .cpp file.
QUILTA_TEST(TaskDetailTest)
#include "test_task_detail.moc"
