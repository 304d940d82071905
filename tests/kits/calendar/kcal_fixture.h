/*
 * Builds a repeatable calendar input from fixed dates, so checks and pictures do not depend on the
 * day they run. kcalFixtureInput joins the caller's view and labels with the items and marks built
 * here, and the tests then add their own callbacks or counts to the result. Every call builds new
 * values and nothing is shared, so a test may change its copy freely.
 */
#pragma once
// One fixture of calendar items for the view tests and the gallery: multi-day bars, overlapping
// timed items, deadlines, closed items, holidays and working-day marks, around March 2025.
#include "kits/calendar/kcal_input.h"

namespace quilta::test {

// An all-day item ends at the midnight after its last day, and an item without an end passes
// std::nullopt.
inline KCalItem kcalFixtureItem(const QString& id, const QString& title, const QDateTime& start,
                                std::optional<QDateTime> end, bool allDay, bool timed, bool deadline,
                                const QColor& accent, bool closed = false, const QString& subtitle = QString()) {
    KCalItem i;
    i.id = id;
    i.title = title;
    i.start = start;
    i.end = end;
    i.allDay = allDay;
    i.timed = timed;
    i.deadline = deadline;
    i.accent = accent;
    i.closed = closed;
    i.subtitle = subtitle;
    // The payload repeats the id, so a tap handler can tell which item was hit: a tap on the trip
    // gives "trip".
    i.payload = id;
    return i;
}

// Month comes before day and the year is fixed: kcalFx(3, 5, 9, 15) is 5 March 2025 at 09:15, and
// kcalFx(3, 7) is the midnight that begins 7 March.
inline QDateTime kcalFx(int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(2025, mo, d), QTime(h, mi)); }

// Tests lean on details of this list. The trip must stay first, since the tooltip test takes
// first(); m1 must stay the earliest timed item of 5 March, since the tap test expects it on the
// first line; and that day must stay crowded enough to scroll.
inline QList<KCalItem> kcalFixtureItems() {
    const QColor blue(0x1A, 0x73, 0xE8), green(0x18, 0x80, 0x38), orange(0xE3, 0x74, 0x00), purple(0x8E, 0x24, 0xAA),
        red(0xD9, 0x30, 0x25);
    return {
        // Friday 7 to Tuesday 11 March: two bars.
        kcalFixtureItem("trip", "Site visit Osaka", kcalFx(3, 7), kcalFx(3, 12), true, false, false, blue, false,
                        "Plant 2 <inspection>"),
        kcalFixtureItem("fair", "Trade fair", kcalFx(3, 10, 9), kcalFx(3, 13, 18), false, true, false, purple),
        kcalFixtureItem("audit", "Audit week", kcalFx(3, 11), kcalFx(3, 15), true, false, false, green, true),
        kcalFixtureItem("sprint", "Sprint 12", kcalFx(2, 24), kcalFx(3, 4), true, false, false, orange),
        kcalFixtureItem("weekend", "Weekend on call", kcalFx(3, 22), kcalFx(3, 25), true, false, false, red),
        // Overlapping timed items on Wednesday 5 March.
        kcalFixtureItem("m1", "Standup", kcalFx(3, 5, 9), kcalFx(3, 5, 9, 15), false, true, false, blue),
        kcalFixtureItem("m2", "Design review", kcalFx(3, 5, 9, 30), kcalFx(3, 5, 11), false, true, false, purple),
        kcalFixtureItem("m3", "Client call", kcalFx(3, 5, 10), kcalFx(3, 5, 10, 45), false, true, false, green),
        kcalFixtureItem("m4", "Lunch", kcalFx(3, 5, 12), kcalFx(3, 5, 13), false, true, false, orange, true),
        kcalFixtureItem("m5", "Retro", kcalFx(3, 5, 16), kcalFx(3, 5, 17), false, true, false, blue),
        kcalFixtureItem("due1", "Invoice due", kcalFx(3, 5, 18), std::nullopt, false, true, true, red, false,
                        "Customer A"),
        kcalFixtureItem("due2", "Report due", kcalFx(3, 3), std::nullopt, false, false, true, red, true),
        kcalFixtureItem("late", "Night deploy", kcalFx(3, 6, 21), kcalFx(3, 7), false, true, false, purple),
        kcalFixtureItem("t1", "Payroll", kcalFx(3, 14, 10), kcalFx(3, 14, 11), false, true, false, green),
        kcalFixtureItem("t2", "Board meeting", kcalFx(3, 18, 14), kcalFx(3, 18, 16), false, true, false, blue),
        kcalFixtureItem("t3", "Inventory", kcalFx(3, 18), std::nullopt, true, false, false, orange),
        kcalFixtureItem("t4", "Quarter close", kcalFx(3, 31), std::nullopt, false, false, true, red),
    };
}

// Keys are ISO dates. The flag separates a holiday (true) from a working day (false), so Saturday
// 8 March is marked as worked and has neither name nor colour.
inline KCalMarks kcalFixtureMarks() {
    const QColor red(0xD9, 0x30, 0x25);
    return {
        {"2025-03-20", KCalDayMark{QStringLiteral("春分の日"), true, red}},
        {"2025-03-08", KCalDayMark{QString(), false, QColor()}},
        {"2025-02-11", KCalDayMark{QStringLiteral("建国記念の日"), true, red}},
    };
}

// The anchor (5 March) and today (12 March) lie in different weeks, so a view that mixes them up
// shows it.
inline KCalInput kcalFixtureInput(KCalView view, const KCalLabels& labels) {
    KCalInput in;
    in.view = view;
    in.anchor = QDate(2025, 3, 5);
    in.today = QDate(2025, 3, 12);
    in.now = QDateTime(QDate(2025, 3, 12), QTime(10, 30));
    in.items = kcalFixtureItems();
    // Only the address is kept, so the labels must outlive the returned input.
    in.labels = &labels;
    in.marks = kcalFixtureMarks();
    return in;
}

}  // namespace quilta::test
