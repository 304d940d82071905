// The Calendar tab's page: the 1000-px switch, the body's spinner, error and calendar, opening an
// item (its sheet, then the task or the event page, a forced reload after), the sidebar's group
// rows and "Uncheck all", the item sheet's rows and buttons, the event page's time text and
// not-found view; and renders of every view to look at.
#include "screens/tasks/bizcal_test_env.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "core/text/app_lang.h"
#include "platform/prefs.h"
#include "screens/tasks/add_event_sheet.h"
#include "screens/tasks/dorvex_calendar_screen.h"
#include "screens/tasks/dorvex_calendar_sheet.h"
#include "screens/tasks/dorvex_calendar_sidebar.h"
#include "screens/tasks/event_detail_screen.h"
#include "screens/tasks/task_detail_screen.h"
#include "support/run_task.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/controls.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace quilta;
using namespace quilta::test;

namespace {

// JSON written with single quotes (none of the test texts holds one).
QJsonObject cpObj(const QString& json) { return QJsonDocument::fromJson(QString(json).replace('\'', '"').toUtf8()).object(); }

// processEvents() alone does not carry out deleteLater() calls, so these are sent separately.
// Otherwise findChild() could still find widgets that a rebuild has already replaced.
void cpFlush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes the folder before a picture is saved into it. The name may be a data tag: "month" becomes
// renders/bizcal/month.png.
QString cpRenderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/bizcal"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Shows the page at the given size but leaves it unloaded. The first load is the test's own call,
// so a test can see the spinner before it or set the server's answer first, and can count the
// range requests exactly.
DorvexCalendarScreen* cpScreen(BizCalEnv& env, int width, int height = 800) {
    auto* screen = new DorvexCalendarScreen(nullptr, false);
    env.nav->setFirst(screen);
    env.window->resize(width, height);
    env.window->show();
    cpFlush();
    return screen;
}

// Only the id, the title and the two times are filled in. A test that needs more, such as the
// assigned user, sets it on the returned copy.
CalendarEvent cpEvent(const QString& time, const QString& end) {
    CalendarEvent e;
    e.id = QStringLiteral("ev-1");
    e.title = QStringLiteral("Review");
    e.time = time;
    e.endTime = end;
    return e;
}

}  // namespace

