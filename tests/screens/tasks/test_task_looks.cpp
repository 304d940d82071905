// Renders of the per-person board (a card held over a colleague's column), the timeline (wide
// and narrow), the creation page, the read-only edit page and the event sheet, saved under
// renders/taskboard to look at.
#include "screens/tasks/add_event_sheet.h"
#include "screens/tasks/task_create_screen.h"
#include "screens/tasks/task_edit_screen.h"
#include "screens/tasks/task_kanban.h"
#include "screens/tasks/task_timeline.h"
#include "screens/tasks/tasks_screen.h"
#include "support/test_registry.h"
#include "screens/tasks/taskboard_test_env.h"

#include <QtCore/QDir>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// Returns the full path of a picture, so "edit-read-only" becomes
// renders/taskboard/edit-read-only.png under the working directory. The folder is made first
// because saving a pixmap does not create missing folders; mkpath() also succeeds when the folder
// is already there.
QString tlkPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/taskboard"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Deferred deletions are sent by hand, since processEvents() alone does not carry them out. One
// round can post new deletions or layout requests, so three rounds let the rebuilt widgets take
// their places before anything is measured or grabbed.
void tlkSettle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Every test builds its own environment, so the tests share no state and can run in any order. The
// pictures are not compared with stored ones: a test fails when a save fails or when one of its
// explicit checks does.
class TaskLooksTest : public QObject {
    Q_OBJECT
private slots:
    void kanbanHovering() {
        TaskBoardEnv env;
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(1280, 800);
        env.window->show();
        screen->state().tab = QStringLiteral("team");
        screen->state().view = QStringLiteral("kanban");
        runTask(screen->state().load());
        tlkSettle();
        auto* board = screen->findChild<KanbanBoardView*>();
        QVERIFY(board);
        // The hover and the lifted card are set directly instead of through a drag, so the grab
        // shows a held card without a drag loop running. Task 101 is looked up in the column of
        // user 1, its owner, and the lit column is that of user 2.
        board->columnOf(2)->setHovering(true);
        for (KanbanCard* c : board->columnOf(1)->cards())
            if (c->task().id() == 101) c->setLifted(true);
        tlkSettle();
        QVERIFY(env.window->grab().save(tlkPath("kanban-hover")));
    }

    // The list view fills the page beside its vertical bar: the page never scrolls sideways,
    // and the rows' right ends (status, actions) stay in sight, also after the window narrows.
    void listFitsBesideTheScrollBar() {
        TaskBoardEnv env;
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(1280, 600);
        env.window->show();
        // isVisible() is true only when every parent is shown too, so the scroll bar checks below
        // need the window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        screen->state().tab = QStringLiteral("team");
        runTask(screen->state().load());
        tlkSettle();
        auto* page = screen->findChild<QScrollArea*>();
        QVERIFY(page);
        // The same window goes from 1280 to 960, so the second pass checks that rows laid out for
        // the wide page shrink again.
        for (const int width : {1280, 960}) {
            env.window->resize(width, 600);
            tlkSettle();
            QVERIFY(page->verticalScrollBar()->isVisible());
            // A maximum of 0 leaves the horizontal bar no range to move over.
            QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
            QListView* rows = screen->rows();
            QVERIFY(rows && rows->model()->rowCount() > 0);
            // The row's edge is carried into the viewport's coordinates, which exclude the
            // vertical bar. QRect::right() is the last pixel inside, so a row filling a viewport
            // 940 wide ends at 939 and passes, while 940 fails.
            const int right = rows->mapTo(page->viewport(), QPoint(rows->visualRect(rows->model()->index(0, 0)).right(), 0)).x();
            QVERIFY2(right < page->viewport()->width(), qPrintable(QStringLiteral("%1: row ends at %2 of %3").arg(width).arg(right).arg(page->viewport()->width())));
        }
    }

    // The row names also end up in the file names, timeline-wide.png and timeline-narrow.png, so
    // they must stay distinct or one picture overwrites the other.
    void timeline_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 760;
    }
    void timeline() {
        QFETCH(int, width);
        TaskBoardEnv env;
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(width, 900);
        env.window->show();
        screen->state().tab = QStringLiteral("team");
        screen->state().view = QStringLiteral("cronograma");
        runTask(screen->state().load());
        tlkSettle();
        auto* view = screen->findChild<TimelineView*>();
        QVERIFY(view);
        QCOMPARE(view->dayCount(), 31);  // March 2025
        QVERIFY(env.window->grab().save(tlkPath(QStringLiteral("timeline-") + QTest::currentDataTag())));
        // Moving the view one month on is written back to the screen's state, from March to
        // 2025-04. It comes after the grab so that the picture shows March.
        view->shift(1);
        QCOMPARE(screen->state().cronMonth, QString("2025-04"));
    }

    void createPage() {
        TaskBoardEnv env;
        env.window->resize(900, 1200);
        env.window->show();
        auto* page = new TaskCreateScreen(QStringLiteral("official"), qint64(2), nullptr, false);
        env.nav->setFirst(page);
        // The people come with the load, so person 4 can only be looked up and added after it.
        runTask(page->state().load());
        for (const TaskPerson& p : page->state().people())
            if (p.id == 4) page->state().addSecondary(p);
        page->state().dueAt = QStringLiteral("2025-03-20T17:00");
        page->state().recurrenceFrequency = QStringLiteral("weekly");
        page->state().addFiles({QStringLiteral("/tmp/quote-draft.pdf")});
        tlkSettle();
        QVERIFY(env.window->grab().save(tlkPath("create-page")));
    }

    void readOnlyEditPage() {
        TaskBoardEnv env;
        // Set before loadForm(), whose answer decides whether the form can be edited.
        env.work.canEditForm = false;
        env.window->resize(800, 900);
        env.window->show();
        auto* page = new TaskEditScreen(QStringLiteral("101"), nullptr, false);
        env.nav->setFirst(page);
        runTask(page->loadForm());
        tlkSettle();
        QVERIFY(env.window->grab().save(tlkPath("edit-read-only")));
    }

    void eventSheet() {
        TaskBoardEnv env;
        auto* sheet = new AddEventSheet(QStringLiteral("2025-03-12"));
        env.nav->setFirst(sheet);
        env.window->resize(560, 900);
        env.window->show();
        // The sheet is filled in but not submitted, so the picture shows it ready to send.
        sheet->titleField()->setText(QStringLiteral("Weekly planning"));
        sheet->setRepeat(QStringLiteral("weekly"));
        tlkSettle();
        QVERIFY(env.window->grab().save(tlkPath("event-sheet")));
    }
};

QUILTA_TEST(TaskLooksTest)

#include "test_task_looks.moc"
