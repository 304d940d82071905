// The task pages against the business work fake: reassigning on the per-person board (the body,
// the toasts, the reload, nothing moved before it, a drop on a column), creating a task in both
// scopes (fields in order, absent fields, files, refusal), editing (only the changes, read only,
// nothing changed, unreadable id) and the event sheet kept open when nothing was created.
#include "core/base/fire_and_forget.h"
#include "screens/tasks/add_event_sheet.h"
#include "screens/tasks/task_common.h"
#include "screens/tasks/task_create_screen.h"
#include "screens/tasks/task_edit_screen.h"
#include "screens/tasks/task_kanban.h"
#include "screens/tasks/tasks_screen.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "screens/tasks/taskboard_test_env.h"
#include "widgets/surfaces.h"

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDrag>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace quilta;
using namespace quilta::test;

namespace {

// Matches on the action as well as the path, so other actions posted to the same work path are not
// counted as reassignments.
Route tpReassignRoute() {
    return Route::endpointAction("POST", QString::fromLatin1(FakeBusinessWork::kWorkPath), QStringLiteral("reassign"));
}
// Loading the form is a GET on this same path; the method alone tells a submission from a load.
Route tpCreateRoute() { return Route::post(QString::fromLatin1(FakeBusinessWork::kCreatePath)); }
Route tpEditSaveRoute() { return Route::post(QString::fromLatin1(FakeBusinessWork::kEditPath)); }

// Forms rebuild by replacing their widgets (the old ones go at the next deferred delete) and lay
// the new ones out at the next layout request: both, so the places read are the final ones.
void tpSettle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Sent last, because the events processed just before can post layout requests of their own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// When the board has no column for the user, a column holding just the user id is returned, so the
// caller always gets a target to pass to reassign().
KanbanColumn tpColumn(const TasksBoard& board, qint64 userId) {
    for (const KanbanColumn& c : board.kanban())
        if (c.userId() == userId) return c;
    return KanbanColumn(QJsonObject{{QStringLiteral("user_id"), userId}});
}

// Keeps the order and the repeats, so a comparison also catches fields sent in the wrong order and
// shows a name twice when two files share it.
QStringList tpPartNames(const RecordedRequest& r) {
    QStringList out;
    for (const MultipartPart& p : r.parts) out << p.name;
    return out;
}

}  // namespace

