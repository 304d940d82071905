// Renders of the Tasks tab (table at 1280 × 800, card rows at 800 × 600, the recurring rules),
// the filter panel and the task page, saved under renders/taskboard to look at.
#include "screens/tasks/task_detail_screen.h"
#include "screens/tasks/task_rows.h"
#include "screens/tasks/tasks_parts.h"
#include "screens/tasks/tasks_screen.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "screens/tasks/taskboard_test_env.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

using namespace quilta;
using namespace quilta::test;

namespace {

// The folder hangs off the working directory, so the pictures land below wherever the test program
// is started. The path is made on demand, and a folder that cannot be made shows up as a failed
// save in the test that asked for the name.
QString trRenderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/taskboard"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

}  // namespace

// Each test builds its own TaskBoardEnv, so no board or window carries over. The picture tests
// prove only that the content had loaded and the file was written; how it looks is left to the
// person who opens it.
class TasksRendersTest : public QObject {
    Q_OBJECT
private slots:
    void board_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("tab");
        QTest::newRow("wide") << 1280 << 800 << "team";
        QTest::newRow("narrow") << 800 << 600 << "mine";
        QTest::newRow("recurring") << 1280 << 800 << "recurring";
    }
    void board() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, tab);
        TaskBoardEnv env;
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(width, height);
        env.window->show();
        screen->state().setTab(tab);
        runTask(screen->state().load());
        QVERIFY(screen->state().board);
        // The layout turns wide at 900 pixels: 1280 gives the table, 800 the card rows.
        QCOMPARE(screen->isWide(), width >= 900);
        // The recurring tab lists rules instead of tasks, so there is no row count to hold against
        // the board.
        if (tab != QLatin1String("recurring")) {
            QVERIFY(screen->rows());
            QCOMPARE(screen->model()->rowCount(), int(screen->state().board->tasks().size()));
        }
        QVERIFY(screen->findChild<QWidget*>("kpi_overdue") || tab == QLatin1String("recurring"));
        // Pending layout and paint events have to run before the grab, or the picture could show a
        // half-built window.
        QCoreApplication::processEvents();
        QVERIFY(env.window->grab().save(trRenderPath("board-" + QString(QTest::currentDataTag()))));
    }

    void languageChangeRepaintsWithoutReloading() {
        TaskBoardEnv env;
        env.work.labels = QJsonObject{{"tasks_title", "Server tasks"}};
        auto* screen = new DorvexTasksScreen(nullptr, false);
        env.nav->setFirst(screen);
        env.window->resize(1280, 800);
        env.window->show();
        runTask(screen->state().load());
        // Counted after the first load, so the comparison at the end catches any board request the
        // language change causes.
        const int boards = env.boardRequests();
        RepliesTaken replies(env.dorvex());
        auto* filters = screen->findChild<QPushButton*>("tasksFilters");
        QCOMPARE(filters->text(), QString("Filters"));
        AppLang::code().set(QStringLiteral("ja"));
        // Until deferred deletes run, findChild could still return the old header's button. From
        // here on the filters pointer must not be used, which is why the button is looked up again
        // by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced header
        QCOMPARE(screen->findChild<QPushButton*>("tasksFilters")->text(), QString("フィルター"));
        QVERIFY(screen->findChild<QLabel*>("tasksTotal")->text().endsWith(QString("タスク")));
        // The server's label stays until the next load.
        QCOMPARE(screen->state().l("tasks_title", "Tarefas", "タスク", "Tasks"), QString("Server tasks"));
        QCoreApplication::processEvents();
        QVERIFY(replies.waitAll());
        QCOMPARE(env.boardRequests(), boards);
    }

    void filterPanel() {
        TaskBoardEnv env;
        DorvexTasksState s;
        runTask(s.load());
        // Set before the panel is built, because the panel takes its starting choices from the
        // state.
        s.priority = "high";
        TasksFilterPanel panel(s);
        panel.resize(480, 560);
        panel.show();
        QCoreApplication::processEvents();
        QVERIFY(panel.grab().save(trRenderPath("filters")));
    }

    void taskPage() {
        TaskBoardEnv env;
        runTask(ChatController::I().taskStore().refreshTasks());
        auto* page = new TaskDetailScreen(QStringLiteral("101"));
        env.nav->setFirst(page);
        env.window->resize(800, 900);
        env.window->show();
        // Write access and the comments can arrive separately; waiting for both keeps a partly
        // loaded page out of the picture.
        QVERIFY(waitUntil([&] { return page->canWrite() && page->comments().size() == 2; }, 5000));
        QCoreApplication::processEvents();
        QVERIFY(env.window->grab().save(trRenderPath("task-page")));
    }
};

QUILTA_TEST(TasksRendersTest)
#include "test_tasks_renders.moc"
