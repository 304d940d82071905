// The calendar page against the fake mail server: loading (empty, malformed, offline with and
// without a copy, overlapping loads), the error view and retry, the toolbar, creating, editing,
// duplicating, mailing and deleting events, the read-only paths, and pictures of the views,
// the editor and the sheets.
#include "core/text/app_lang.h"
#include "mail/core/theme.h"
#include "mail/screens/calendar/cal_views.h"
#include "mail/screens/calendar/calendar_screen.h"
#include "mail/screens/calendar/calendar_state.h"
#include "mail/screens/calendar/event_editor.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_home_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/gallery.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// A timed event needs a start: allDay is derived from start being empty, so pageEvent("trip",
// date) is an all-day event, while a start without an end gives a timed event with an empty end.
// The title is built from the id, and the subject check in menuActions depends on that form.
QJsonObject pageEvent(const QString& id, const QString& date, const QString& start = {}, const QString& end = {}) {
    return QJsonObject{{"id", id}, {"title", QString("Event " + id)}, {"date", date}, {"start", start}, {"end", end}, {"allDay", start.isEmpty()},
                       {"color", "#188038"}, {"source", "personal"}};
}

// Only calendar 2 accepts contributions, which is why the saved event in createAndSave carries
// calendarId 2. The order of the people matters too: the chips there are clicked by index, 0 being
// id 11 and 1 being id 12.
QJsonObject pageAudiences() {
    return QJsonObject{{"calendars", QJsonArray{QJsonObject{{"id", 1}, {"name", "Company"}, {"canContribute", false}},
                                                QJsonObject{{"id", 2}, {"name", "Sales team"}, {"canContribute", true}}}},
                       {"departments", QJsonArray{QJsonObject{{"id", 10}, {"name", "Sales"}}}},
                       {"people", QJsonArray{QJsonObject{{"id", 11}, {"name", "Akira Sato"}}, QJsonObject{{"id", 12}, {"name", "Maria Santos"}},
                                             QJsonObject{{"id", 13}, {"name", "Pedro Alves"}}}},
                       {"canPublish", true},
                       {"manageUrl", "https://dorvex.example/calendars"}};
}

// Builds 14 events. Tests compare counts with pageMonth().size(), so the total may change, but the
// contents of 5, 18 and 30 March-style fixed days are pinned by the agenda, chip and year checks.
// 5 March is the day the test clock is set to.
QJsonArray pageMonth() {
    QJsonArray out;
    out.append(pageEvent("a", "2025-03-05", "08:00", "09:00"));
    out.append(pageEvent("b", "2025-03-05", "10:00", "11:00"));
    out.append(pageEvent("c", "2025-03-05", "15:00", "16:00"));
    out.append(pageEvent("past", "2025-03-03", "09:00", "10:00"));
    // 7 March 2025 is a Friday and 11 March a Tuesday, so the trip crosses a weekend and must be
    // drawn as two bars in the month view.
    QJsonObject trip = pageEvent("trip", "2025-03-07");
    trip.insert("endDate", "2025-03-11");
    trip.insert("color", "#12b5cb");
    out.append(trip);
    // Five timed events from 09:00 to 13:00 on one day, more than the three chips a day shows in
    // the loads test. The hour is padded to two digits, so i = 0 gives "09:00".
    for (int i = 0; i < 5; ++i) out.append(pageEvent(QStringLiteral("busy%1").arg(i), "2025-03-18", QStringLiteral("%1:00").arg(9 + i, 2, 10, QLatin1Char('0'))));
    // Appended after "c" although it starts earlier (13:00 against 15:00), so the agenda check
    // shows that events are ordered by time and not by their place in the reply.
    QJsonObject ro = pageEvent("ro", "2025-03-05", "13:00", "14:00");
    ro.insert("source", "dorvex");
    ro.insert("readonly", true);
    ro.insert("calendarName", "Company");
    ro.insert("calendarOwner", "Akira Sato");
    ro.insert("url", "https://dorvex.example/e/881");
    ro.insert("location", "Main hall");
    ro.insert("notes", "Bring the <numbers>");
    out.append(ro);
    QJsonObject g = pageEvent("g", "2025-03-20", "08:30", "09:00");
    g.insert("source", "google");
    g.insert("readonly", true);
    // An address that is not a web address: the read-only sheet must then leave out its open
    // button. This event also has no calendarName, which makes the badge fall back to the general
    // text.
    g.insert("url", "javascript:alert(1)");
    out.append(g);
    QJsonObject sales = pageEvent("sales", "2025-03-21", "11:00", "12:00");
    // Not marked read-only, so tapping it opens the editor although its source is the same as that
    // of "ro".
    sales.insert("source", "dorvex");
    sales.insert("calendarId", 2);
    sales.insert("calendarName", "Sales team");
    sales.insert("audience", "people");
    sales.insert("userIds", QJsonArray{11});
    out.append(sales);
    // Runs over the new year: two of its days, 30 and 31 December, count for 2025, and 1 January
    // must not.
    QJsonObject ye = pageEvent("ye", "2025-12-30");
    ye.insert("endDate", "2026-01-01");
    out.append(ye);
    return out;
}

