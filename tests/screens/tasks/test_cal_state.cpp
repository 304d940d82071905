// The Calendar tab's state against the business work fake: load keys and the loads it leaves
// out, a slow reply overtaken by a newer load, the year view's two requests, failures by kind,
// the conversion of items for the views, day marks, year counts, the navigation table with the
// preferences it writes, and the filters.
#include "screens/tasks/bizcal_test_env.h"
#include "platform/prefs.h"
#include "screens/tasks/dorvex_calendar_state.h"
#include "kits/calendar/kcal_list_view.h"
#include "kits/calendar/kcal_week_layout.h"
#include "support/run_task.h"
#include "support/test_registry.h"

using namespace quilta;
using namespace quilta::test;

namespace {

// JSON written with single quotes (none of the test texts holds one).
QJsonObject csObj(const QString& json) { return QJsonDocument::fromJson(QString(json).replace('\'', '"').toUtf8()).object(); }

// Looks at the flag alone, which is also false before a new load begins. Tests that wait for a
// particular load therefore check the request count along with it.
bool csSettled(const DorvexCalendarState& s) { return !s.loading; }

// Returns a reference into the list from groups(), so that list has to outlive the call. An
// unknown id gives the first group instead of failing, so a misspelt id would test the wrong
// group.
const CalSourceGroup& csGroup(const QString& id) {
    for (const CalSourceGroup& g : DorvexCalendarState::groups())
        if (g.id == id) return g;
    return DorvexCalendarState::groups().first();
}

// Takes the list by value, so sorting leaves the state's own list in its order.
QStringList csSorted(QStringList l) {
    l.sort();
    return l;
}

}  // namespace