// Calls that wait for a sheet or a pushed page are started with fireAndForget(), since runTask()
// would wait for an answer that the test itself has yet to give. Calls that end by themselves go
// through runTask().
class CalPagesTest : public QObject {
    Q_OBJECT
private slots:
    void wideFrom1000_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two widths lie on either side of the limit, so a shift by a single pixel fails one
        // of the rows.
        QTest::newRow("999 narrow") << 999 << false;
        QTest::newRow("1000 wide") << 1000 << true;
    }
    void wideFrom1000() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, width);
        runTask(screen->state().load());
        cpFlush();
        // Makes sure that the page really got the width of the window. If something took a few
        // pixels, the 1000 row would be testing a narrower page.
        QCOMPARE(screen->width(), width);
        QCOMPARE(screen->builtWide(), wide);
        // The filters are reached either through the sidebar or through the button, so exactly one
        // of the two exists at each width.
        QCOMPARE(screen->sidebar() != nullptr, wide);
        QCOMPARE(screen->hostButton("filters") != nullptr, !wide);
        QVERIFY(screen->hostButton("new"));
        QVERIFY(screen->hostButton("web"));
        QCOMPARE(screen->bodyKind(), QString("calendar"));
    }

    void bodyShowsSpinnerErrorOrCalendar() {
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        QCOMPARE(screen->bodyKind(), QString("spinner"));
        // Makes the fake server refuse the calendar. As no range was loaded before, there is
        // nothing to keep on show and the error takes the whole body.
        env.work.calendarStatus = 500;
        runTask(screen->state().load());
        cpFlush();
        QCOMPARE(screen->bodyKind(), QString("error"));
        auto* error = qobject_cast<CalendarErrorView*>(screen->errorView());
        QVERIFY(error);
        QCOMPARE(error->message(), QString("Calendar unavailable"));
        env.work.calendarStatus = 0;
        error->retryButton()->click();
        // Right after the click loading may not have begun yet, so "not loading" alone could be
        // true too early. The range is there only after the retry succeeded.
        QVERIFY(waitUntil([&] { return !screen->state().loading && screen->state().range; }, 5000));
        cpFlush();
        QCOMPARE(screen->bodyKind(), QString("calendar"));
        QCOMPARE(screen->bodyOpacityTarget(), 1.0);
        // A failed reload keeps the data under the warning strip.
        env.work.calendarStatus = 502;
        // The argument forces the reload. The range from the earlier load is kept when this one
        // fails, so the body stays a calendar and only the strip tells of the failure.
        runTask(screen->state().load(true));
        cpFlush();
        QCOMPARE(screen->bodyKind(), QString("calendar"));
        QVERIFY(screen->warningShown());
    }

    // A calendar that could not reach the server says so in words and loads again by itself
    // once the server answers.
    void transportFailureInWordsAndRetriedOnReturn() {
        // ServerReach is shared by the whole process, so it is reset before and after; otherwise a
        // state left by another test could set off a retry here, or the reverse.
        ServerReach::resetForTest();
        // No BizCalEnv is made in this test, so the language that the expected sentence needs is
        // set by hand.
        AppLang::code().set(QStringLiteral("en"));
        int retries = 0;
        CalendarErrorView view(QStringLiteral("Connection refused"), [&retries] { ++retries; });
        QCOMPARE(view.message(), QStringLiteral("No connection to the server. Trying again…"));
        // Words that the server itself sent are shown as they are; only the transport error above
        // is replaced by a plain sentence.
        CalendarErrorView own(QStringLiteral("Calendar unavailable"), {});
        QCOMPARE(own.message(), QStringLiteral("Calendar unavailable"));
        // The server must first be noted as unreachable, as the answer after that is what counts
        // as its return. Exactly one retry must follow.
        ServerReach::I().noteUnreachable();
        ServerReach::I().noteAnswered();
        QVERIFY(waitUntil([&retries] { return retries == 1; }, 5000));
        ServerReach::resetForTest();
    }

    void loadingDimsTheBody() {
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        // Holds back the next answer, so that the loading state lasts long enough to be checked.
        // The first load had to come before, to give the body something to dim.
        env.work.calendarDelays = {300};
        screen->state().go(1);
        cpFlush();
        QCOMPARE(screen->bodyOpacityTarget(), DorvexCalendarScreen::kLoadingOpacity);
        QVERIFY(waitUntil([&] { return !screen->state().loading; }, 5000));
        QCOMPARE(screen->bodyOpacityTarget(), 1.0);
    }

    void itemOpensItsPage_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("page");
        QTest::newRow("task") << "{'id':'cal-9','title':'Fix export','source':'task','sourceId':9}" << "task";
        // A task whose sourceId is 0 has no task page to open, so it falls back to the event page
        // like an ordinary event.
        QTest::newRow("task without id") << "{'id':'cal-8','title':'Loose task','source':'task','sourceId':0}" << "event";
        QTest::newRow("event") << "{'id':'cal-7','title':'Town hall','source':'event','dateKey':'2025-03-14'}" << "event";
    }
    void itemOpensItsPage() {
        QFETCH(QString, json);
        QFETCH(QString, page);
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        const int before = env.rangeRequests();
        const CalItem item(cpObj(json));
        // openItem() lasts until the sheet is answered and the pushed page is left again, so it is
        // started without waiting for its end.
        fireAndForget(screen->openItem(item));
        cpFlush();
        auto* sheet = env.window->findChild<CalendarItemSheet*>();
        QVERIFY(sheet);
        sheet->openButton()->click();
        QVERIFY(waitUntil([&] { return env.nav->depth() == 2; }, 5000));
        if (page == "task") {
            auto* task = qobject_cast<TaskDetailScreen*>(env.nav->top());
            QVERIFY(task);
            // The page is opened with the sourceId 9 and not with the calendar's own id "cal-9".
            QCOMPARE(task->taskId(), QString("9"));
        } else {
            auto* event = qobject_cast<EventDetailScreen*>(env.nav->top());
            QVERIFY(event);
            QCOMPARE(event->eventId(), item.id());
            bool listed = false;
            // The event page finds its event by id in the task store, so the calendar item must
            // have been put there when the page was opened. This holds for the task without an id
            // as well.
            for (const CalendarEvent& e : ChatController::I().taskStore().events.value()) listed = listed || e.id == item.id();
            QVERIFY(listed);
        }
        // Opening a page does not load the range again. Coming back does, once, because the item
        // may have been changed on that page.
        QCOMPARE(env.rangeRequests(), before);
        env.nav->pop();
        QVERIFY(waitUntil([&] { return env.rangeRequests() == before + 1; }, 5000));
    }

    void dismissedSheetOpensNothing() {
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        // Counts requests of every kind, so that a fetch for a page that should not open would be
        // noticed too, and not only a reload of the range.
        const int before = env.dorvex().requests().size();
        RepliesTaken replies(env.dorvex());
        fireAndForget(screen->openItem(screen->state().range->events().first()));
        cpFlush();
        // The layer is deleted some time after close(). The QPointer turns null at that moment,
        // which gives the test something to wait for.
        QPointer<Overlay> layer = Overlay::topmost(env.window.get());
        QVERIFY(layer);
        layer->close();
        QVERIFY(waitUntil([&] { return layer.isNull(); }, 2000));
        cpFlush();
        QVERIFY(replies.waitAll());
        QCOMPARE(env.nav->depth(), 1);
        QCOMPARE(int(env.dorvex().requests().size()), before);
    }

    void newEventOnlyWithTheCreateRight() {
        BizCalEnv env;
        // Set before the load, since the page learns of the right from the calendar's answer.
        env.work.calendarCanCreate = false;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        cpFlush();
        QVERIFY(!screen->hostButton("new"));
        QVERIFY(!screen->sidebar()->newEventButton());
        // Called directly, as a click on a day could do even without the button. It must return
        // without opening a sheet; a sheet would leave the task waiting.
        runTask(screen->newEvent(QDate(2025, 3, 20)));
        QVERIFY(!Overlay::topmost(env.window.get()));
    }

    void createdEventAppears() {
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        const int before = env.rangeRequests();
        fireAndForget(screen->newEvent(QDate(2025, 3, 20)));
        cpFlush();
        auto* sheet = env.window->findChild<AddEventSheet*>();
        QVERIFY(sheet);
        // The day that was passed in is already filled in, written as year, month and day.
        QCOMPARE(sheet->date(), QString("2025-03-20"));
        sheet->titleField()->setText(QStringLiteral("Planning lunch"));
        fireAndForget(sheet->submit());
        // Saving is followed by a new load of the range. Both conditions are needed: the request
        // has gone out, and its answer has been taken in.
        QVERIFY(waitUntil([&] { return env.rangeRequests() > before && !screen->state().loading; }, 5000));
        bool found = false;
        for (const CalItem& e : screen->state().range->events()) found = found || e.title() == QLatin1String("Planning lunch");
        QVERIFY(found);
    }

    void sidebarGroupRows() {
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        cpFlush();
        CalendarSidebar* side = screen->sidebar();
        QVERIFY(side);
        QCOMPARE(side->selectLinkText(), QString("Uncheck all"));
        CalendarCheckRow* tasks = side->row("Show tasks");
        // All rows start checked, and this is why the link above offers to uncheck them.
        QVERIFY(tasks && tasks->value());
        QVERIFY(side->row("Tarefas") && side->row(QString::fromUtf8("Correções")));
        QCOMPARE(side->row("Tarefas")->indent(), 18);
        // Switching the group row off switches off the rows under it. The rows are looked up by
        // name again after each change, because a rebuild may have replaced the widgets.
        tasks->trigger();
        cpFlush();
        QVERIFY(!side->row("Show tasks")->value());
        QVERIFY(!side->row("Tarefas")->value());
        QVERIFY(!side->row(QString::fromUtf8("Correções"))->value());
        QCOMPARE(side->selectLinkText(), QString("Select all"));
        // One checked row is enough to show its group as checked again, while the other rows of
        // the group stay off.
        side->row("Tarefas")->box()->click();
        cpFlush();
        QVERIFY(side->row("Show tasks")->value());
        QVERIFY(side->row("Tarefas")->value());
        // One type came back, so six are still stored as hidden. The count of requests that
        // follows stays at 1: hiding types works on the range already loaded.
        QCOMPARE(Prefs::I().getStringList("cal_hidden_types").size(), 6);
        QCOMPARE(env.rangeRequests(), 1);
        // The legend lists hidden types too.
        QVERIFY(side->legend().contains(QString::fromUtf8("Correções")));
    }

    void sidebarWithoutRange() {
        BizCalEnv env(false);
        // A state that has not loaded has no range. It is declared before the sidebar, which is
        // built on it, and so outlives it.
        DorvexCalendarState state;
        CalendarSidebar side(state, false, {});
        QVERIFY(!side.newEventButton());
        QCOMPARE(side.legend(), QStringList{"event"});
        QVERIFY(!side.row("Tarefas"));
        QCOMPARE(side.checkRows().size(), 6);  // five groups and hide closed
    }

    void itemSheetRows_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("status");
        const QString long600 = QString(600, 'a'), long601 = QString(601, 'b');
        // The start gives the date and its time, and the end adds only "10:30" because the
        // timeLabel marks the item as timed.
        QTest::newRow("timed with end") << "{'startAt':'2025-03-14 09:00','endAt':'2025-03-14 10:30','timeLabel':'09:00','assignedUserName':'Ana','view_url':'https://v'}"
                                        << QStringList{"Fri, Mar 14, 2025  09:00 – 10:30", "Ana"} << true << false;
        // Without a timeLabel the 09:00 in startAt is not shown. The view_url is present but
        // empty, and this already means no web button, although a site_url is given.
        QTest::newRow("start only, untimed") << "{'startAt':'2025-03-14 09:00','subtitle':'Room 2','view_url':'','site_url':'https://s','statusLabel':'Open'}"
                                             << QStringList{"Fri, Mar 14, 2025", "Room 2"} << false << true;
        // Here view_url is missing altogether, so site_url is used and the button appears. The
        // tags in the location must come out as typed.
        QTest::newRow("timed without end") << "{'startAt':'2025-03-14 09:00','timeLabel':'09:00','location':'<b>Hall</b>','site_url':'https://s'}"
                                           << QStringList{"Fri, Mar 14, 2025  09:00", "<b>Hall</b>"} << true << false;
        QTest::newRow("no start, 600") << QString("{'description':'%1'}").arg(long600) << QStringList{long600} << false << false;
        // The limit is 600 characters: 600 stay as they are, while 601 are cut to 600 and get an
        // ellipsis.
        QTest::newRow("601 cut") << QString("{'description':'%1'}").arg(long601) << QStringList{QString(600, 'b') + QString::fromUtf8("…")}
                                 << false << false;
    }
    void itemSheetRows() {
        QFETCH(QString, json);
        QFETCH(QStringList, rows);
        QFETCH(bool, web);
        QFETCH(bool, status);
        BizCalEnv env(false);
        int opened = 0;
        CalendarItemSheet sheet(CalItem(cpObj(json)), [&] { ++opened; });
        QCOMPARE(sheet.rowTexts(), rows);
        QCOMPARE(sheet.webButton() != nullptr, web);
        QCOMPARE(sheet.statusCapsule() != nullptr, status);
        // A QLabel left on its default guesses whether a text is rich text and would show
        // <b>Hall</b> in bold. Labels with a picture carry no text and are passed over.
        for (QLabel* l : sheet.findChildren<QLabel*>())
            if (l->pixmap().isNull()) QCOMPARE(l->textFormat(), Qt::PlainText);
        // The web button must not run the callback of the open button, so the count is still 0
        // after this click.
        if (web) sheet.webButton()->click();
        QCOMPARE(opened, 0);
        sheet.openButton()->click();
        QCOMPARE(opened, 1);
    }

    void eventTime_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected");
        // The time already holds a range, so the end is not added a second time; "09:00 - 10:00 -
        // 10:00" would be wrong.
        QTest::newRow("range kept") << "09:00 - 10:00" << "10:00" << "09:00 - 10:00";
        QTest::newRow("end appended") << "09:00" << "10:00" << "09:00 - 10:00";
        QTest::newRow("TBD with end") << "" << "10:00" << "TBD - 10:00";
        QTest::newRow("TBD alone") << "" << "" << "TBD";
    }
    void eventTime() {
        QFETCH(QString, time);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        BizCalEnv env(false);
        QCOMPARE(eventTimeText(cpEvent(time, end)), expected);
    }

    void eventPageStates() {
        BizCalEnv env;
        // The store is emptied, so the page cannot find its event and asks the server first. It
        // shows the spinner until the answer is in, and only then says that the event was not
        // found.
        ChatController::I().taskStore().events.set({});
        EventDetailScreen missing(QStringLiteral("nope"));
        QCOMPARE(missing.bodyKind(), QString("spinner"));
        QVERIFY(waitUntil([&] { return !missing.loading(); }, 5000));
        QCOMPARE(missing.bodyKind(), QString("not_found"));

        CalendarEvent e = cpEvent(QString(), QStringLiteral("10:00"));
        e.typeLabel = QStringLiteral("m");
        // User 1 is the one signed in by BizCalEnv, which makes the event count as mine below.
        e.assignedUserId = 1;
        e.description = QStringLiteral("See https://example.test/x) for more");
        ChatController::I().taskStore().events.set({e});
        EventDetailScreen page(QStringLiteral("ev-1"));
        QVERIFY(!page.loading());  // present: no refresh
        QCOMPARE(page.bodyKind(), QString("event"));
        cpFlush();
        QVERIFY(page.findChild<QWidget*>("eventViewOnSite"));
        // The address is picked out of the description, and the closing bracket typed right after
        // it is left off.
        QCOMPARE(eventSiteAddress(e), QString("https://example.test/x"));
        QVERIFY(page.findChild<QWidget*>("eventPills"));
        QVERIFY(eventIsMine(e));
        // The page follows the store while it is open: once its event is removed there, it changes
        // to the not-found view by itself.
        ChatController::I().taskStore().events.set({});
        cpFlush();
        QCOMPARE(page.bodyKind(), QString("not_found"));
    }

    void eventDates_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // Portuguese writes the day first, 09/03, and English the month first, 03/09. The ninth of
        // March was chosen so that a mix-up of the two shows in the text.
        QTest::newRow("pt") << "pt" << QString::fromUtf8("Segunda-feira, 09/03/2026");
        QTest::newRow("ja") << "ja" << QString::fromUtf8("2026年3月9日(月)");
        QTest::newRow("en") << "en" << "Monday, 03/09/2026";
        QTest::newRow("es") << "es" << "Lunes, 9 de marzo de 2026";
    }
    void eventDates() {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        BizCalEnv env(false);
        // Set after the environment is made, because that puts the texts into English.
        AppLang::code().set(lang);
        QCOMPARE(formatEventDate("2026-03-09"), expected);
        // A text that is not a date comes back unchanged, so the page still shows what the server
        // sent.
        QCOMPARE(formatEventDate("someday"), QString("someday"));
    }

    void renders_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("month") << int(KCalView::Month) << 1280 << 800;
        QTest::newRow("week") << int(KCalView::Week) << 1280 << 800;
        QTest::newRow("year") << int(KCalView::Year) << 1280 << 800;
        QTest::newRow("list") << int(KCalView::List) << 1280 << 800;
        QTest::newRow("narrow") << int(KCalView::Month) << 720 << 800;
    }
    void renders() {
        QFETCH(int, view);
        QFETCH(int, width);
        QFETCH(int, height);
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, width, height);
        // The view is chosen before the load, so the load is made for the view that the picture is
        // to show.
        screen->state().view = KCalView(view);
        runTask(screen->state().load());
        cpFlush();
        QVERIFY(env.window->grab().save(cpRenderPath(QTest::currentDataTag())));
        // Only the row with 720 px is below the limit; on the wide pages the filters are in the
        // sidebar. openFilters() waits for its sheet to be closed, so it is not awaited.
        if (width < DorvexCalendarScreen::kWideFrom) {
            fireAndForget(screen->openFilters());
            cpFlush();
            QVERIFY(env.window->findChild<QScrollArea*>("calendarFilterSheet"));
            QVERIFY(env.window->grab().save(cpRenderPath("narrow-filters")));
        }
    }

    void renderSheetAndEventPage() {
        BizCalEnv env;
        DorvexCalendarScreen* screen = cpScreen(env, 1280);
        runTask(screen->state().load());
        CalItem pick;
        // The loop runs to the end, so the last matching item is taken.
        for (const CalItem& e : screen->state().range->events())
            if (e.type() == QLatin1String("task_bug")) pick = e;
        fireAndForget(screen->openItem(pick));
        cpFlush();
        QVERIFY(env.window->grab().save(cpRenderPath("item-sheet")));
        // The sheet is closed first, so that it does not lie over the event page in the next
        // picture.
        Overlay::topmost(env.window.get())->close();
        cpFlush();
        CalItem meeting;
        for (const CalItem& e : screen->state().range->events())
            if (e.type() == QLatin1String("meeting") && !e.closed()) meeting = e;
        // Goes straight to the page without the item sheet. It ends only when the page is left, so
        // the test waits for the depth of the navigator instead.
        fireAndForget(screen->openItemPage(meeting));
        QVERIFY(waitUntil([&] { return env.nav->depth() == 2; }, 5000));
        cpFlush();
        QVERIFY(env.window->grab().save(cpRenderPath("event-page")));
    }
};

QUILTA_TEST(CalPagesTest)
#include "test_cal_pages.moc"
