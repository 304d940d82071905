// The Tasks tab's board: decoding a reply of 1,000 tasks and 30 per-person columns, building the
// list model from it, and the first paint from the kept copy (the page at 1280 × 800 built from
// a board in its state and drawn once).
#include "api/work/work_records.h"
#include "screens/tasks/task_rows.h"
#include "screens/tasks/tasks_screen.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace quilta;

namespace {

// Task i has id 1000 + i and belongs to person i % 30, and the columns below are built by the same
// rule. Both have to change together, or the columns would disagree with the tasks'
// assigned_user_id.
QByteArray btbReply() {
    QJsonArray tasks;
    // Status, bucket and scope repeat every 3, 4 and 5 tasks, so their combinations come round
    // every 60. Of the 1,000 tasks 334 are "doing", 250 "overdue" and 200 "personal".
    for (int i = 0; i < 1000; ++i)
        tasks.append(QJsonObject{{"id", 1000 + i},
                                 {"title", QStringLiteral("Task number %1 with a title of some length").arg(i)},
                                 {"description", "First line of the description\nsecond line"},
                                 {"status", i % 3 == 0 ? "doing" : "todo"},
                                 {"status_label", "In progress"},
                                 {"status_accent", "#D97706"},
                                 {"status_surface", "rgba(217, 119, 6, 0.12)"},
                                 {"priority_label", "High"},
                                 {"priority_accent", "#DC2626"},
                                 {"priority_surface", "rgba(220, 38, 38, 0.10)"},
                                 {"due_label", "03/12 17:00"},
                                 {"bucket", i % 4 == 0 ? "overdue" : "next7"},
                                 {"created_label", "2025-03-01"},
                                 {"created_by_name", "Aiko Tanaka"},
                                 {"assigned_user_id", i % 30},
                                 {"assigned_name", QStringLiteral("Person %1").arg(i % 30)},
                                 {"scope", i % 5 == 0 ? "personal" : "official"}});
    QJsonArray kanban;
    for (int c = 0; c < 30; ++c) {
        QJsonArray items;
        // Column c steps through the tasks in thirties: column 17 lists ids 1017, 1047, 1077 and
        // so on. As 1000 = 33 * 30 + 10, columns 0 to 9 hold 34 items and the others 33. The items
        // carry ids and not whole tasks.
        for (int i = c; i < 1000; i += 30) items.append(QJsonObject{{"id", 1000 + i}, {"secondary", false}});
        kanban.append(QJsonObject{{"user_id", c}, {"name", QStringLiteral("Person %1").arg(c)}, {"color", "#0A58CA"}, {"items", items}});
    }
    return QJsonDocument(QJsonObject{{"tasks", tasks}, {"kanban", kanban}, {"kpi", QJsonObject{{"total", 1000}}},
                                     {"caps", QJsonObject{{"edit", true}}}})
        .toJson(QJsonDocument::Compact);
}

void BM_DecodeBoard(benchmark::State& state) {
    // The text is made once outside the loop, so building the sample does not count.
    const QByteArray text = btbReply();
    for (auto _ : state) {
        // Each pass covers both steps from bytes to board, the JSON parse and the reading of the
        // records, and drops the board at its end.
        const TasksBoard board(QJsonDocument::fromJson(text).object());
        benchmark::DoNotOptimize(board.tasks().size() + board.kanban().size());
    }
}
BENCHMARK(BM_DecodeBoard)->Unit(benchmark::kMillisecond);

void BM_BuildListModel(benchmark::State& state) {
    const TasksBoard board(QJsonDocument::fromJson(btbReply()).object());
    // The model is kept across passes, so after the first one setTasks() works on a model that is
    // already filled.
    TaskBoardModel model;
    for (auto _ : state) {
        model.setTasks(board.tasks());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_BuildListModel)->Unit(benchmark::kMicrosecond);

void BM_FirstPaintFromKeptCopy(benchmark::State& state) {
    // Decoded before the loop: the timing starts from a board already in memory, without the cost
    // of parsing.
    const TasksBoard board(QJsonDocument::fromJson(btbReply()).object());
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new screen for each pass, since a reused one would already hold the page of the pass
        // before. Its construction and destruction are therefore timed too.
        DorvexTasksScreen screen(nullptr, false);
        screen.resize(1280, 800);
        // The state is filled by hand in place of a server reply, and it must be complete before
        // rebuild(), which makes the page from it. A filled board with loading still on is the
        // case of a kept copy on show.
        screen.state().board = board;
        screen.state().loading = true;
        screen.rebuild();
        QPainter p(&frame);
        screen.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_FirstPaintFromKeptCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor loads the platform plugin; with
    // "offscreen" the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