// One environment per test: the fake server with its data, a fixed clock and the window holding
// the page. The window owns the page, so the page pointer is valid from open() until window is
// reset or open() replaces it.
struct CalEnv : MailHomeEnv {
    std::unique_ptr<QWidget> window;
    CalendarScreen* page = nullptr;
    QList<QUrl> opened;

    CalEnv() {
        loadMailbox(inboxRows(1));
        start();
        // Wednesday 5 March 2025, 12:30 local time. It falls between "b" (10:00) and "ro" (13:00),
        // which fixes the place of the "now" line in the agenda.
        useManualClock(QDateTime(QDate(2025, 3, 5), QTime(12, 30)).toMSecsSinceEpoch());
        // The view and the weekdays mode are static and outlive a page, so without this a test
        // would start in whatever view the previous one left.
        CalendarState::resetViewForTest();
        calUrlOpener() = [this](const QUrl& u) { opened.append(u); };
        // The calendar data has to be in place before open(), because that is where the page makes
        // its first request.
        backend.calendarEvents = pageMonth();
        backend.calendarAudiences = pageAudiences();
    }
    // The window goes first, while the clock and the hooks are still as the page knew them. The
    // opener must be replaced because its lambda holds this, and a picker set by a test would
    // otherwise carry over into the next one.
    ~CalEnv() {
        window.reset();
        calUrlOpener() = [](const QUrl&) {};
        EventEditor::datePicker() = {};
        EventEditor::timePicker() = {};
        quilta::Clock::setForTest(nullptr);
    }
    // Builds a new window and page and returns once the first load has ended, whether it succeeded
    // or failed. It can be called again in one test to reopen the calendar. A timeout marks the
    // test as failed but returns from open() only.
    void open(QSize size = {1280, 800}) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        page = new CalendarScreen(state(), window.get());
        lay->addWidget(page);
        window->show();
        QVERIFY(waitUntil([this] { return !page->state()->loading(); }, 5000));
        QCoreApplication::processEvents();
    }
    // Searches the whole window by object name and gives null if nothing matches. The tests use
    // that null as the sign that a sheet is closed or that a button was left out.
    template <class T>
    T* sheetPart(const QString& name) const { return window->findChild<T*>(name); }
    // Null while the list, the year or the error view is shown, so call it only when the month is
    // the current view.
    CalMonthView* month() const { return qobject_cast<CalMonthView*>(page->currentView()); }
    // Loads and saves share this path, so the result holds both. Use posts() to count saves alone.
    QList<RecordedRequest> saves() const { return mailCalls("calendar/events"); }
    int posts(const QString& path) const {
        int n = 0;
        for (const RecordedRequest& r : mailCalls(path))
            if (r.method == "POST") ++n;
        return n;
    }
};

}  // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so a failed
// test does not leave its language behind.
class MailCalPageTest : public QObject {
    Q_OBJECT
private slots:
    // Titles, dates and the mail subject are compared with literal English text.
    void init() { quilta::AppLang::set(QStringLiteral("en")); }
    void cleanup() { quilta::AppLang::resetForTest(); }