// Each test makes its own environment and fake server, sets the fake's answers, drives a state or
// page, then checks both the recorded requests and what the page holds. The one thing that
// outlives a test is the static picker answer, which cleanup() resets.
class TaskPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // a fixed date answer never reaches the next test.
    void cleanup() { TaskPickers::resetForTest(); }

    // Status 0 leaves the fake accepting the move. The rows cover the server's own text, the
    // default text used when that is empty, and a refusal, after which task 101 still belongs to
    // user 1.
    void reassignTellsTheServerThenReloads_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<qint64>("ownerAfter");
        QTest::newRow("server message") << "Moved to Aiko" << 0 << "Moved to Aiko" << qint64(2);
        QTest::newRow("empty message") << "" << 0 << "Task reassigned" << qint64(2);
        QTest::newRow("refused") << "" << 403 << "You cannot reassign this task" << qint64(1);
    }
    void reassignTellsTheServerThenReloads() {
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(qint64, ownerAfter);
        TaskBoardEnv env;
        env.work.reassignMessage = message;
        env.work.reassignStatus = status;
        DorvexTasksState state;
        state.tab = QStringLiteral("team");
        runTask(state.load());
        // A copy and not a reference, because the reload replaces the board this is compared with
        // later.
        const TasksBoard before = *state.board;
        // Counted after the first load, so the check at the end sees just the requests made by the
        // reassignment.
        const int loads = env.boardRequests();
        QStringList notices;
        bool unchangedAtNotice = false;
        // Runs at the moment the toast is announced. The board must still equal the copy there,
        // which proves that the card is not moved ahead of the reload, not even when the server
        // has accepted.
        connect(&state, &DorvexTasksState::notice, this, [&](const QString& text) {
            notices << text;
            unchangedAtNotice = state.board && *state.board == before;
        });
        runTask(state.reassign(101, tpColumn(before, 2)));
        QCOMPARE(notices, QStringList{toast});
        QVERIFY(unchangedAtNotice);
        const QList<RecordedRequest> posts = env.dorvex().requests(tpReassignRoute());
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().json.toObject();
        QCOMPARE(body.value("action").toString(), QString("reassign"));
        QCOMPARE(body.value("task_id").toInteger(), 101);
        QCOMPARE(body.value("assigned_user_id").toInteger(), 2);
        // The language travels in the query, while the action and both ids are in the JSON body.
        QCOMPARE(posts.first().queryValue("ui_lang"), QString("en"));
        // Exactly one reload, also in the refused row, where it brings back the unchanged owner.
        QCOMPARE(env.boardRequests(), loads + 1);
        QCOMPARE(state.board->byId(101)->assignedId(), ownerAfter);
    }

    void reassignToTheOwnerSendsNothing() {
        TaskBoardEnv env;
        DorvexTasksState state;
        runTask(state.load());
        const int loads = env.boardRequests();
        // Task 101 already belongs to user 1, so this asks for no change. Both this call and the
        // next must end before any request, which is why the number of board loads stays the same
        // too.
        runTask(state.reassign(101, tpColumn(*state.board, 1)));
        runTask(state.reassign(4242, tpColumn(*state.board, 2)));  // not on the board
        QCOMPARE(env.dorvex().requestCount(tpReassignRoute()), 0);
        QCOMPARE(env.boardRequests(), loads);
    }

    void cardDroppedOnAColleagueMovesAfterReload() {
        TaskBoardEnv env;
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(1280, 800);
        env.window->show();
        screen->state().view = QStringLiteral("kanban");
        screen->state().tab = QStringLiteral("team");
        runTask(screen->state().load());
        // Loading rebuilds the board, and the old view lives until its deferred deletion. Without
        // this step findChild() could return the view about to go, and its columns with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* board = screen->findChild<KanbanBoardView*>();
        QVERIFY(board);
        KanbanColumnView* owner = board->columnOf(1);
        KanbanColumnView* target = board->columnOf(2);
        QVERIFY(owner && target);
        // Holding the card over its owner's column shows nothing; over a colleague's, the hint.
        std::unique_ptr<QMimeData> mime(kanbanMime(101));
        // The events are made by hand and sent straight to the column, so no system drag is
        // needed. They keep only a pointer to the mime data, which must therefore outlive them
        // all.
        QDragEnterEvent overOwner(QPoint(20, 20), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(owner, &overOwner);
        QVERIFY(!overOwner.isAccepted());
        QVERIFY(!owner->hovering());
        QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(target->hovering());
        // isHidden() asks about the hint's own state, so the answer does not depend on its parents
        // being visible.
        QVERIFY(!target->dropHint()->isHidden());
        QDropEvent drop(QPointF(20, 20), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(!target->hovering());
        // The drop only starts the reassignment. The test has to let the event loop run until the
        // request arrives, then until the reload has finished and shows the new owner.
        QVERIFY(env.dorvex().waitForRequests(tpReassignRoute(), 1));
        QVERIFY(waitUntil([&] { return screen->state().board->byId(101)->assignedId() == 2 && !screen->state().loading; }, 5000));
        // The reload builds a new board, so the earlier board, owner and target pointers must not
        // be used from here on; the view is looked up again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* after = screen->findChild<KanbanBoardView*>();
        bool inTarget = false;
        // A task can also have a card in a column as a secondary one, so finding id 101 is not
        // enough: the card must be the main one.
        for (KanbanCard* c : after->columnOf(2)->cards()) inTarget = inTarget || (c->task().id() == 101 && !c->secondary());
        QVERIFY(inTarget);
    }

    // A short column is a drop target down to the bottom of the board, with its hover look: a
    // card dropped on the empty part under its cards is handed over.
    void emptyPartOfAShortColumnTakesTheDrop() {
        TaskBoardEnv env;
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(1600, 900);
        env.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        screen->state().view = QStringLiteral("kanban");
        screen->state().tab = QStringLiteral("team");
        runTask(screen->state().load());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* board = screen->findChild<KanbanBoardView*>();
        QVERIFY(board);
        // The board's row lays its columns out once shown.
        QVERIFY(waitUntil([board] { return board->columnOf(1) && board->columnOf(1)->height() > 0; }, 2000));
        // Columns can have a height before their final layout is applied. Sending the pending
        // requests settles the positions measured below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        KanbanColumnView* owner = board->columnOf(1);
        QVERIFY(owner);
        // The column with the fewest cards that may take task 101.
        KanbanColumnView* shortest = nullptr;
        int tallest = 0;
        // One pass finds both values. The owner's column counts for the greatest height but is
        // left out as a target, since it does not accept its own card.
        for (KanbanColumnView* c : board->findChildren<KanbanColumnView*>()) {
            tallest = qMax(tallest, c->height());
            if (c != owner && (!shortest || c->cards().size() < shortest->cards().size())) shortest = c;
        }
        QVERIFY(shortest);
        // Compares the heights of the column widgets, not of their cards: the column with the
        // fewest cards must still reach as far down as the tallest one.
        QCOMPARE(shortest->height(), tallest);
        int lastCard = 0;
        // Stays 0 for a column without cards, so the distance check below works for an empty
        // column as well.
        for (KanbanCard* card : shortest->cards()) lastCard = qMax(lastCard, card->geometry().bottom());
        // Near the bottom of the board, well under its last card, the pointer is over the column.
        QWidget* row = shortest->parentWidget();
        // In the coordinates of the row: 130 to the right of the column's left edge and 70 above
        // its bottom. A column with its top at 0 and a height of 700 has its bottom at 699, which
        // puts the point at 629.
        const QPoint low = shortest->geometry().bottomLeft() + QPoint(130, -70);
        QVERIFY(low.y() - shortest->y() > lastCard + 20);
        // childAt() gives the innermost widget at the point, so either the column or something
        // inside it will do. This shows that a real pointer there would reach the column and not
        // the bare row.
        QWidget* under = row->childAt(low);
        QVERIFY(under == shortest || shortest->isAncestorOf(under));
        // Drag events carry positions local to the widget that receives them, so the point is
        // moved from the row's coordinates to the column's.
        const QPoint local = shortest->mapFrom(row, low);
        // The board is built again once the move is sent: read the column's person first.
        const qint64 target = shortest->column().userId();
        std::unique_ptr<QMimeData> mime(kanbanMime(101));
        QDragEnterEvent enter(local, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shortest, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(shortest->hovering());
        QDropEvent drop(QPointF(local), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shortest, &drop);
        QVERIFY(env.dorvex().waitForRequests(tpReassignRoute(), 1));
        QCOMPARE(env.dorvex().requests(tpReassignRoute()).last().json.toObject().value("assigned_user_id").toInteger(),
                 target);
    }

    void createOfficialSendsEveryFieldInOrder() {
        TaskBoardEnv env;
        QTemporaryDir dir;
        const QString a = dir.filePath("plan.txt"), b = dir.filePath("photo.png");
        // The files must really exist with some content, because submitting uploads them.
        for (const QString& path : {a, b}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("data of " + path.toUtf8());
        }
        auto* page = new TaskCreateScreen(QStringLiteral("official"), qint64(3), nullptr, false);
        // A plain page lies underneath so that the creation page can close. The pending value from
        // push() then finishes with the page's result, here the new task's id.
        env.nav->setFirst(new QWidget);
        Pending<QVariant> closing = env.nav->push(page);
        TaskCreateState& s = page->state();
        runTask(s.load());
        QVERIFY(s.loaded());
        QCOMPARE(s.responsible->id, 3);  // the column's person
        QCOMPARE(s.status, QString("todo"));
        QVERIFY(!s.startAt.isEmpty());
        // The pool entry (id 0) is listed but never chosen.
        bool pool = false;
        for (const TaskPerson& p : s.people()) pool = pool || p.id == 0;
        QVERIFY(pool);
        s.chooseResponsible({0, "Team pool", "", ""});
        QCOMPARE(s.responsible->id, 3);
        for (const TaskPerson& p : s.people())
            if (p.id == 4 || p.id == 2) s.addSecondary(p);
        s.addSecondary(*s.responsible);  // never the responsible person
        // The blanks around the title are dropped on sending, as the form value checked below
        // shows.
        s.title = QStringLiteral("  Ship the brackets ");
        s.priority = QStringLiteral("high");
        s.dueAt = QStringLiteral("2025-03-20T17:00");
        s.department = QStringLiteral("Sales");
        // The first path is given twice but sent once, so two files are expected, in the order
        // they were added.
        s.addFiles({a, b, a});
        runTask(s.submit());
        const QList<RecordedRequest> posts = env.dorvex().requests(tpCreateRoute());
        QCOMPARE(posts.size(), 1);
        const RecordedRequest& r = posts.first();
        // Fields never filled in here, such as the description, are still sent as parts. The
        // recurrence time and end are absent because no recurrence was chosen, unlike in the
        // personal test below.
        QCOMPARE(tpPartNames(r), (QStringList{"ui_lang", "task_scope", "title", "description", "status", "priority", "estimated_minutes",
                                              "assigned_user_id", "secondary_user_ids", "start_at", "due_at", "department",
                                              "recurrence_frequency", "task_attachments[]", "task_attachments[]"}));
        QCOMPARE(r.formValue("title"), QString("Ship the brackets"));
        QCOMPARE(r.formValue("assigned_user_id"), QString("3"));
        QCOMPARE(r.formValue("secondary_user_ids"), QString("2,4"));
        QCOMPARE(r.files.size(), 2);
        QCOMPARE(r.files.at(0).fileName, QString("plan.txt"));
        QCOMPARE(r.files.at(1).fileName, QString("photo.png"));
        // Closed with the new id; the task is in the one store (board and list read it).
        QVERIFY(waitUntil([&] { return closing.done(); }, 3000));
        // The result may be read only once the wait above has seen the page close.
        const std::optional<QVariant> result = closing.await_resume();
        QVERIFY(result && result->toLongLong() > 125);
        const QJsonObject stored = env.work.task(result->toLongLong());
        QCOMPARE(stored.value("title").toString(), QString("Ship the brackets"));
        // The form's "2025-03-20T17:00" is stored with a space and seconds.
        QCOMPARE(stored.value("due_at").toString(), QString("2025-03-20 17:00:00"));
    }

    void createPersonalLeavesOutPeople() {
        TaskBoardEnv env;
        // No column person is given, so the responsible person falls back to the signed-in user,
        // id 1.
        auto* page = new TaskCreateScreen(QStringLiteral("personal"), std::nullopt, nullptr, false);
        env.nav->setFirst(new QWidget);
        env.nav->push(page);
        TaskCreateState& s = page->state();
        runTask(s.load());
        QCOMPARE(env.dorvex().requests(Route::get(QString::fromLatin1(FakeBusinessWork::kCreatePath))).first().queryValue("task_scope"),
                 QString("personal"));
        QCOMPARE(s.responsible->id, 1);  // the signed-in user, listed
        // Clears away the widgets of the form as it was before the load, which findChild() would
        // otherwise still find.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page->findChild<QWidget*>("task-create-assignee"));
        // The scope chip reshapes the form without asking again.
        page->findChild<QPushButton*>("chip-official")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page->findChild<QWidget*>("task-create-assignee"));
        page->findChild<QPushButton*>("chip-personal")->click();
        // One GET in total, although the scope was changed to official and back: the chips reuse
        // what was loaded first.
        QCOMPARE(env.dorvex().requestCount(Route::get(QString::fromLatin1(FakeBusinessWork::kCreatePath))), 1);
        s.title = QStringLiteral("Dentist");
        s.recurrenceFrequency = QStringLiteral("weekly");
        s.recurrenceTime = QStringLiteral("08:00");
        runTask(s.submit());
        const RecordedRequest r = env.dorvex().requests(tpCreateRoute()).first();
        // The assignee, the secondary people and the department are left out entirely, not sent
        // empty. With a weekly recurrence its time and end are both sent, even though no end was
        // set.
        QCOMPARE(tpPartNames(r), (QStringList{"ui_lang", "task_scope", "title", "description", "status", "priority", "estimated_minutes",
                                              "start_at", "due_at", "recurrence_frequency", "recurrence_time", "recurrence_until"}));
        QCOMPARE(r.formValue("task_scope"), QString("personal"));
    }

    void createRefusalKeepsTheValues() {
        TaskBoardEnv env;
        env.work.createStatus = 422;
        env.work.createRefusal = QStringLiteral("Daily task limit reached.");
        auto* page = new TaskCreateScreen(QStringLiteral("official"), qint64(77), nullptr, false);
        env.nav->setFirst(new QWidget);
        env.nav->push(page);
        TaskCreateState& s = page->state();
        runTask(s.load());
        QVERIFY(!s.responsible);  // 77 is not among the assignees
        // An empty title is stopped in the form, before any request, so the server's own refusal
        // can only show in the second submission.
        runTask(s.submit());
        QCOMPARE(*s.message, QString("The title cannot be empty."));
        QCOMPARE(env.dorvex().requestCount(tpCreateRoute()), 0);
        s.title = QStringLiteral("Kept");
        runTask(s.submit());
        QCOMPARE(*s.message, QString("Daily task limit reached."));
        QVERIFY(!s.busy);
        QCOMPARE(s.title, QString("Kept"));
        // The plain page and the creation page: a refusal does not close the form, so the user can
        // correct it and send again.
        QCOMPARE(env.nav->depth(), 2);
        // While a submission runs the page cannot be left.
        s.busy = true;
        // Leaving is refused only while busy is set; the same call succeeds once it is cleared.
        QVERIFY(!env.nav->maybePop());
        s.busy = false;
        QVERIFY(env.nav->maybePop());
    }

    // The messages of the forms float over their top: the controls stay where they were (a
    // second click lands on the same control), and typing in the title takes the message away.
    void formMessagesDoNotMoveTheControls() {
        TaskBoardEnv env;
        env.window->resize(900, 800);
        env.window->show();
        // Made before the page, so that the replies to its very first requests are followed too.
        // The form takes people from two servers, and each needs its own watcher.
        RepliesTaken people(env.dorvex()), contacts(env.api.servers.chat());
        auto* create = new TaskCreateScreen(QStringLiteral("official"), qint64(2), nullptr, false);
        env.nav->setFirst(new QWidget);
        env.nav->push(create);
        runTask(create->state().load());
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        // Positions are relative to the page, not the screen. A missing control gives (-1, -1),
        // which is ruled out for the assignee before the places are compared, as two missing ones
        // would look unmoved.
        const auto placeOf = [&](const char* name) {
            QWidget* w = create->findChild<QWidget*>(name);
            return w ? w->mapTo(create, QPoint(0, 0)) : QPoint(-1, -1);
        };
        // Settled: the form's later rebuilds (the people arriving) are done.
        QVERIFY(people.waitAll());
        QVERIFY(contacts.waitAll());
        tpSettle();
        QVERIFY(placeOf("task-create-assignee") != QPoint(-1, -1));
        const QPoint titleAt = placeOf("task-create-title"), assigneeAt = placeOf("task-create-assignee");
        runTask(create->state().submit());  // no title
        tpSettle();
        auto* banner = create->findChild<InlineError*>("task-create-error");
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(banner->message(), QString("The title cannot be empty."));
        QCOMPARE(placeOf("task-create-title"), titleAt);
        QCOMPARE(placeOf("task-create-assignee"), assigneeAt);
        QDir().mkpath(QStringLiteral("renders/taskboard"));
        QVERIFY(env.window->grab().save(QStringLiteral("renders/taskboard/create-error.png")));
        // Real key presses, so the form reacts as it does to a user typing. Both the banner and
        // the message in the state must go, or a later rebuild could show it again.
        QTest::keyClicks(create->findChild<QLineEdit*>("task-create-title"), "S");
        QVERIFY(!banner->isVisible());
        QVERIFY(!create->state().message);

        auto* edit = new TaskEditScreen(QStringLiteral("101"), nullptr, false);
        env.nav->push(edit);
        // Created before loadForm(), so that it follows the reply to that request.
        RepliesTaken form(env.dorvex());
        runTask(edit->loadForm());
        QVERIFY(form.waitAll());
        tpSettle();
        const QPoint saveAt = edit->findChild<QWidget*>("task-edit-save")->mapTo(edit, QPoint(0, 0));
        // With nothing changed, saving puts up a message without leaving the page, which makes it
        // a simple way to show the banner.
        runTask(edit->save());  // nothing changed
        tpSettle();
        auto* notice = edit->findChild<InlineError*>("task-edit-error");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->message(), QString("Nothing changed"));
        QCOMPARE(edit->findChild<QWidget*>("task-edit-save")->mapTo(edit, QPoint(0, 0)), saveAt);
        QTest::keyClicks(edit->findChild<QLineEdit*>("task-edit-title"), "!");
        QVERIFY(!notice->isVisible());
    }

    void editSendsOnlyTheChanges() {
        TaskBoardEnv env;
        // Replaces the date dialog by a fixed answer, so pickDueDate() can finish without anyone
        // choosing a day.
        TaskPickers::setDateAnswer([](const QString&) { return std::optional<QString>("2025-04-02"); });
        auto* page = new TaskEditScreen(QStringLiteral("101"), nullptr, false);
        env.nav->setFirst(new QWidget);
        Pending<QVariant> closing = env.nav->push(page);
        runTask(page->loadForm());
        QVERIFY(page->editable());
        runTask(page->save());
        QCOMPARE(*page->error(), QString("Nothing changed"));
        QCOMPARE(env.dorvex().requestCount(tpEditSaveRoute()), 0);
        page->setPriority(QStringLiteral("urgent"));
        runTask(page->pickDueDate());
        // The picker gives a day without a time; 17:00:00 is taken over from the task's previous
        // due date.
        QCOMPARE(page->dueAt(), QString("2025-04-02 17:00:00"));  // the time kept
        runTask(page->save());
        const RecordedRequest r = env.dorvex().requests(tpEditSaveRoute()).first();
        QCOMPARE(r.queryValue("ui_lang"), QString("en"));
        // QJsonObject keeps its keys sorted, so this text does not depend on the order in which
        // the fields were added. Comparing the whole body proves that the unchanged fields are
        // left out; the task id goes along to name the task.
        QCOMPARE(QJsonDocument(r.json.toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"due_at":"2025-04-02 17:00:00","priority":"urgent","task_id":101})"));
        QVERIFY(waitUntil([&] { return closing.done(); }, 3000));
        const std::optional<QVariant> result = closing.await_resume();
        // The page closes with a typed result carrying the saved values, which the caller can use
        // without loading the task again.
        QVERIFY(result && result->canConvert<TaskSaveResult>());
        QCOMPARE(result->value<TaskSaveResult>().priority, QString("urgent"));
        QCOMPARE(env.work.task(101).value("priority").toString(), QString("urgent"));
    }

    void editRefusalsAndReadOnly() {
        TaskBoardEnv env;
        // This id is not a number the server could look up, so loadForm() ends with the error and
        // sends nothing. The count below covers every method on the edit path.
        TaskEditScreen local(QStringLiteral("T-1001"), nullptr, false);
        runTask(local.loadForm());
        QCOMPARE(*local.error(), QString("Task not found on the server."));
        QVERIFY(!local.loading());
        QCOMPARE(env.dorvex().requestCount(Route::any(QString::fromLatin1(FakeBusinessWork::kEditPath))), 0);

        // The fake's settings change between the screens, and each screen picks them up through
        // its own loadForm().
        env.work.canEditForm = false;
        TaskEditScreen readOnly(QStringLiteral("101"), nullptr, false);
        runTask(readOnly.loadForm());
        QCOMPARE(*readOnly.error(), QString("You do not have permission to edit tasks."));
        QVERIFY(!readOnly.editable());
        QVERIFY(!readOnly.titleField()->isEnabled());

        env.work.canEditForm = true;
        // Loading is allowed again and only the save is refused, so the error checked below comes
        // from the answer to the save. Its code is turned into a readable message.
        env.work.editSaveStatus = 422;
        env.work.editSaveCode = QStringLiteral("invalid_due_at");
        TaskEditScreen refused(QStringLiteral("101"), nullptr, false);
        runTask(refused.loadForm());
        refused.setPriority(QStringLiteral("low"));
        runTask(refused.save());
        QCOMPARE(*refused.error(), QString("Invalid due date."));
        QVERIFY(!refused.saving());
        // The chosen priority survives the refusal, and saving() is false again, so the user can
        // retry at once.
        QCOMPARE(refused.priority(), QString("low"));
    }

    void eventSheetStaysOpenWhenNothingWasCreated() {
        TaskBoardEnv env;
        env.dorvex().on(Route::post(QStringLiteral("api/calendar.php")), Reply::error(500, QStringLiteral("down")));
        bool closed = false;
        // The callback writes to the local flag by reference, so the flag is declared before the
        // sheet and outlives it.
        AddEventSheet sheet(QStringLiteral("2026-01-30"), [&] { closed = true; });
        QCOMPARE(*sheet.responsible(), qint64(1));
        sheet.titleField()->setText(QStringLiteral("Stand-up"));
        sheet.setRepeat(QStringLiteral("daily"));
        // One step down from the daily default leaves three dates, so that default is four. The
        // dates run on past the end of January into 1 February.
        sheet.stepCount(-1);
        QCOMPARE(sheet.dates(), (QStringList{"2026-01-30", "2026-01-31", "2026-02-01"}));
        // The end follows an hour after the start and wraps at midnight: 23:30 gives 00:30.
        sheet.setStart(QStringLiteral("23:30"));
        QCOMPARE(sheet.endTime(), QString("00:30"));
        runTask(sheet.submit());
        QVERIFY(!closed);
        QVERIFY(!sheet.submitting());
        QCOMPARE(sheet.titleField()->text(), QString("Stand-up"));
        // One request for each date: the failure of the first does not stop the other two from
        // being tried.
        QCOMPARE(env.dorvex().requestCount(Route::post(QStringLiteral("api/calendar.php"))), 3);

        // From here the same route answers with success, and submitting the same sheet again is
        // enough to close it.
        env.dorvex().on(Route::post(QStringLiteral("api/calendar.php")), Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        runTask(sheet.submit());
        QVERIFY(closed);
    }

    void eventSheetCountLimits() {
        TaskBoardEnv env;
        // Text that is not a date falls back to today instead of leaving the sheet without a day.
        AddEventSheet sheet(QStringLiteral("not a day"));
        QCOMPARE(sheet.date(), todayKey());
        sheet.setRepeat(QStringLiteral("weekly"));
        // Twenty steps go past the limit from any starting count, so the count must stop at 12,
        // and at 1 on the way down. The list of dates keeps the same length as the count.
        for (int i = 0; i < 20; ++i) sheet.stepCount(1);
        QCOMPARE(sheet.count(), 12);
        QCOMPARE(sheet.dates().size(), 12);
        for (int i = 0; i < 20; ++i) sheet.stepCount(-1);
        QCOMPARE(sheet.count(), 1);
        // A title made of blanks counts as empty and blocks submitting.
        sheet.titleField()->setText(QStringLiteral("   "));
        QVERIFY(!sheet.canSubmit());
    }
};

QUILTA_TEST(TaskPagesTest)

#include "test_task_pages.moc"