class CalStateTest : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheBusinessToday() {
        BizCalEnv env;
        DorvexCalendarState s;
        QCOMPARE(s.anchor, QDate(2025, 3, 12));
        QCOMPARE(s.miniMonth, QDate(2025, 3, 12));
        QCOMPARE(s.view, KCalView::Month);
        QVERIFY(s.hideClosed);
        // The state counts as loading from the start, before load() has been called; waiting for
        // it to settle without a load would run into the timeout.
        QVERIFY(s.loading);
        // 23:30 UTC is already the next day in Japan.
        env.clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch());
        // today() reads the clock on every call and isn't stored: 23:30 UTC plus nine hours is
        // 08:30 on the 13th.
        QCOMPARE(s.today(), QDate(2025, 3, 13));
    }

    void loadKey_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("key");
        // The grid is made of full weeks from Sunday to Saturday. 1 March 2025 is a Saturday, so
        // it begins on 23 February and its six weeks, 42 days, end on 5 April.
        QTest::newRow("month grid") << int(KCalView::Month) << "2025-02-23|2025-04-05";
        QTest::newRow("week") << int(KCalView::Week) << "2025-03-09|2025-03-15";
        QTest::newRow("day") << int(KCalView::Day) << "2025-03-12|2025-03-12";
        // Unlike the month grid, the list covers just the days of the month itself.
        QTest::newRow("list") << int(KCalView::List) << "2025-03-01|2025-03-31";
        // The year key has another form than the date pairs, so it can't be mistaken for a held
        // range.
        QTest::newRow("year") << int(KCalView::Year) << "Y2025";
    }
    void loadKey() {
        QFETCH(int, view);
        QFETCH(QString, key);
        BizCalEnv env;
        DorvexCalendarState s;
        s.view = KCalView(view);
        // Checked before the load as well as after it: the key follows from view and anchor alone,
        // and a load that succeeds stores that same key.
        QCOMPARE(s.loadKey(), key);
        runTask(s.load());
        QCOMPARE(s.loadedKey, key);
        // In the other views the key is also the query, its two dates being the from and to that
        // are sent. The year key has no such dates.
        if (s.view != KCalView::Year) {
            const RecordedRequest req = env.dorvex().requests(env.rangeRoute()).last();
            QCOMPARE(req.queryValue("from") + '|' + req.queryValue("to"), key);
        }
    }

    void heldDataSendsNoRequest() {
        BizCalEnv env;
        DorvexCalendarState s;
        runTask(s.load());
        QCOMPARE(env.rangeRequests(), 1);
        // Set up after the first load, so it counts just the signals of the two calls below. Both
        // must still announce a change although nothing is fetched.
        QSignalSpy rebuilt(&s, &DorvexCalendarState::changed);
        s.setView(KCalView::Month);  // the view already shown
        s.goToday();                 // today's period is held
        QVERIFY(waitUntil([&] { return rebuilt.count() >= 2; }, 2000));
        QCOMPARE(env.rangeRequests(), 1);
        s.go(1);
        // The request count is part of the condition because the state may still look settled from
        // the load before.
        QVERIFY(waitUntil([&] { return env.rangeRequests() == 2 && csSettled(s); }, 5000));
        // March was loaded earlier, but April's key has replaced its key, so going back costs a
        // new request.
        s.go(-1);  // only the last key is remembered
        QVERIFY(waitUntil([&] { return env.rangeRequests() == 3 && csSettled(s); }, 5000));
        // The key matches what is held, and only the forced flag makes this request go out.
        runTask(s.load(true));  // forced
        QCOMPARE(env.rangeRequests(), 4);
    }

    void slowReplyLosesToANewerLoad() {
        BizCalEnv env;
        // One delay in milliseconds for each request in turn: March waits 700, April is answered
        // at once.
        env.work.calendarDelays = {700, 0};
        DorvexCalendarState s;
        QCoro::Task<void> first = s.load();
        // The March request must have reached the fake before April is asked for, otherwise April
        // could take the long delay and the order of the replies would be the wrong way round.
        QVERIFY(env.dorvex().waitForRequests(env.rangeRoute(), 1));
        s.go(1);  // April
        // Runs the overtaken load to its end, so its late reply has been handled before the
        // checks; without this they could pass simply because it hadn't arrived.
        runTask(std::move(first));
        QVERIFY(waitUntil([&] { return csSettled(s); }, 5000));
        // April's grid: 1 April 2025 is a Tuesday, so it begins on Sunday 30 March and ends 42
        // days later on 10 May.
        QCOMPARE(s.loadedKey, QString("2025-03-30|2025-05-10"));
        // The demo month's items all lie before 30 March: the slow March reply did not land.
        QVERIFY(s.range->events().isEmpty());
        // One step for each load begun. A reply can be told to be out of date because the number
        // has moved on since its load started.
        QCOMPARE(s.generation, 2);
    }

    void keptCopyShowsOnlyOnAnEmptyScreen() {
        BizCalEnv env;
        {
            // This state exists only to leave a kept copy behind. It is gone before the second one
            // starts, which therefore has no data of its own.
            DorvexCalendarState warm;
            runTask(warm.load());
        }
        // Holds the fresh reply back long enough for the kept copy to be seen first.
        env.work.calendarDelays = {400};
        DorvexCalendarState s;
        int shownWhileLoading = 0;
        connect(&s, &DorvexCalendarState::changed, &s, [&] {
            // Data with an empty loadedKey can only be the kept copy here, as the key is filled in
            // when the fresh reply lands.
            if (s.range && !s.loadedKey.size()) ++shownWhileLoading;
        });
        runTask(s.load());
        QVERIFY(shownWhileLoading >= 1);
        QCOMPARE(s.loadedKey, QString("2025-02-23|2025-04-05"));
    }

    void yearViewAsksForTheMonthToo() {
        BizCalEnv env;
        DorvexCalendarState s;
        s.view = KCalView::Year;
        runTask(s.load());
        QCOMPARE(env.yearRequests(), 1);
        QCOMPARE(env.rangeRequests(), 1);
        const RecordedRequest month = env.dorvex().requests(env.rangeRoute()).last();
        // In the year view the range request covers the anchor's month from first to last day, not
        // the wider month grid.
        QCOMPARE(month.queryValue("from"), QString("2025-03-01"));
        QCOMPARE(month.queryValue("to"), QString("2025-03-31"));
        QVERIFY(s.yearDoc && s.range);
        QCOMPARE(s.loadedKey, QString("Y2025"));
        s.go(1);
        QVERIFY(waitUntil([&] { return env.yearRequests() == 2 && csSettled(s); }, 5000));
        // A range is already held, so moving to another year asks for the year document alone.
        QCOMPARE(env.rangeRequests(), 1);
        // Stepping by a year keeps the month but goes to its first day: 12 March 2025 becomes 1
        // March 2026.
        QCOMPARE(s.anchor, QDate(2026, 3, 1));
        QCOMPARE(env.dorvex().requests(env.yearRoute()).last().queryValue("year"), QString("2026"));
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("keepsData");
        // Statuses 401 and 403 mean the user may not see the data, so what is held has to go. With
        // other failures the old data stays on the screen next to the error.
        QTest::newRow("401 drops") << 401 << false;
        QTest::newRow("403 drops") << 403 << false;
        QTest::newRow("500 keeps") << 500 << true;
        QTest::newRow("404 keeps") << 404 << true;
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(bool, keepsData);
        BizCalEnv env;
        DorvexCalendarState s;
        // Loads the year first and the month after it, so that both yearDoc and range are filled
        // and the checks below can see each of them dropped or kept.
        s.view = KCalView::Year;
        runTask(s.load());
        s.view = KCalView::Month;
        runTask(s.load());
        const QString before = s.loadedKey;
        env.work.calendarStatus = status;
        // Has to be forced: the month's key is held, and a plain load would send nothing and so
        // never meet the failure.
        runTask(s.load(true));
        QVERIFY(s.error);
        QVERIFY(!s.loading);
        QCOMPARE(s.range.has_value(), keepsData);
        QCOMPARE(s.yearDoc.has_value(), keepsData);
        // The key stays even where the data was dropped, so it alone doesn't prove that anything
        // is held.
        QCOMPARE(s.loadedKey, before);
    }

    void toK_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<bool>("hasEnd");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<bool>("deadline");
        QTest::addColumn<QString>("subtitle");
        const QDateTime nine(QDate(2025, 3, 14), QTime(9, 0));
        // The subtitle joins type label and assigned user with a dot between them; the other rows
        // show what happens when one or both are missing.
        QTest::newRow("timed meeting")
            << "{'calendarType':'meeting','startAt':'2025-03-14 09:00','endAt':'2025-03-14 10:00','time':'09:00 - 10:00','timeLabel':'09:00','typeLabel':'Meeting','assignedUserName':'Ana'}"
            << nine << true << false << true << false << "Meeting · Ana";
        // The item has an end and an all-day time text, but a task type loses both and is marked
        // as a deadline. It isn't timed either, since the whole-day text outweighs its 09:00
        // label.
        QTest::newRow("task never ends nor all day")
            << "{'calendarType':'task_bug','startAt':'2025-03-14 09:00','endAt':'2025-03-15 09:00','time':'00:00 - 23:59','timeLabel':'09:00','subtitle':'Backlog'}"
            << nine << false << false << false << true << "Backlog";
        // Despite its name this type isn't one of the task types: the deadline flag stays false,
        // and end and all-day are kept. A label of blanks adds nothing to the subtitle.
        QTest::newRow("deadline of the events group keeps both")
            << "{'calendarType':'deadline','startAt':'2025-03-14 09:00','endAt':'2025-03-14 23:59','time':'00:00 - 23:59','typeLabel':' '}"
            << nine << true << true << false << false << "";
        // A start in the minute 23:59 isn't taken as a real time of day, even with a label; the
        // start itself keeps its seconds.
        QTest::newRow("start at 23:59 is not timed")
            << "{'calendarType':'event','startAt':'2025-03-14 23:59:30','timeLabel':'23:59'}"
            << QDateTime(QDate(2025, 3, 14), QTime(23, 59, 30)) << false << false << false << false << "";
        QTest::newRow("day key only") << "{'dateKey':'2025-03-20','assignedUserName':'','subtitle':'Room 2'}"
                                      << QDateTime(QDate(2025, 3, 20), QTime(0, 0)) << false << false << false << false << "Room 2";
        QTest::newRow("task due at 10:00 keeps its time")
            << "{'calendarType':'task','startAt':'2025-03-14 10:00','time':'10:00','timeLabel':'10:00'}"
            << QDateTime(QDate(2025, 3, 14), QTime(10, 0)) << false << false << true << true << "";
        // An unreadable day key leaves the anchor's day at midnight, so the item always has a
        // start. The type comes from the second key, and "demand" counts as a deadline.
        QTest::newRow("nothing: the anchor") << "{'dateKey':'soon','type':'demand'}"
                                             << QDateTime(QDate(2025, 3, 12), QTime(0, 0)) << false << false << false << true << "";
    }
    void toK() {
        QFETCH(QString, json);
        QFETCH(QDateTime, start);
        QFETCH(bool, hasEnd);
        QFETCH(bool, allDay);
        QFETCH(bool, timed);
        QFETCH(bool, deadline);
        QFETCH(QString, subtitle);
        BizCalEnv env(false);
        DorvexCalendarState s;
        const CalItem item(csObj(json));
        const KCalItem k = s.toK(item);
        QCOMPARE(k.start, start);
        QCOMPARE(k.end.has_value(), hasEnd);
        QCOMPARE(k.allDay, allDay);
        QCOMPARE(k.timed, timed);
        QCOMPARE(k.deadline, deadline);
        QCOMPARE(k.subtitle, subtitle);
        // The whole item travels in the payload, so a view can hand back the original record and
        // not just the converted fields.
        QCOMPARE(k.payload.value<CalItem>(), item);
        // The list names the time of a timed item, also of a deadline, and the week places it at
        // that time in the hour grid; an untimed deadline stays in the strip.
        if (timed && !allDay) QVERIFY(!kcalListShowsAllDay(k));
        if (deadline) QCOMPARE(kcalInGrid(k), timed);
    }

    void marksRangeWinsOverTheYear() {
        BizCalEnv env(false);
        DorvexCalendarState s;
        // Both sources are set by hand with no load. They share 20 March, and each has one day of
        // its own, which makes three marks.
        s.yearDoc = csObj("{'holidays':{'2025-03-20':{'name':'Year'},'2025-01-01':{'name':'New','color':'#00f'}}}");
        s.range = CalendarRange(csObj("{'holidays':{'2025-03-20':{'name':'Range','is_holiday':false,'color':'zz'},'2025-03-01':{'name':null}}}"));
        const KCalMarks m = s.marks();
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.value("2025-03-20").name, QString("Range"));
        QVERIFY(!m.value("2025-03-20").isHoliday);
        // The range's entry replaces the year's as a whole. Its unreadable colour gives the
        // fallback red.
        QCOMPARE(m.value("2025-03-20").color.rgba(), QRgb(0xFFDC2626));
        QCOMPARE(m.value("2025-01-01").color.rgba(), QRgb(0xFF0000FF));
        // With no is_holiday in the entry the day counts as a holiday; only an explicit false
        // turns that off.
        QVERIFY(m.value("2025-01-01").isHoliday);
        // A null name still leaves a mark on the day, with an empty text.
        QCOMPARE(m.value("2025-03-01").name, QString());
    }

    void yearCounts_data() {
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("hideClosed");
        QTest::addColumn<QString>("expected");  // day=count,…
        // Each pair is open, then closed. On the 12th the open ones are 2 + 1 = 3; the 13th has 0
        // open and is left out instead of being listed with zero.
        QTest::newRow("open only") << QStringList{} << true << "12=3";
        // With closed ones the 12th has 2 + 1 + 1 + 3 = 7 and the 13th 0 + 2 = 2. The 14th has no
        // usable pair, the 15th comes to -4 + 1 = -3, and neither may appear.
        QTest::newRow("closed added") << QStringList{} << false << "12=7,13=2";
        // Without tasks the 12th keeps its meetings, 2 + 1 = 3, and the 13th has nothing left.
        QTest::newRow("tasks hidden") << QStringList{"task"} << false << "12=3";
        QTest::newRow("all hidden") << QStringList{"task", "meeting", "visit"} << false << "";
    }
    void yearCounts() {
        QFETCH(QStringList, hidden);
        QFETCH(bool, hideClosed);
        QFETCH(QString, expected);
        BizCalEnv env(false);
        DorvexCalendarState s;
        s.view = KCalView::Year;
        s.yearDoc = csObj("{'counts':{'2025-03-12':{'meeting':[2,1],'task':[1,3]},'2025-03-13':{'task':[0,2]},"
"'2025-03-14':{'visit':'x','meeting':[]},'2025-03-15':{'task':[-4,1]},'bad':7}}");
        s.hiddenTypes = hidden;
        s.hideClosed = hideClosed;
        QStringList got;
        const QHash<QString, int> counts = s.yearCounts();
        for (auto it = counts.begin(); it != counts.end(); ++it) got << it.key().right(2) + '=' + QString::number(it.value());
        // A QHash has no fixed order, so the texts are sorted before they are joined.
        got.sort();
        QCOMPARE(got.join(','), expected);
    }

    void visibleLeavesOutHiddenAndClosed() {
        BizCalEnv env;
        DorvexCalendarState s;
        runTask(s.load());
        // Asks the state afresh on each call, so the same lambda shows the effect of every filter
        // change. Closed items get a star to keep them apart from open ones of their type.
        const auto ids = [&] {
            QSet<QString> out;
            for (const CalItem& e : s.visible()) out.insert(e.type() + (e.closed() ? "*" : ""));
            return out;
        };
        QVERIFY(!ids().contains("meeting*"));
        s.hideClosed = false;
        QVERIFY(ids().contains("meeting*"));
        s.hiddenTypes = DorvexCalendarState::groupTypes();
        QVERIFY(ids().isEmpty());
        // The converted list the views draw from has to follow the same filters as visible().
        QVERIFY(s.visibleK().isEmpty());
    }

    void navigation_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("startView");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("loads");
        const int month = int(KCalView::Month), week = int(KCalView::Week), day = int(KCalView::Day), list = int(KCalView::List),
                  year = int(KCalView::Year);
        // Steps by month land on the first day, which exists in every month; 12 March gives 1
        // April. Weeks and days step by exactly 7 and 1.
        QTest::newRow("next month") << "next" << month << QDate(2025, 4, 1) << month << false << true;
        QTest::newRow("previous list") << "prev" << list << QDate(2025, 2, 1) << list << false << true;
        QTest::newRow("next week") << "next" << week << QDate(2025, 3, 19) << week << false << true;
        QTest::newRow("previous day") << "prev" << day << QDate(2025, 3, 11) << day << false << true;
        QTest::newRow("next year") << "next" << year << QDate(2026, 3, 1) << year << false << true;
        QTest::newRow("today") << "today" << week << QDate(2025, 3, 12) << week << false << true;
        // Changing the view is saved, while moving through time is not. Opening a day or a month
        // changes the view too and so is saved as well.
        QTest::newRow("choose a view") << "view" << month << QDate(2025, 3, 12) << week << true << true;
        QTest::newRow("open a day") << "day" << month << QDate(2025, 3, 20) << day << true << true;
        QTest::newRow("open a month") << "month" << year << QDate(2025, 7, 1) << month << true << true;
        // A pure display choice: it is saved, but the period stays the same and nothing is
        // fetched.
        QTest::newRow("workdays toggle") << "workdays" << month << QDate(2025, 3, 12) << month << true << false;
        QTest::newRow("mini month arrow") << "mini" << month << QDate(2025, 3, 12) << month << false << false;
    }
    void navigation() {
        QFETCH(QString, action);
        QFETCH(int, startView);
        QFETCH(QDate, anchor);
        QFETCH(int, view);
        QFETCH(bool, saves);
        QFETCH(bool, loads);
        BizCalEnv env(false);
        env.work.calendarStatus = 500;  // no data held: every load shows as a new generation
        DorvexCalendarState s;
        s.view = KCalView(startView);
        // Two of the actions start no load, and the flag is true in a new state, so without this
        // the wait at the end would time out for them.
        s.loading = false;
        const int gen = s.generation;
        if (action == "next") s.go(1);
        else if (action == "prev") s.go(-1);
        else if (action == "today") s.goToday();
        else if (action == "view") s.setView(KCalView::Week);
        else if (action == "day") s.openDay(QDate(2025, 3, 20));
        else if (action == "month") s.openMonth(QDate(2025, 7, 17));
        else if (action == "workdays") s.setWorkdaysOnly(true);
        else if (action == "mini") s.setMiniMonth(QDate(2025, 5, 1));
        // Read straight after the call, without waiting: anchor, view, preferences and generation
        // must all have changed before any reply is in.
        QCOMPARE(s.anchor, anchor);
        QCOMPARE(int(s.view), view);
        // The small month follows the anchor on every move; its own arrow is the one action that
        // moves it alone.
        QCOMPARE(s.miniMonth, action == "mini" ? QDate(2025, 5, 1) : anchor);
        QCOMPARE(Prefs::I().contains("cal_view"), saves);
        QCOMPARE(s.generation > gen, loads);
        if (saves) {
            QCOMPARE(Prefs::I().getString("cal_view"), kcalViewName(KCalView(view)));
            // All four preferences are written together, whichever of them changed, so the
            // untouched ones appear with their current values.
            QCOMPARE(Prefs::I().getBool("cal_workdays", false), action == "workdays");
            QVERIFY(Prefs::I().getBool("cal_hide_closed", false));
            QVERIFY(Prefs::I().contains("cal_hidden_types"));
        }
        // Lets a started load finish before the state and the fake go out of scope.
        QVERIFY(waitUntil([&] { return csSettled(s); }, 5000));
    }

    void restoreReadsThePreferences_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("view");
        QTest::newRow("week") << "week" << int(KCalView::Week);
        QTest::newRow("year") << "year" << int(KCalView::Year);
        // Only view names are understood. A number or an unknown name falls back to the month
        // view.
        QTest::newRow("index text") << "1" << int(KCalView::Month);
        QTest::newRow("unknown") << "agenda" << int(KCalView::Month);
    }
    void restoreReadsThePreferences() {
        QFETCH(QString, stored);
        QFETCH(int, view);
        BizCalEnv env(false);
        Prefs::I().setString("cal_view", stored);
        // The repeated "meeting" must be dropped on reading, with the order of first appearance
        // kept.
        Prefs::I().setStringList("cal_hidden_types", {"meeting", "task", "meeting"});
        Prefs::I().setBool("cal_hide_closed", false);
        Prefs::I().setBool("cal_workdays", true);
        DorvexCalendarState s;
        s.restore();
        QCOMPARE(int(s.view), view);
        QCOMPARE(s.hiddenTypes, (QStringList{"meeting", "task"}));
        // Both stored flags are the opposite of a new state's values, so restore() must really
        // have read them.
        QVERIFY(!s.hideClosed);
        QVERIFY(s.workdaysOnly);
    }

    void groupToggles() {
        BizCalEnv env;
        DorvexCalendarState s;
        runTask(s.load());
        const CalSourceGroup& tasks = csGroup("tasks");
        s.hiddenTypes = {"task_bug"};
        QVERIFY(s.groupOn(tasks));  // partly hidden still shows as on
        const int gen = s.generation;
        s.toggleGroup(tasks);
        // The type that was already hidden must not be added twice; sorting keeps a duplicate
        // visible as a longer list.
        QCOMPARE(csSorted(s.hiddenTypes), csSorted(DorvexCalendarState::taskTypes()));
        QVERIFY(!s.groupOn(tasks));
        QCOMPARE(Prefs::I().getStringList("cal_hidden_types").size(), 7);
        // Showing a single type again is enough for the group to count as on.
        s.toggleType("task_idea");
        QVERIFY(s.groupOn(tasks));
        // From partly shown, the first call hides the rest and the second shows them all, which
        // leaves the list empty.
        s.toggleGroup(tasks);
        s.toggleGroup(tasks);
        QVERIFY(s.hiddenTypes.isEmpty());
        QCOMPARE(s.generation, gen);  // filters never load
        QCOMPARE(env.rangeRequests(), 1);
    }

    void uncheckAllAndAllEvents() {
        BizCalEnv env;
        // The type "training" belongs to no group, so no switch in the sidebar stands for it.
        env.work.calendarItems.append(csObj("{'id':'o-1','title':'Outside','calendarType':'training','dateKey':'2025-03-12'}"));
        DorvexCalendarState s;
        runTask(s.load());
        s.toggleAll();
        QCOMPARE(s.hiddenTypes, DorvexCalendarState::groupTypes());
        // Unchecking everything hides the types of the groups and nothing else, so an item outside
        // them can't vanish without a way to bring it back.
        QCOMPARE(s.visible().size(), 1);
        QCOMPARE(s.visible().first().id(), QString("o-1"));
        s.hideClosed = false;
        // Goes back to the starting filters: no type hidden, closed items left out again.
        s.showAllEvents();
        QVERIFY(s.hiddenTypes.isEmpty());
        QVERIFY(s.hideClosed);
        s.toggleType("meeting");
        // With even one type hidden, toggleAll shows everything; it hides only when nothing is
        // hidden yet.
        s.toggleAll();  // "Select all"
        QVERIFY(s.hiddenTypes.isEmpty());
    }

    void sidebarValues() {
        BizCalEnv env;
        DorvexCalendarState s;
        // Before the first load there are no sources to ask, so the colour is a neutral fallback
        // and the label is the type's own id.
        QCOMPARE(s.colorOf("event").rgba(), QRgb(0xFF94A3B8));
        QCOMPARE(s.labelOf("event"), QString("event"));
        QVERIFY(s.taskSources().isEmpty());
        runTask(s.load());
        QStringList sources;
        for (const CalSource& src : s.taskSources()) sources << src.type();
        // Plain tasks always; the others only when the period holds them.
        QCOMPARE(sources, (QStringList{"task", "task_bug", "task_idea", "task_translation"}));
        env.work.calendarItems.clear();
        // Forced, because the period is already held and the emptied fake would otherwise not be
        // asked.
        runTask(s.load(true));
        sources.clear();
        for (const CalSource& src : s.taskSources()) sources << src.type();
        QCOMPARE(sources, QStringList{"task"});
        // Labels don't depend on items: the period is empty now, yet this type still has its
        // readable name.
        QCOMPARE(s.labelOf("visit"), QString::fromUtf8("Visita técnica"));
    }

    void faIcon_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // The name fits two rules, bug and list, and the order in which they are tried decides.
        // Moving the list rule forward would change this icon.
        QTest::newRow("bug before list") << "fa-list-bug" << "bug_report";
        QTest::newRow("case") << "FA-LIGHTBULB" << "lightbulb";
        QTest::newRow("project") << "fa-diagram-project" << "account_tree";
        QTest::newRow("tools") << "fa-screwdriver-wrench" << "build";
        QTest::newRow("check") << "fa-square-check" << "checklist";
        // An empty name and one that fits no rule both end at the general event icon, so there is
        // always something to draw.
        QTest::newRow("empty") << "" << "event";
        QTest::newRow("other") << "fa-star" << "event";
    }
    void faIcon() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(DorvexCalendarState::faIcon(name), icon);
    }
};

QUILTA_TEST(CalStateTest)
#include "test_cal_state.moc"