    void loads() {
        CalEnv env;
        env.open();
        CalendarState* st = env.page->state();
        QCOMPARE(st->events().size(), pageMonth().size());
        QCOMPARE(st->audiences().value("canPublish").toBool(), true);
        QVERIFY(!env.page->offlineBanner()->isVisible());
        QVERIFY(!env.page->progressBar()->isVisible());
        QCOMPARE(env.page->titleLabel()->text(), QStringLiteral("March 2025"));
        // Month: the Friday-to-Tuesday bar in two weeks, the busy day with three chips (the last faint),
        // and today's agenda with the current-time line between 10:00 and 13:00.
        CalMonthView* m = env.month();
        QVERIFY(m);
        // The number at the end tells the two week rows apart. With rows counted from 0, 7 March
        // lies in row 1 and 11 March in row 2, whether weeks start on Sunday or Monday.
        QVERIFY(m->hitById("bar:trip:1") && m->hitById("bar:trip:2"));
        QCOMPARE(m->chips().value("2025-03-18").size(), 3);
        // The key is the date and the chip's index from 0, so "#2" is the third chip.
        QCOMPARE(m->chipOpacity().value("2025-03-18#2"), 0.35);
        QCOMPARE(m->agendaOrder(), (QStringList{"a", "b", "now", "ro", "c"}));
        // 1 March 2025 is a Saturday and the month has 31 days, so it touches six weeks with
        // either first day of the week.
        QCOMPARE(m->rowHeights().size(), 6);
        // One request, no query.
        QCOMPARE(env.mailCalls("calendar/events").size(), 1);
        QVERIFY(env.mailCalls("calendar/events").first().rawQuery.isEmpty());
    }

