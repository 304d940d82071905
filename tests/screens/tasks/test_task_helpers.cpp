// The pure rules of the task pages: day keys and times, the timeline's month, rows and bars, the
// per-person board's drop rule, the edit page's diff, error texts and due values, and the event
// sheet's series dates.
#include "api/work/tasks_api.h"
#include "core/net/api_exception.h"
#include "screens/tasks/add_event_sheet.h"
#include "screens/tasks/task_common.h"
#include "screens/tasks/task_edit_screen.h"
#include "screens/tasks/task_form_parts.h"
#include "screens/tasks/task_kanban.h"
#include "screens/tasks/task_rows.h"
#include "screens/tasks/task_timeline.h"
#include "support/test_registry.h"
#include "screens/tasks/taskboard_test_env.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// Checks the task pages' helper functions by direct calls, and a few widgets built from small JSON
// boards. Most tests come in pairs: a slot ending in _data fills a table, and the slot of the same
// name runs once per row and fetches the columns by name. The language is global state that many
// texts depend on, so it is reset before each run. The last tests paint a row into an image and
// drive the person picker with key, wheel and mouse events.
QJsonObject thObj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Task 7 owned by user 2 and co-owned by user 3; column 4 holds nobody's task 7.
TasksBoard thBoard(bool edit, bool kanban) {
    // Item 99 in column 2 has no entry under "tasks", so it plays a card whose task the board does
    // not know. Column 4 is empty and tests that such columns are not shown.
    QJsonObject raw = thObj(R"({"tasks": [{"id": 7, "title": "Seven", "assigned_user_id": 2}],
        "kanban": [{"user_id": 2, "name": "Aiko", "items": [{"id": 7, "secondary": false}, {"id": 99, "secondary": false}]},
                   {"user_id": 3, "name": "Bruno", "items": [{"id": 7, "secondary": true}]},
                   {"user_id": 4, "name": "Chen", "items": []}]})");
    // The permissions vary by test, so they are added after the fixed JSON has been parsed.
    raw.insert(QStringLiteral("caps"), QJsonObject{{QStringLiteral("edit"), edit}, {QStringLiteral("kanban"), kanban}});
    return TasksBoard(raw);
}

}  // namespace

class TaskHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and each data row, so a language set by
    // formDates or dueValues does not leak into the next run.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void dayKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "2026-03-09" << "2026-03-09";
        // Spaces around the text and a time after the date are ignored.
        QTest::newRow("with time after it") << " 2026-03-09T10:00 " << "2026-03-09";
        // An impossible day rolls forward instead of failing: February 2025 has 28 days, so day 30
        // is two days past its end, 2 March.
        QTest::newRow("day overflow") << "2025-02-30" << "2025-03-02";
        QTest::newRow("leap day kept") << "2024-02-29" << "2024-02-29";
        // Months roll over the same way: month 13 of 2025 becomes January 2026.
        QTest::newRow("month overflow") << "2025-13-01" << "2026-01-01";
        QTest::newRow("not a key") << "09/03/2026" << "";
        // Month and day need two digits each; a shorter form is not a key.
        QTest::newRow("short") << "2026-3-9" << "";
    }
    void dayKeys() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const std::optional<QDate> date = parseDayKey(text);
        // An empty string stands for "no date", which lets one text column cover both outcomes.
        QCOMPARE(date ? dayKeyOf(*date) : QString(), key);
    }

    void weekdaysRunMondayToFriday_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QStringList>("expected");
        const QStringList week{"2026-03-09", "2026-03-10", "2026-03-11", "2026-03-12", "2026-03-13"};
        // Sunday closes its week rather than opening the next: 15 March 2026 belongs to the Monday
        // six days earlier, 9 March.
        QTest::newRow("sunday") << "2026-03-15" << week;
        QTest::newRow("wednesday") << "2026-03-11" << week;
        QTest::newRow("monday") << "2026-03-09" << week;
        // 1 March 2026 is a Sunday, so its whole working week lies in February.
        QTest::newRow("across a month") << "2026-03-01" << QStringList{"2026-02-23", "2026-02-24", "2026-02-25", "2026-02-26", "2026-02-27"};
        // A day that cannot be read comes back unchanged as the single entry, so callers still get
        // a list that is not empty.
        QTest::newRow("unreadable") << "soon" << QStringList{"soon"};
    }
    void weekdaysRunMondayToFriday() {
        QFETCH(QString, day);
        QFETCH(QStringList, expected);
        QCOMPARE(weekdaysOfWeek(day), expected);
    }

    void times_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("later");
        QTest::newRow("plain") << "09:05" << "09:05" << "10:05";
        QTest::newRow("one digit hour") << "9:05" << "09:05" << "10:05";
        // The result is a time without a date, so 23:30 plus an hour is 00:30 and the change of
        // day is not reported.
        QTest::newRow("wraps at midnight") << "23:30" << "23:30" << "00:30";
        QTest::newRow("empty") << "" << "10:00" << "11:00";
        // Hour and minutes fall back separately: a bad hour becomes 10 and keeps its minutes,
        // while bad minutes become 00 and keep their hour.
        QTest::newRow("hour not a number") << "xx:15" << "10:15" << "11:15";
        QTest::newRow("minutes not a number") << "08:yy" << "08:00" << "09:00";
    }
    void times() {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(QString, later);
        QCOMPARE(timeText(readTimeText(text)), read);
        // plusOneHour gets the raw text, not the cleaned one, so it has to apply the same
        // fallbacks: empty reads as 10:00 and gives 11:00.
        QCOMPARE(plusOneHour(text), later);
    }

    void formDates_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en") << "en" << "2026-03-09" << "Mon, 03/09/2026";
        QTest::newRow("pt") << "pt" << "2026-03-09" << "Seg., 09/03/2026";
        QTest::newRow("ja") << "ja" << "2026-03-09" << "2026/03/09(月)";
        // A key that is no date is shown as it stands rather than as an empty field.
        QTest::newRow("unreadable") << "en" << "next week" << "next week";
    }
    void formDates() {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        // Replaces the "en" that init() has just set, so it must come before the formatting call.
        AppLang::code().set(lang);
        const QString got = formatFormDate(key);
        // The abbreviation of a weekday follows the system's locale data; the date part is ours.
        if (lang == QLatin1String("pt")) QVERIFY2(got.endsWith(QStringLiteral(", 09/03/2026")) && got.at(0).isUpper(), qPrintable(got));
        else QCOMPARE(got, shown);
    }

    void seriesDates_data() {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        // Without a repeat there is one event, even though the count says 5.
        QTest::newRow("none ignores the count") << "none" << "2026-01-30" << 5 << QStringList{"2026-01-30"};
        QTest::newRow("daily across a month end") << "daily" << "2026-01-30" << 3 << QStringList{"2026-01-30", "2026-01-31", "2026-02-01"};
        QTest::newRow("daily across a year end") << "daily" << "2025-12-31" << 2 << QStringList{"2025-12-31", "2026-01-01"};
        // Steps of seven days: 20 February, 27 February, then 6 March, as February 2026 has 28
        // days.
        QTest::newRow("weekly") << "weekly" << "2026-02-20" << 3 << QStringList{"2026-02-20", "2026-02-27", "2026-03-06"};
        // Here a count of 1 gives five dates, one working week, and they can lie before the chosen
        // day: Sunday the 15th yields the 9th to the 13th.
        QTest::newRow("weekdays from a sunday") << "weekdays" << "2026-03-15" << 1
                                                << QStringList{"2026-03-09", "2026-03-10", "2026-03-11", "2026-03-12", "2026-03-13"};
    }
    void seriesDates() {
        QFETCH(QString, repeat);
        QFETCH(QString, day);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        QCOMPARE(eventSeriesDates(repeat, day, count), expected);
    }

    // Three dates fit without an ellipsis; the fourth brings it in. The number at the front is the
    // size of the list.
    void seriesPreviewEllipsis() {
        QVERIFY(eventSeriesPreview({"2026-03-09", "2026-03-10", "2026-03-11"}).startsWith(QStringLiteral("3 event(s): ")));
        QVERIFY(!eventSeriesPreview({"2026-03-09", "2026-03-10", "2026-03-11"}).endsWith(QStringLiteral(" …")));
        QVERIFY(eventSeriesPreview({"2026-03-09", "2026-03-10", "2026-03-11", "2026-03-12"}).endsWith(QStringLiteral(" …")));
    }

    void monthDays_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("feb 2024") << 2024 << 2 << 29;
        QTest::newRow("feb 2023") << 2023 << 2 << 28;
        // 2100 is divisible by 100 but not by 400, so it is no leap year; 2000 is divisible by 400
        // and is one.
        QTest::newRow("feb 2100") << 2100 << 2 << 28;
        QTest::newRow("feb 2000") << 2000 << 2 << 29;
        QTest::newRow("april") << 2025 << 4 << 30;
        QTest::newRow("december") << 2025 << 12 << 31;
    }
    void monthDays() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(timelineMonthDays(year, month), days);
    }

    void timelineMonthAndShift() {
        // The local date is passed in, which keeps the expected months independent of the day the
        // test runs.
        const QDate local(2026, 7, 18);
        // The first readable choice wins: the requested month, then the second argument, then the
        // local date. The result is the first day of that month.
        QCOMPARE(timelineMonth("2025-03", "2024-01", local), QDate(2025, 3, 1));
        QCOMPARE(timelineMonth("", "2024-01", local), QDate(2024, 1, 1));
        QCOMPARE(timelineMonth("", "", local), QDate(2026, 7, 1));
        // An unreadable month is treated like an empty one and falls through to the next choice.
        QCOMPARE(timelineMonth("bad", "", local), QDate(2026, 7, 1));
        // Shifting across the turn of the year changes the year as well: January 2025 minus one is
        // 2024-12.
        QCOMPARE(timelineShift(QDate(2025, 1, 1), -1), QString("2024-12"));
        QCOMPARE(timelineShift(QDate(2024, 12, 1), 1), QString("2025-01"));
        // Unlike timelineMonth, this has no fallback: text that is no date gives no value.
        QVERIFY(!timelineToday("later"));
        QCOMPARE(*timelineToday("2025-03-12"), QDate(2025, 3, 12));
    }

    void timelineRowsLeaveOutDoneWithoutDue() {
        const QList<WorkTask> tasks{WorkTask(thObj(R"({"id": 1, "status": "done"})")),
                                    WorkTask(thObj(R"({"id": 2, "status": "done", "due_at": "2025-03-02 10:00:00"})")),
                                    WorkTask(thObj(R"({"id": 3, "status": "todo"})"))};
        const QList<WorkTask> rows = timelineRows(tasks);
        // Task 1 drops out, being done with no due date. Task 2 is done but keeps its row because
        // it has one, and task 3 stays because it is still open.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).id(), 2);
        QCOMPARE(rows.at(1).id(), 3);
        // Having a row does not imply having a bar: task 3 has neither a start nor a due date.
        QVERIFY(!timelineBar(rows.at(1).startAt(), rows.at(1).dueAt(), QDate(2025, 3, 1)));
    }

    // The expected values fit 26 pixels a day, a left inset of 2 and a width 4 less than the days
    // covered. For 2 to 20 April that is 26 + 2 = 28 and 19 * 26 - 4 = 490. Shorter bars are
    // raised to 160, but not past the end of the month.
    void bars_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");  // -1: no bar
        // The start is clipped to 1 April, so left is 2. Three days would give 74 pixels, which is
        // raised to 160.
        QTest::newRow("from the month before, raised") << "2025-04" << "2025-03-25 09:00:00" << "2025-04-03 18:00:00" << 2 << 160;
        // A due date alone counts as a one-day bar. Day 30 starts at 29 * 26 + 2 = 756, and the
        // month ends at 30 * 26 = 780, so 24 pixels remain instead of 160.
        QTest::newRow("due only on the last day") << "2025-04" << "" << "2025-04-30 17:00:00" << 756 << 24;
        // A due date before the start does not turn the bar round: it begins on the 10th, at 9 *
        // 26 + 2 = 236, with the minimum width.
        QTest::newRow("due before start") << "2025-04" << "2025-04-10" << "2025-04-05" << 236 << 160;
        QTest::newRow("long span, not raised") << "2025-04" << "2025-04-02T08:00" << "2025-04-20 08:00" << 28 << 490;
        // Clipped at the month's end: 20 to 30 April is 11 days, 11 * 26 - 4 = 282.
        QTest::newRow("runs past the month") << "2025-04" << "2025-04-20" << "2025-05-09" << 496 << 282;
        QTest::newRow("start only") << "2025-04" << "2025-04-15 10:00" << "" << 366 << 160;
        QTest::newRow("before the month") << "2025-04" << "2025-03-01" << "2025-03-31 23:00:00" << 0 << -1;
        QTest::newRow("after the month") << "2025-04" << "2025-05-01 00:00:00" << "2025-05-03" << 0 << -1;
        // An unreadable due date counts as none, so this row has no date at all and gets no bar.
        QTest::newRow("neither date") << "2025-04" << "" << "garbage" << 0 << -1;
    }
    void bars() {
        QFETCH(QString, month);
        QFETCH(QString, start);
        QFETCH(QString, due);
        QFETCH(int, left);
        QFETCH(int, width);
        const std::optional<TimelineBar> bar = timelineBar(start, due, timelineMonth(month, {}));
        // Rows without a bar stop here; the 0 in their left column is filler and is not compared.
        if (width < 0) {
            QVERIFY(!bar);
            return;
        }
        QVERIFY(bar);
        QCOMPARE(bar->left, left);
        QCOMPARE(bar->width, width);
    }

    void dropRule_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("kanban");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<qint64>("task");
        QTest::addColumn<bool>("accepted");
        // User 2 already owns task 7, so dropping it on their column would change nothing and is
        // refused.
        QTest::newRow("owner's own column") << true << true << qint64(2) << qint64(7) << false;
        // Column 3 already shows task 7 as a co-owned card, yet the drop is accepted, because the
        // rule looks at the owner.
        QTest::newRow("another column") << true << true << qint64(3) << qint64(7) << true;
        // Task 99 is not among the board's tasks, so there is no known owner to compare and even
        // its present column accepts it.
        QTest::newRow("task missing from the board") << true << true << qint64(2) << qint64(99) << true;
        // Both permissions are needed; this row and the next switch off one each for a drop that
        // is otherwise accepted.
        QTest::newRow("edit off") << false << true << qint64(3) << qint64(7) << false;
        QTest::newRow("kanban off") << true << false << qint64(3) << qint64(7) << false;
    }
    void dropRule() {
        QFETCH(bool, edit);
        QFETCH(bool, kanban);
        QFETCH(qint64, column);
        QFETCH(qint64, task);
        QFETCH(bool, accepted);
        const TasksBoard board = thBoard(edit, kanban);
        KanbanColumn target;
        for (const KanbanColumn& c : board.kanban())
            if (c.userId() == column) target = c;
        QCOMPARE(kanbanAccepts(board, target, task, kanbanRearrange(board)), accepted);
        // kanbanMime returns a new object that the caller owns, hence the unique_ptr. Reading the
        // id back shows that drag and drop agree on the format.
        std::unique_ptr<QMimeData> mime(kanbanMime(task));
        QCOMPARE(kanbanPayload(mime.get()), std::optional<qint64>(task));
    }

    // A column head too narrow for a long name ends it with "…" and shows the whole name as its tooltip.
    void kanbanHeadCutsLongNames() {
        TaskBoardEnv env;
        DorvexTasksState state;
        const QString longName = QStringLiteral("Aiko Tanaka-Watanabe of the Osaka Planning and Procurement Department");
        QJsonObject raw = thObj(R"({"tasks": [{"id": 7, "title": "Seven", "assigned_user_id": 2}],
            "kanban": [{"user_id": 2, "name": "", "items": [{"id": 7, "secondary": false}]},
                       {"user_id": 3, "name": "Bruno", "items": [{"id": 7, "secondary": true}]}]})");
        // Qt's JSON values are copies, so the changed name has to be written back at each level:
        // object into array, then array into board.
        QJsonArray kanban = raw.value("kanban").toArray();
        QJsonObject first = kanban.at(0).toObject();
        first.insert("name", longName);
        kanban.replace(0, first);
        raw.insert("kanban", kanban);
        raw.insert("caps", QJsonObject{{"edit", true}, {"kanban", true}});
        state.board = TasksBoard(raw);
        KanbanBoardView view(state);
        auto* cut = view.columnOf(2)->findChild<QLabel*>("kanbanName");
        QVERIFY(cut->text().endsWith(QStringLiteral("…")));
        // chopped(1) removes the ellipsis, which is one character; what is left must be the
        // unaltered beginning of the name.
        QVERIFY(longName.startsWith(cut->text().chopped(1)));
        QCOMPARE(cut->toolTip(), longName);
        auto* whole = view.columnOf(3)->findChild<QLabel*>("kanbanName");
        QCOMPARE(whole->text(), QStringLiteral("Bruno"));
        // The tooltip is set just for a name that was cut; one that fits has none.
        QVERIFY(whole->toolTip().isEmpty());
    }

    void boardColumnsAndCards() {
        TaskBoardEnv env;
        DorvexTasksState state;
        state.board = thBoard(true, true);
        KanbanBoardView view(state);
        // Only columns with items; the header counts the missing task too.
        QCOMPARE(view.columns().size(), 2);
        KanbanColumnView* owner = view.columnOf(2);
        QCOMPARE(owner->findChild<QLabel*>("kanbanCount")->text(), QString("2"));
        // The head counts two items, but task 99 has no data to draw, so a single card appears.
        QCOMPARE(owner->cards().size(), 1);
        QVERIFY(owner->cards().first()->draggable());
        KanbanColumnView* co = view.columnOf(3);
        QVERIFY(co->cards().first()->secondary());
        // The co-owner's copy of the card cannot be dragged, while the owner's copy of the same
        // task can.
        QVERIFY(!co->cards().first()->draggable());

        state.board = thBoard(false, true);
        KanbanBoardView readOnly(state);
        QVERIFY(!readOnly.columnOf(2)->cards().first()->draggable());
        // Without the edit permission both ends are closed: cards cannot be picked up and columns
        // do not take drops.
        QVERIFY(!readOnly.columnOf(3)->acceptDrops());
    }

    void participantsRow_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("avatars");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("star");
        // An avatar count of -1 means that no row is expected: a single participant does not get
        // one.
        QTest::newRow("one") << 1 << -1 << "" << "";
        QTest::newRow("two") << 2 << 2 << "" << "★ 2";
        // At most four avatars are drawn. With five people the rest become " +1", while the star
        // still counts all five.
        QTest::newRow("five") << 5 << 4 << " +1" << "★ 5";
    }
    void participantsRow() {
        QFETCH(int, n);
        QFETCH(int, avatars);
        QFETCH(QString, more);
        QFETCH(QString, star);
        QJsonArray people;
        for (int i = 0; i < n; ++i) people.append(QJsonObject{{QStringLiteral("id"), i + 1}, {QStringLiteral("name"), QStringLiteral("P")}});
        const auto row = KanbanCard::participantsRow(WorkTask(QJsonObject{{QStringLiteral("participants"), people}}));
        if (avatars < 0) {
            QVERIFY(!row);
            return;
        }
        QCOMPARE(row->avatars, avatars);
        QCOMPARE(row->more, more);
        QCOMPARE(row->star, star);
    }

    // The body holds the changed fields plus the task id. When nothing changed there is no body at
    // all, which the empty string stands for here.
    void editDiff_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("due");
        QTest::addColumn<qint64>("assignee");
        QTest::addColumn<QString>("body");  // compact JSON, "" for none
        QTest::newRow("priority only") << "Title" << "Text" << "high" << "2025-03-12 10:00:00" << qint64(2)
                                       << R"({"priority":"high","task_id":5})";
        // Texts and due date are compared without their outer blanks, so stray spaces or a final
        // newline do not count as an edit.
        QTest::newRow("blanks around unchanged texts") << "  Title " << "Text\n" << "normal" << " 2025-03-12 10:00:00" << qint64(2) << "";
        // Clearing the due date is a real change and is sent as an empty string; leaving the field
        // out would mean "unchanged".
        QTest::newRow("due cleared") << "Title" << "Text" << "normal" << "" << qint64(2) << R"({"due_at":"","task_id":5})";
        QTest::newRow("same assignee") << "Title" << "Text" << "normal" << "2025-03-12 10:00:00" << qint64(2) << "";
        // 0 stands for no choice of assignee, so it is not sent and does not remove user 2.
        QTest::newRow("assignee 0 is no change") << "Title" << "Text" << "normal" << "2025-03-12 10:00:00" << qint64(0) << "";
        // QJsonObject keeps its keys sorted, so the compact text has a fixed order and can be
        // compared as a string.
        QTest::newRow("everything") << "New" << "More" << "low" << "2025-04-01 09:00:00" << qint64(3)
                                    << R"({"assigned_user_id":3,"description":"More","due_at":"2025-04-01 09:00:00","priority":"low","task_id":5,"title":"New"})";
    }
    void editDiff() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, priority);
        QFETCH(QString, due);
        QFETCH(qint64, assignee);
        QFETCH(QString, body);
        // The form is the task as it was loaded; the row's columns are what the user has entered
        // since.
        TaskEditForm form;
        form.id = 5;
        form.title = QStringLiteral("Title");
        form.description = QStringLiteral("Text");
        form.priority = QStringLiteral("normal");
        form.dueAt = QStringLiteral("2025-03-12 10:00:00");
        form.assignedUserId = 2;
        const std::optional<QJsonObject> diff = TasksApi::editDiff(form, title, description, priority, due, assignee);
        QCOMPARE(diff ? QString::fromUtf8(QJsonDocument(*diff).toJson(QJsonDocument::Compact)) : QString(), body);
    }

    void humanize_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // The status is looked at before the code: a 403 gives the permission text even when the
        // body names a title error.
        QTest::newRow("403 whatever the code") << 403 << "title_required" << "" << "You do not have permission to edit tasks.";
        QTest::newRow("404") << 404 << "" << "" << "Task not found on the server.";
        QTest::newRow("title") << 422 << "title_required" << "" << "The title cannot be empty.";
        QTest::newRow("due") << 422 << "invalid_due_at" << "" << "Invalid due date.";
        QTest::newRow("priority") << 422 << "invalid_priority" << "" << "Invalid priority.";
        QTest::newRow("assignee") << 422 << "invalid_assignee" << "" << "Invalid assignee.";
        QTest::newRow("nothing") << 422 << "nothing_to_update" << "" << "Nothing changed";
        // The code alone is enough for the "not found" text, without status 404.
        QTest::newRow("not found code") << 400 << "task_not_found" << "" << "Task not found on the server.";
        QTest::newRow("unknown code") << 422 << "odd_code" << "" << "Could not save: odd_code";
        // When the body has no error code, the exception's message is looked up as if it were one.
        QTest::newRow("message as code") << 500 << "" << "title_required" << "The title cannot be empty.";
        // With neither code nor message, the word "erro" takes the place of the detail.
        QTest::newRow("nothing at all") << 500 << "" << "" << "Could not save: erro";
    }
    void humanize() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QJsonObject body;
        // An empty code leaves the key out, so these rows test a body without "error" rather than
        // one with an empty value.
        if (!code.isEmpty()) body.insert(QStringLiteral("error"), code);
        const ApiException e(status, message, body);
        QCOMPARE(taskEditHumanize(std::make_exception_ptr(e)), text);
        // An exception that is not an ApiException has no code, so its what() text is shown after
        // the same prefix.
        QCOMPARE(taskEditHumanize(std::make_exception_ptr(std::runtime_error("disk full"))), QString("Could not save: disk full"));
    }

    void dueValues() {
        // With no earlier due value to take a time from, a new date gets 10:00:00.
        QCOMPARE(taskDueWithDate("", "2025-04-02"), QString("2025-04-02 10:00:00"));
        QCOMPARE(taskDueWithDate("2025-03-12 17:45:00", "2025-04-02"), QString("2025-04-02 17:45:00"));
        // "9:5" is not a two-digit time, so it falls back to 10:00:00. This is stricter than
        // readTimeText, which accepts "9:05".
        QCOMPARE(taskDueWithDate("2025-03-12 9:5", "2025-04-02"), QString("2025-04-02 10:00:00"));
        // Changing the time keeps the date and sets the seconds to 00.
        QCOMPARE(taskDueWithTime("2025-03-12 17:45:00", "08:30"), QString("2025-03-12 08:30:00"));
        // Shown as the wall-clock text it is, never moved between zones.
        QCOMPARE(taskDueShown("2025-03-12 17:45:00"), QString("03/12/2025 17:45"));
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(taskDueShown("2025-03-12 17:45:00"), QString("2025/03/12 17:45"));
        // A value without a time is shown as a date alone, not with a made-up 00:00.
        QCOMPARE(taskDueShown("2025-03-12"), QString("2025/03/12"));
        QCOMPARE(taskDueShown("someday"), QString("someday"));
    }

    void personFilter() {
        const QList<PersonEntry> people{{1, "Anna", "Sales", ""}, {2, "Bruno", "Planning", ""}, {3, "Chen", "Design", ""}};
        QCOMPARE(filterPersonEntries(people, "  ").size(), 3);
        // The search ignores case and covers departments as well as names: "ANN" finds Anna by
        // name and Bruno through "Planning".
        const QList<PersonEntry> ann = filterPersonEntries(people, "ANN");
        QCOMPARE(ann.size(), 2);
        QCOMPARE(ann.at(0).id, 1);
        QCOMPARE(ann.at(1).id, 2);
        QVERIFY(filterPersonEntries(people, "zzz").isEmpty());
        std::optional<qint64> chosen;
        PersonPickerPanel panel(people, std::nullopt, true, [&](qint64 id) { chosen = id; });
        panel.searchField()->setText(QStringLiteral("zzz"));
        std::optional<qint64> selected;
        // The row with id 0 is not a person and stays when the search matches nobody, so the list
        // never becomes empty here and that row is the selected one.
        QCOMPARE(panel.shownIds(&selected), QList<qint64>{0});
        QCOMPARE(selected, std::optional<qint64>(0));
        // Choosing that row still calls back, with 0; the optional tells "0 was chosen" from
        // "nothing was chosen".
        panel.choose(0);
        QCOMPARE(chosen, std::optional<qint64>(0));
    }

    // A table row has a fixed height: a title of two lines or more leaves the description its
    // whole line inside the row (it was pushed below the row and cut through the middle).
    void tableRowKeepsTitleAndDescriptionInside_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("short title") << "Call back" << "Ask about the March delivery";
        QTest::newRow("two-line title") << QString("Prepare the Osaka quote with the steel brackets and the delivery schedule for March")
                                        << "Two lines of steel brackets, delivery in March.";
        // Six words of 40 letters each, which makes wrapping harder than for ordinary text.
        QTest::newRow("very long title") << QString(40, QLatin1Char('w')).append(" ").repeated(6) << "Notes";
        QTest::newRow("long title, no description") << QString("word ").repeated(60) << "";
    }
    void tableRowKeepsTitleAndDescriptionInside() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        DorvexTasksState state;
        TaskRowDelegate delegate(state);
        const WorkTask task(QJsonObject{{"id", 103}, {"title", title}, {"description", description}, {"scope", "official"}});
        const QRect row(0, 0, 1100, TaskRowDelegate::kTableRowHeight);
        // Painting into an image gives the delegate a real painter and font metrics without a
        // window.
        QImage scratch(row.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&scratch);
        const int bottom = delegate.paintTableTitle(p, row, task);
        // QRect::bottom() is one less than top plus height, so the 1 is added to compare with the
        // true lower edge.
        QVERIFY2(bottom <= TaskRowDelegate::tableTitleRect(row).bottom() + 1, qPrintable(QString::number(bottom)));
    }

    // Two hundred people in a sheet of a fixed height: every one is reachable by scrolling, by the
    // wheel and by the keys from the search field (the highlighted row stays in view), Return picks
    // the highlighted one, and a name or department too long for the row ends with "…".
    void personPickerListsEveryone() {
        QList<PersonEntry> people;
        // Person 7 gets a name and a department far too long for a row; the ellipsis checks near
        // the end rely on this entry.
        for (int i = 1; i <= 200; ++i)
            people.append({i, i == 7 ? QString(300, QLatin1Char('N')) : QStringLiteral("Person %1").arg(i),
                           i == 7 ? QStringLiteral("Department of ") + QString(300, QLatin1Char('d')) : QStringLiteral("Sales"), ""});
        std::optional<qint64> chosen;
        PersonPickerPanel panel(people, 120, true, [&](qint64 id) { chosen = id; });
        panel.resize(360, 420);
        panel.show();
        // Row positions are reliable once the window has been shown and laid out, and the checks
        // below measure them.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QListView* list = panel.list();
        // Two hundred people plus the row with id 0 at the top, so from here on a person's model
        // row equals their id.
        QCOMPARE(list->model()->rowCount(), 201);
        QCOMPARE(panel.shownIds().size(), 201);
        // The current row must lie completely inside the viewport and span its width; a row that
        // is partly scrolled out does not count as in view.
        const auto inView = [list] {
            const QRect row = list->visualRect(list->currentIndex());
            return row.isValid() && list->viewport()->rect().contains(row) && row.width() == list->viewport()->width();
        };
        // The chosen person is highlighted and in view when the sheet opens.
        QCOMPARE(panel.currentId(), std::optional<qint64>(120));
        QVERIFY(inView());

        // The wheel scrolls the list.
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 150 * 40);
        // Opening on person 120 has already scrolled the list, so it goes back to the top for the
        // wheel to have a visible effect.
        bar->setValue(0);
        // Wheel angles are in eighths of a degree and 120 is a usual notch, so -360 is three
        // notches downwards.
        QWheelEvent wheel(QPointF(100, 100), list->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
        QVERIFY(bar->value() > 0);

        // Up and Down from the search field move a highlight that stays in view.
        panel.searchField()->setFocus();
        for (int i = 0; i < 30; ++i) QTest::keyClick(panel.searchField(), Qt::Key_Down);
        // 30 steps down from person 120.
        QCOMPARE(panel.currentId(), std::optional<qint64>(150));
        QVERIFY(inView());
        // 100 more steps would pass the end at 250; the highlight stops on the last person, 200,
        // and does not wrap round.
        for (int i = 0; i < 100; ++i) QTest::keyClick(panel.searchField(), Qt::Key_Down);
        QCOMPARE(panel.currentId(), std::optional<qint64>(200));
        QVERIFY(inView());
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(panel.searchField(), Qt::Key_Up);
        QCOMPARE(panel.currentId(), std::optional<qint64>(199));
        // Moving the highlight does not choose anybody; the callback waits for Return, Enter or a
        // click.
        QVERIFY(!chosen);
        QTest::keyClick(panel.searchField(), Qt::Key_Return);
        QCOMPARE(chosen, std::optional<qint64>(199));

        // A search starts on its first match; the list keys move through the matches too.
        chosen.reset();
        // Matches persons 1, 10 to 19 and 100 to 199. The row with id 0 stays in front of them, so
        // the highlight starts there and one Down reaches person 1.
        panel.searchField()->setText(QStringLiteral("Person 1"));
        QCOMPARE(panel.currentId(), std::optional<qint64>(0));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(panel.currentId(), std::optional<qint64>(1));
        QTest::keyClick(list, Qt::Key_PageDown);
        // How far a page goes depends on the row height and the font, so the test asks just that
        // it moved beyond person 1.
        QVERIFY(*panel.currentId() > 1);
        QVERIFY(inView());
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(chosen, panel.currentId());

        // A click picks the row under it.
        chosen.reset();
        panel.searchField()->clear();
        // visualRect gives viewport coordinates, so the row has to be scrolled into view before
        // its centre can be clicked.
        list->scrollToTop();
        const QRect third = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(chosen, std::optional<qint64>(2));

        // Long texts are cut with an ellipsis within the row.
        const PersonRowTexts cut = personRowTexts(people.at(6), 360);
        QVERIFY(cut.name.endsWith(QStringLiteral("…")));
        QVERIFY(cut.subtitle.endsWith(QStringLiteral("…")));
        // Ending in an ellipsis is not enough: of the 300 letters, fewer than 100 may remain at a
        // width of 360.
        QVERIFY(cut.name.size() < 100);
        const PersonRowTexts whole = personRowTexts(people.at(0), 360);
        QCOMPARE(whole.name, QStringLiteral("Person 1"));
        QCOMPARE(whole.subtitle, QStringLiteral("Sales"));

        // Puts the person with the long texts at the top, so the saved picture shows how they are
        // cut.
        list->scrollTo(list->model()->index(7, 0), QAbstractItemView::PositionAtTop);
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/taskboard"));
        // save() does not create folders, so the directory is made first; mkpath adds missing
        // parents and accepts one that already exists.
        QDir().mkpath(dir);
        QVERIFY(panel.grab().save(dir + QStringLiteral("/person-picker.png")));
    }
};

// Registers this class with the runner, as for the task page tests; its moc include must also stay
// at the end, after the class.
QUILTA_TEST(TaskHelpersTest)

#include "test_task_helpers.moc"