    // The kind text selects the setup in loadFailures; both kinds starting with "offline" cut the
    // connection there. An empty reply counts as an empty calendar, whereas events of the wrong
    // JSON type count as an error.
    void loadFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("errorView");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<int>("events");
        QTest::newRow("no events") << "none" << false << false << 0;
        QTest::newRow("events an object") << "object" << true << false << 0;
        QTest::newRow("server error") << "status" << true << false << 0;
        QTest::newRow("offline without a copy") << "offline" << true << false << 0;
        QTest::newRow("offline with a copy") << "offline-copy" << false << true << 0;
    }
    void loadFailures() {
        QFETCH(QString, kind);
        CalEnv env;
        int expectEvents = 0;
        if (kind == "none") env.backend.calendarReplyOverride = QJsonObject{};
        if (kind == "object") env.backend.calendarReplyOverride = QJsonObject{{"events", QJsonObject{{"id", "a"}}}};
        // Set again before the retry below, since that must fail too. The other failing kinds keep
        // their cause by themselves.
        if (kind == "status") env.backend.failCalendar = 1;
        if (kind == "offline-copy") {
            env.open();  // a first load stores the copy
            // Dropping the window discards the first page, so the events seen after reopening have
            // to come from the stored copy.
            env.window.reset();
            expectEvents = int(pageMonth().size());
        }
        // Must follow the first load above: going offline earlier would leave no copy to fall back
        // on.
        if (kind.startsWith("offline")) env.mailOffline();
        env.open();
        QFETCH(bool, errorView);
        QTEST(env.page->errorView() != nullptr, "errorView");
        QTEST(env.page->offlineBanner()->isVisible(), "banner");
        // The page shows either a view or the error view, not both.
        QCOMPARE(env.page->currentView() != nullptr, !errorView);
        QCOMPARE(env.page->state()->events().size(), expectEvents);
        if (!errorView) return;
        // Retry: the page (with its progress bar) is back at once; a second failure brings the error back.
        if (kind == "status") env.backend.failCalendar = 1;
        auto* retry = env.page->errorView()->findChild<QPushButton*>("lettra-retry");
        QVERIFY(retry);
        retry->click();
        // Checked straight after the click, before the event loop runs again, so the switch back
        // must happen within the click itself.
        QVERIFY(env.page->errorView() == nullptr);
        QVERIFY(env.page->progressBar()->isVisible());
        QVERIFY(waitUntil([&] { return !env.page->state()->loading(); }, 5000));
        QVERIFY(env.page->errorView() != nullptr);
    }

    // Two reloads overlap and the older one answers last. The newer list has to stay, whatever the
    // order of the answers.
    void overlappingLoads() {
        CalEnv env;
        env.open();
        // The first reload's answer is held back by 400, the second's by 0.
        env.backend.calendarDelays = {400, 0};
        CalendarState* st = env.page->state();
        RepliesTaken replies(env.servers.mail());
        st->reload();  // slow: answers the old list late
        // The load made by open() is request 1, so a count of 2 means the slow request has reached
        // the server. Changing the events before that would give both requests the new list and
        // the test would prove nothing.
        QVERIFY(waitUntil([&] { return env.mailCalls("calendar/events").size() == 2; }, 3000));
        env.backend.calendarEvents = QJsonArray{pageEvent("new", "2025-03-06")};
        st->reload();
        QVERIFY(waitUntil([&] { return env.mailCalls("calendar/events").size() == 3 && !st->loading(); }, 3000));
        // Without this wait the checks below could run before the late answer arrives and pass
        // even if it overwrote the newer list.
        QVERIFY(replies.waitAll());  // the old list's late answer too
        QCOMPARE(st->events().size(), 1);
        QCOMPARE(st->events().first().event.id, QStringLiteral("new"));
    }

    void toolbar() {
        CalEnv env;
        env.open();
        auto* next = env.page->findChild<QPushButton*>("lettra-cal-next");
        next->click();
        QCOMPARE(env.page->titleLabel()->text(), QStringLiteral("April 2025"));
        env.page->viewButton("year")->click();
        QCOMPARE(CalendarState::view(), QStringLiteral("year"));
        QCOMPARE(env.page->titleLabel()->text(), QStringLiteral("2025"));
        auto* year = qobject_cast<CalYearView*>(env.page->currentView());
        QVERIFY(year);
        QCOMPARE(year->monthTotals().value(12), 2);  // 30 and 31 December
        // A day of the year opens the month on it.
        QVERIFY(year->tapHit("yday:2025-03-18"));
        QCOMPARE(CalendarState::view(), QStringLiteral("month"));
        // The page had moved on to April, so this anchor can only have come from the tapped day.
        QCOMPARE(env.page->state()->anchor(), QDate(2025, 3, 18));
        env.page->workdaysToggle()->click();
        QVERIFY(CalendarState::workdaysOnly());
        // With weekends hidden the trip still has its Friday in row 1, so the bar must remain.
        QVERIFY(env.month()->hitById("bar:trip:1"));
        env.page->viewButton("list")->click();
        auto* list = qobject_cast<CalListView*>(env.page->currentView());
        QVERIFY(list);
        // The trip covers 8 March, so this day would have an entry if the weekdays mode did not
        // apply to the list.
        QVERIFY(!list->days().contains("2025-03-08"));  // a Saturday
        QCOMPARE(list->rowOpacity().value("past"), 0.72);  // before today
        QCOMPARE(list->rowOpacity().value("a"), 1.0);      // today
        // The view and the weekdays mode survive reopening; the day does not.
        env.window.reset();
        env.open();
        QCOMPARE(CalendarState::view(), QStringLiteral("list"));
        QVERIFY(CalendarState::workdaysOnly());
        // The new page starts from the clock's day again, not from 18 March.
        QCOMPARE(env.page->state()->anchor(), QDate(2025, 3, 5));
    }

    void createAndSave() {
        CalEnv env;
        env.open();
        // Holding a day opens the editor at once with that day as the date.
        QVERIFY(env.month()->holdHit("day:2025-03-12"));
        EventEditor* ed = env.page->editor();
        QVERIFY(ed);
        QCOMPARE(ed->draft().date, QDate(2025, 3, 12));
        QVERIFY(ed->visibilityRow()->isVisibleTo(ed));
        QVERIFY(!ed->companyBox()->isVisibleTo(ed));
        // An empty title sends nothing.
        ed->saveButton()->click();
        QCOMPARE(env.posts("calendar/events"), 0);
        QCOMPARE(MailMessageBar::I().current()->text, L::t("cal_ev_need_title"));
        ed->titleInput()->setText("  Planning ");
        ed->allDaySwitch()->setChecked(false);
        // The hook stands in for the picker dialog and returns a time immediately, so pickTime
        // does not wait for a user.
        EventEditor::timePicker() = [](QWidget*, QTime) { return std::optional<QTime>(QTime(23, 30)); };
        ed->pickTime(true);
        // The end follows the start by an hour and wraps past midnight: 23:30 gives 00:30. The
        // date stays the same, so the end now lies before the start.
        QCOMPARE(ed->draft().end, QStringLiteral("00:30"));
        // The end before the start on one day: an inline error, nothing sent.
        QVERIFY(ed->timeError()->isVisibleTo(ed));
        ed->saveButton()->click();
        QCOMPARE(env.posts("calendar/events"), 0);
        // A start of 10:00 moves the end to 11:00, which clears the error and is what the posted
        // body contains.
        EventEditor::timePicker() = [](QWidget*, QTime) { return std::optional<QTime>(QTime(10, 0)); };
        ed->pickTime(true);
        QVERIFY(!ed->timeError()->isVisibleTo(ed));
        // Publish to the company calendar for two people.
        ed->scopeBox()->setCurrentIndex(1);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
        // emitted by hand. The same goes for the audience box.
        emit ed->scopeBox()->activated(1);
        QVERIFY(ed->companyBox()->isVisibleTo(ed));
        QVERIFY(ed->manageLink()->isVisibleTo(ed));
        ed->audienceBox()->setCurrentIndex(1);
        emit ed->audienceBox()->activated(1);
        QCOMPARE(ed->personChips().size(), 3);
        // Chip 1 (id 12) is clicked before chip 0 (id 11); the body must list the ids in click
        // order, as [12,11].
        ed->personChips().at(1)->click();
        ed->personChips().at(0)->click();
        ed->manageLink()->click();
        QCOMPARE(env.opened.value(0), QUrl("https://dorvex.example/calendars"));
        ed->saveButton()->click();
        // The editor closing is not enough: the save is followed by a reload, and the counts below
        // need it finished.
        QVERIFY(waitUntil([&] { return env.page->editor() == nullptr && !env.page->state()->loading(); }, 5000));
        QCOMPARE(env.posts("calendar/events"), 1);
        RecordedRequest post;
        for (const RecordedRequest& r : env.saves())
            if (r.method == "POST") post = r;
        // Compared as text, so key order and spacing count. The title arrives without its outer
        // spaces, and unused fields are sent too, as empty text or 0.
        QCOMPARE(QString::fromUtf8(post.body),
                 QStringLiteral(R"J({"title":"Planning","date":"2025-03-12","endDate":"","allDay":false,"start":"10:00","end":"11:00","location":"","notes":"","color":"#1a73e8","scope":"dorvex","calendarId":2,"audience":"people","userIds":[12,11],"departmentId":0})J"));
        // Taking away the one POST leaves two loads: the one from open() and the one after the
        // save.
        QCOMPARE(env.mailCalls("calendar/events").size() - 1, 2);  // loaded again after the save
        QVERIFY(env.page->state()->events().size() == pageMonth().size() + 1);
    }

    void readOnlyEvent() {
        CalEnv env;
        env.open();
        QVERIFY(env.month()->tapHit("ev:ro"));
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") != nullptr; }, 2000));
        QVERIFY(!env.page->editor());
        QCOMPARE(env.sheetPart<QLabel>("lettra-cal-ro-badge")->text(), QStringLiteral("Company"));
        QCOMPARE(env.sheetPart<QLabel>("lettra-cal-ro-date")->text(), QStringLiteral("Wednesday, 5 March 2025 · 13:00–14:00"));
        // The notes contain "<numbers>"; as rich text that part would be taken for a tag and not
        // shown.
        QCOMPARE(env.sheetPart<QLabel>("lettra-cal-ro-notes")->textFormat(), Qt::PlainText);
        env.sheetPart<QPushButton>("lettra-cal-ro-open")->click();
        QCOMPARE(env.opened.value(0), QUrl("https://dorvex.example/e/881"));
        env.sheetPart<QPushButton>("lettra-cal-ro-close")->click();
        // The old sheet must be gone first, or the next lookup by the same name would find it and
        // not the new one.
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") == nullptr; }, 2000));
        // A Google event whose address is not a web address: only the close button.
        env.page->state()->setAnchor(QDate(2025, 3, 20));
        // The anchor was moved to the event's day before this tap. Events on 5 March need no such
        // move, because the page opens there.
        QVERIFY(env.month()->tapHit("ev:g"));
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") != nullptr; }, 2000));
        QVERIFY(!env.sheetPart<QPushButton>("lettra-cal-ro-open"));
        QCOMPARE(env.sheetPart<QLabel>("lettra-cal-ro-badge")->text(), L::t("cal_readonly_shared"));
        env.sheetPart<QPushButton>("lettra-cal-ro-close")->click();
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") == nullptr; }, 2000));
        // Its menu: no delete row; edit shows the sheet again.
        QVERIFY(env.month()->tapHit("more:g"));
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-menu") != nullptr; }, 2000));
        QVERIFY(!env.sheetPart<QPushButton>("lettra-cal-menu-delete"));
        env.sheetPart<QPushButton>("lettra-cal-menu-edit")->click();
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") != nullptr; }, 2000));
        QVERIFY(!env.page->editor());
    }

    void menuActions() {
        CalEnv env;
        env.open();
        // Duplicate.
        QVERIFY(env.month()->holdHit("ev:a"));
        QVERIFY(waitUntil([&] { return env.sheetPart<QPushButton>("lettra-cal-menu-duplicate") != nullptr; }, 2000));
        QVERIFY(env.sheetPart<QPushButton>("lettra-cal-menu-delete"));
        env.sheetPart<QPushButton>("lettra-cal-menu-duplicate")->click();
        QVERIFY(waitUntil([&] { return env.posts("calendar/events") == 1 && !env.page->state()->loading(); }, 5000));
        // The copy comes back with the reload, making 15 events from 14.
        QVERIFY(waitUntil([&] { return env.page->state()->events().size() == pageMonth().size() + 1; }, 5000));
        QCOMPARE(MailMessageBar::I().current()->text, L::t("cal_ev_dup"));
        // Mail: the composer opens over the calendar.
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-menu") == nullptr; }, 2000));
        // The previous menu has closed by now, so the mail button found next belongs to this one.
        QVERIFY(env.month()->tapHit("more:a"));
        QVERIFY(waitUntil([&] { return env.sheetPart<QPushButton>("lettra-cal-menu-mail") != nullptr; }, 2000));
        env.sheetPart<QPushButton>("lettra-cal-menu-mail")->click();
        QVERIFY(waitUntil([&] { return env.page->composer() != nullptr; }, 2000));
        QCOMPARE(env.page->composer()->subjectInput()->text(), QStringLiteral("Invitation: Event a"));
        // Emitting the composer's own signal ends it without going through its window, and the
        // page must then let go of it.
        emit env.page->composer()->closed(false);
        QVERIFY(waitUntil([&] { return env.page->composer() == nullptr; }, 2000));
        // Delete with the danger confirmation.
        QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-menu") == nullptr; }, 2000));
        QVERIFY(env.page->state()->events().size() > 0);
        QVERIFY(env.month()->tapHit("more:b"));
        QVERIFY(waitUntil([&] { return env.sheetPart<QPushButton>("lettra-cal-menu-delete") != nullptr; }, 2000));
        env.sheetPart<QPushButton>("lettra-cal-menu-delete")->click();
        QVERIFY(waitUntil([&] { return MailConfirm::current() != nullptr; }, 2000));
        MailConfirm::current()->confirmButton()->click();
        QVERIFY(waitUntil([&] { return env.posts("calendar/events/delete") == 1; }, 5000));
        // Duplicating added one and deleting removed one, so the count is back at 14.
        QVERIFY(waitUntil([&] { return !env.page->state()->loading() && env.page->state()->events().size() == pageMonth().size(); }, 5000));
        QCOMPARE(QString::fromUtf8(env.mailCalls("calendar/events/delete").first().body), QStringLiteral(R"J({"id":"b"})J"));
    }

    void editExisting() {
        CalEnv env;
        env.open();
        env.page->state()->setAnchor(QDate(2025, 3, 21));
        QVERIFY(env.month()->tapHit("ev:sales"));
        EventEditor* ed = env.page->editor();
        QVERIFY(ed);
        QVERIFY(ed->companyBox()->isVisibleTo(ed));
        QCOMPARE(ed->calendarBox()->currentText(), QStringLiteral("Sales team"));
        QVERIFY(ed->deleteButton());
        // Leaving without saving loads nothing.
        const int before = int(env.mailCalls("calendar/events").size());
        // An unnamed findChild returns the first button among the editor's children, so this
        // relies on that being the one that leaves the editor. A button created ahead of it would
        // be clicked instead.
        ed->findChild<QAbstractButton*>() ->click();
        QVERIFY(waitUntil([&] { return env.page->editor() == nullptr; }, 2000));
        // Lets a reload queued by the closing editor start before the requests are counted.
        QCoreApplication::processEvents();
        QCOMPARE(int(env.mailCalls("calendar/events").size()), before);
    }

    void pictures() {
        Gallery gallery;
        // Sheets and menus open at once, so each picture shows them whole.
        const bool animated = quilta::animationsEnabled();
        quilta::setAnimationsEnabled(false);
        // Restores the setting on every way out, including the early return of a failed QVERIFY.
        const auto animate = qScopeGuard([animated] { quilta::setAnimationsEnabled(animated); });
        {
            // Its own block, so this environment is gone before the dark one is built: the clock,
            // the opener and the pickers are shared, and the destructor of one would reset them
            // under the other.
            CalEnv env;
            env.open({1280, 800});
            gallery.save(env.window.get(), "cal_month_1280_light");
            env.window->resize(800, 600);
            QCoreApplication::processEvents();
            gallery.save(env.window.get(), "cal_month_800");
            env.window->resize(1280, 800);
            env.page->viewButton("list")->click();
            gallery.save(env.window.get(), "cal_list");
            env.page->viewButton("year")->click();
            for (int w : {1280, 750, 500}) {
                env.window->resize(w, 800);
                QCoreApplication::processEvents();
                auto* year = qobject_cast<CalYearView*>(env.page->currentView());
                // Four columns from a width of 900, three from 600, two below: 1280 gives 4, 750
                // gives 3 and 500 gives 2.
                QCOMPARE(year->columns(), w >= 900 ? 4 : w >= 600 ? 3 : 2);
                gallery.save(env.window.get(), QStringLiteral("cal_year_%1").arg(w));
            }
            env.window->resize(1280, 800);
            env.page->viewButton("month")->click();
            env.page->state()->setAnchor(QDate(2025, 3, 21));
            QVERIFY(env.month()->tapHit("ev:sales"));
            EventEditor* ed = env.page->editor();
            ed->audienceBox()->setCurrentIndex(1);
            emit ed->audienceBox()->activated(1);
            QCoreApplication::processEvents();
            gallery.save(env.window.get(), "cal_editor_company");
            // Again the first button in the editor, which closes it without saving.
            ed->findChild<QAbstractButton*>()->click();
            QVERIFY(waitUntil([&] { return env.page->editor() == nullptr; }, 2000));
            env.page->state()->setAnchor(QDate(2025, 3, 5));
            QVERIFY(env.month()->tapHit("ev:ro"));
            QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") != nullptr; }, 2000));
            gallery.save(env.window.get(), "cal_readonly_sheet");
            env.sheetPart<QPushButton>("lettra-cal-ro-close")->click();
            QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-readonly") == nullptr; }, 2000));
            QVERIFY(env.month()->tapHit("more:a"));
            QVERIFY(waitUntil([&] { return env.sheetPart<QWidget>("lettra-cal-menu") != nullptr; }, 2000));
            gallery.save(env.window.get(), "cal_menu");
        }
        {
            // Switched before the window is built, so the page is created with the dark theme, and
            // switched back at the end of the block for the tests that follow.
            extendTheme(true);
            CalEnv env;
            env.open({1280, 800});
            gallery.save(env.window.get(), "cal_month_1280_dark");
            extendTheme(false);
        }
        // The light block saves nine pictures, three of them of the year, and the dark one a
        // tenth.
        QVERIFY(gallery.written().size() >= 9);
    }
};

// The moc file is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same file.
QUILTA_TEST(MailCalPageTest)
#include "test_mail_cal_page.moc"
