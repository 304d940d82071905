// The business calendar of the business work fake: action=calendar and action=calendar_year on
// "api/mobile/quilta_work.php" and the chat engine's "api/calendar.php", over one item store.
#include "support/fake_business_work.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>

namespace quilta::test {

namespace {

// Goes through QVariant so that a number reads as its digits and a missing key as an empty string,
// so callers need only test for empty.
QString fbcStr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toString(); }

// Adds a snapshot revision, or answers "_snapshot_unchanged" when the client holds it already.
Reply fbcSnapshot(const RecordedRequest& r, QJsonObject reply, int delay) {
    // The revision is the SHA-1 of the reply's own compact JSON, taken before the revision is
    // inserted so that it never depends on itself. QJsonObject keeps its keys sorted, so equal
    // content gives an equal revision, and any change in the body, such as a new event or a
    // translated label, gives a new one.
    const QString revision = QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(reply).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1).toHex());
    // The short answer keeps the scripted delay, so a client waits as long for "unchanged" as for
    // a full reply.
    if (r.header("X-Quilta-Snapshot-Revision") == revision.toLatin1())
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("_snapshot_unchanged"), true}}).after(delay);
    reply.insert(QStringLiteral("_snapshot_revision"), revision);
    return Reply::json(reply).after(delay);
}

// One calendar group's look. The label holds UTF-8 text with accents and must be read with
// fromUtf8; the other fields are plain ASCII, which is why they go through Latin-1.
struct FbcSource {
    const char* type;
    const char* label;
    const char* accent;
    const char* surface;
    const char* icon;
};

// The first row doubles as the fallback of fbcSource, so "event" has to stay on top. The row order
// is also the order in which seedCalendarDemo lists the sources.
const FbcSource kFbcSources[] = {
    {"event", "Eventos", "#2563EB", "rgba(37, 99, 235, 0.12)", "fa-calendar"},
    {"external", "Eventos externos", "#0891B2", "rgba(8, 145, 178, 0.12)", "fa-handshake"},
    {"deadline", "Prazos", "#9333EA", "rgba(147, 51, 234, 0.12)", "fa-flag"},
    {"absence", "Ausências", "#64748B", "rgba(100, 116, 139, 0.14)", "fa-umbrella-beach"},
    {"meeting", "Reuniões", "#7C3AED", "rgba(124, 58, 237, 0.12)", "fa-people-group"},
    {"visit", "Visita técnica", "#EA580C", "rgba(234, 88, 12, 0.12)", "fa-route"},
    {"task", "Tarefas", "#059669", "rgba(5, 150, 105, 0.12)", "fa-list-check"},
    {"task_bug", "Correções", "#DC2626", "rgba(220, 38, 38, 0.12)", "fa-bug"},
    {"task_idea", "Ideias", "#CA8A04", "rgba(202, 138, 4, 0.14)", "fa-lightbulb"},
    {"task_translation", "Traduções", "#0D9488", "rgba(13, 148, 136, 0.12)", "fa-language"},
    {"demand", "Demandas", "#BE185D", "rgba(190, 24, 93, 0.12)", "fa-diagram-project"},
};

// The reference points into the static table, so it stays valid after the call. A type that is not
// in the table gets the look of the first row instead of an error.
const FbcSource& fbcSource(const QString& type) {
    for (const FbcSource& s : kFbcSources)
        if (type == QLatin1String(s.type)) return s;
    return kFbcSources[0];
}

// One demo entry, placed relative to the store's today so that the demo calendar is filled
// whenever it runs. Title, person, location and description may hold UTF-8.
struct FbcSeed {
    const char* type;
    const char* title;
    // May be negative: -6 is six days ago.
    int day;       // from today
    int days;      // days it spans (1: one day)
    const char* from;  // "HH:mm"; empty: all day
    const char* to;
    bool closed;
    // A position in the task list, not a task id, so reordering or inserting tasks ahead of it
    // links the entry to another task.
    int taskIndex;  // index into the store's tasks for source "task", -1: none
    const char* person;
    const char* location;
    const char* description;
};

// With today at 2024-05-10, the trade fair (day 11, 3 days) runs from 2024-05-21 to 2024-05-23.
// The position of a row decides its id, so a row put in the middle renumbers all the later ones.
const FbcSeed kFbcSeed[] = {
    {"meeting", "Weekly sales sync", 0, 1, "10:00", "11:00", false, -1, "Ana Lima", "Room 3", "Pipeline review and the Osaka quote."},
    {"meeting", "Design review: price list", 2, 1, "15:00", "16:30", false, -1, "Bo Chen", "Online", ""},
    {"meeting", "Quarterly planning", -6, 1, "09:30", "12:00", true, -1, "Ana Lima", "Main hall", "Targets for the next quarter."},
    {"visit", "Visit: Nagoya Plastics", 1, 1, "13:00", "17:00", false, -1, "Cy Mori", "Nagoya", "Bring the new samples."},
    {"visit", "Site check: São Paulo warehouse", 8, 2, "", "", false, -1, "Dai Sato", "São Paulo", ""},
    {"event", "Company anniversary", 5, 1, "", "", false, -1, "", "Head office", "Cake at three."},
    {"event", "Trade fair Tokyo", 11, 3, "", "", false, -1, "", "Tokyo Big Sight", "Booth 4-12. Details: https://fair.quilta.test/booth"},
    {"event", "Fire drill", -3, 1, "14:00", "14:30", true, -1, "", "", ""},
    {"external", "Supplier call: Hokkaido Steel", 3, 1, "11:00", "11:45", false, -1, "Eri Ono", "", ""},
    {"deadline", "Tax filing deadline", 9, 1, "", "", false, -1, "", "", "Submit the quarterly forms."},
    {"absence", "Bo Chen on leave", 4, 3, "", "", false, -1, "Bo Chen", "", ""},
    {"absence", "Cy Mori: doctor", -1, 1, "09:00", "12:00", false, -1, "Cy Mori", "", ""},
    {"task", "Prepare Osaka quote", 3, 1, "12:00", "", false, 1, "Ana Lima", "", ""},
    {"task", "Call back Sendai Build", -2, 1, "10:00", "", false, 2, "Ana Lima", "", ""},
    {"task", "Renew the office lease", -5, 1, "18:00", "", true, 3, "Ana Lima", "", ""},
    {"task", "Submit travel expenses", 0, 1, "17:00", "", false, 4, "Ana Lima", "", ""},
    {"task_bug", "Fix the invoice export", -1, 1, "12:00", "", false, 8, "Dai Sato", "", "CSV export drops the last line."},
    {"task_idea", "Loyalty stamps for shops", 6, 1, "", "", false, -1, "Bo Chen", "", ""},
    {"task_translation", "Translate the FAQ into Japanese", 9, 1, "17:00", "", false, 10, "Eri Ono", "", ""},
    {"demand", "Demand #2041: conveyor repair", 2, 1, "", "", false, -1, "Cy Mori", "", "The customer asks for a visit this week."},
    {"demand", "Demand #2037: spare parts", -4, 1, "", "", true, -1, "Dai Sato", "", ""},
    {"demand", "Demand #2050: new line layout", 14, 1, "", "", false, -1, "Ana Lima", "", ""},
};

// Gives stamps such as "2024-05-10 10:00:00". The fixed layout matters: calendarSpan reads the day
// from the first ten characters.
QString fbcStamp(const QDate& day, const QString& hm) { return day.toString(Qt::ISODate) + QLatin1Char(' ') + hm + QStringLiteral(":00"); }

}  // namespace

// Both the range filter and the year counts take an item's days from here, so they agree on where
// it starts. The days stay ISO strings, which sort like the dates themselves.
QPair<QString, QString> FakeBusinessWork::calendarSpan(const QJsonObject& item) {
    QString first = fbcStr(item, "startAt").left(10);
    // An item without a start stamp still has a place through its day key.
    if (first.isEmpty()) first = fbcStr(item, "dateKey");
    QString last = fbcStr(item, "endAt").left(10);
    // A missing end, or one before the start, makes the item a single day, so the last day never
    // precedes the first.
    if (last.isEmpty() || last < first) last = first;
    return {first, last};
}

// Both bounds are inclusive and compared as text, so they must be "yyyy-MM-dd" like the item days.
// An empty "to" leaves out every dated item.
QJsonObject FakeBusinessWork::calendarRange(const QString& from, const QString& to) const {
    QJsonArray events;
    // A copy on purpose: the assignee name set below goes into the reply only, and the stored item
    // keeps its own.
    for (QJsonObject item : calendarItems) {
        const auto [first, last] = calendarSpan(item);
        // Keeps what overlaps the range, not just what starts in it: an item from the 21st to the
        // 23rd is sent for a range starting on the 23rd, but not for one starting on the 24th.
        if (first > to || last < from) continue;
        // A task's entry names the task's assignee as the board has it now (also after a reassignment).
        if (fbcStr(item, "source") == QLatin1String("task")) {
            // Accepts the id as a number or as numeric text. 0 means the entry is linked to no
            // task; then, as when no task has this id, the stored name stays.
            const qint64 taskId = item.value(QLatin1String("sourceId")).toVariant().toLongLong();
            for (const QJsonObject& t : tasks)
                if (taskId > 0 && t.value(QLatin1String("id")).toVariant().toLongLong() == taskId)
                    item.insert(QStringLiteral("assignedUserName"),
                                person(t.value(QLatin1String("assigned_user_id")).toVariant().toLongLong()).value(QLatin1String("name")));
        }
        events.append(item);
    }
    QJsonObject days;
    // The object's keys are day strings, so the same text comparison as for the items selects the
    // holidays, both ends included.
    for (auto it = holidays.begin(); it != holidays.end(); ++it)
        if (it.key() >= from && it.key() <= to) days.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("events"), events},
                       {QStringLiteral("sources"), calendarSources},
                       {QStringLiteral("labels"), calendarLabels},
                       {QStringLiteral("caps"), QJsonObject{{QStringLiteral("create"), calendarCanCreate}}},
                       {QStringLiteral("web_url"), QString(webBase + QStringLiteral("calendar"))},
                       {QStringLiteral("open_weekdays"), openWeekdays},
                       {QStringLiteral("holidays"), days}};
}

// Works on all items of the store, whatever range the client last asked for. Days without items
// get no entry in "counts".
QJsonObject FakeBusinessWork::calendarYear(int year) const {
    // The dash ends the year, so 2024 matches "2024-05-10" and nothing that merely begins with the
    // same digits.
    const QString prefix = QString::number(year) + QLatin1Char('-');
    QJsonObject days;
    for (auto it = holidays.begin(); it != holidays.end(); ++it)
        if (it.key().startsWith(prefix)) days.insert(it.key(), it.value());
    QHash<QString, QHash<QString, QPair<int, int>>> counts;
    for (const QJsonObject& item : calendarItems) {
        // Only the first day counts. An item from 2024-12-31 to 2025-01-02 adds one to 2024-12-31
        // and nothing to 2025.
        const QString day = calendarSpan(item).first;
        if (!day.startsWith(prefix)) continue;
        // The finer type wins: a "task_bug" entry, whose plain "type" is "task", is counted under
        // "task_bug". The plain type is used only when the finer one is missing.
        QString type = fbcStr(item, "calendarType");
        if (type.isEmpty()) type = fbcStr(item, "type");
        // The lookup creates a missing pair as 0, 0, so the first item of a day and type needs no
        // special case. Two open items and one closed one end as first 2, second 1.
        QPair<int, int>& c = counts[day][type.isEmpty() ? QStringLiteral("event") : type];
        (item.value(QLatin1String("isClosed")).toBool() ? c.second : c.first) += 1;
    }
    // QHash has no fixed order, but copying into QJsonObject sorts the keys. The same store
    // therefore always gives the same text, which the snapshot revision relies on.
    QJsonObject countsJson;
    for (auto d = counts.begin(); d != counts.end(); ++d) {
        QJsonObject byType;
        // The order in the array is fixed: open first, closed second.
        for (auto t = d->begin(); t != d->end(); ++t) byType.insert(t.key(), QJsonArray{t->first, t->second});
        countsJson.insert(d.key(), byType);
    }
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("year"), year}, {QStringLiteral("holidays"), days},
                       {QStringLiteral("counts"), countsJson}};
}

Reply FakeBusinessWork::calendarReply(const RecordedRequest& r) {
    // Taken before the refusal check, so a refused request uses up one entry of the queue as well.
    const int delay = calendarDelays.isEmpty() ? 0 : calendarDelays.takeFirst();
    if (calendarStatus)
        return Reply::error(calendarStatus, QStringLiteral("calendar_failed"), QStringLiteral("Calendar unavailable")).after(delay);
    QJsonObject range = calendarRange(r.queryValue(QStringLiteral("from")), r.queryValue(QStringLiteral("to")));
    // Runs before the snapshot is made, so the revision covers the translated text. A client that
    // switches language gets a full reply whenever the labels differ.
    if (calendarLabelFor) {
        const QString lang = r.queryValue(QStringLiteral("ui_lang"));
        // Rebuilds one array of the reply with the given key translated and puts it back, because
        // toArray and toObject return copies. The store keeps its seeded labels.
        const auto relabel = [&](const char* list, const char* key) {
            QJsonArray out;
            for (const QJsonValue& v : range.value(QLatin1String(list)).toArray()) {
                QJsonObject o = v.toObject();
                // An object without this key, or with a value that is not text, passes through
                // unchanged and gains no empty label.
                if (o.value(QLatin1String(key)).isString())
                    o.insert(QLatin1String(key), calendarLabelFor(o.value(QLatin1String(key)).toString(), lang));
                out.append(o);
            }
            range.insert(QLatin1String(list), out);
        };
        // Both lists go through the same function, so a source and the items of its type keep
        // matching names.
        relabel("sources", "label");
        relabel("events", "typeLabel");
    }
    return fbcSnapshot(r, range, delay);
}

Reply FakeBusinessWork::calendarYearReply(const RecordedRequest& r) {
    // The year view has its own queue, so delays scripted for it are not used up by range
    // requests.
    const int delay = calendarYearDelays.isEmpty() ? 0 : calendarYearDelays.takeFirst();
    if (calendarYearStatus)
        return Reply::error(calendarYearStatus, QStringLiteral("calendar_failed"), QStringLiteral("Year unavailable")).after(delay);
    // A missing or non-numeric year becomes 0. No ISO day starts with "0-", so the answer is still
    // ok, with empty holidays and counts.
    return fbcSnapshot(r, calendarYear(r.queryValue(QStringLiteral("year")).toInt()), delay);
}

// A POST creates an event; every other method gets the list.
Reply FakeBusinessWork::eventsRequest(const RecordedRequest& r) {
    if (r.method == "POST") {
        const QString day = r.formValue(QStringLiteral("date"));
        // The date has to be a real one: "2024-02-30" is refused like an empty value. Trimming
        // serves the check only; the title is stored as it was sent.
        if (QDate::fromString(day, Qt::ISODate).isNull() || r.formValue(QStringLiteral("title")).trimmed().isEmpty())
            return Reply::error(422, QStringLiteral("invalid_event"), QStringLiteral("Title and date are required"));
        QString type = r.formValue(QStringLiteral("type"));
        if (type.isEmpty()) type = QStringLiteral("event");
        // An unknown type is kept as sent in the item but shown with the label, colours and icon
        // of "event".
        const FbcSource& src = fbcSource(type);
        const QString startAt = r.formValue(QStringLiteral("start_at"));
        const QString endAt = r.formValue(QStringLiteral("end_at"));
        // In "2024-05-10 10:00:00" the characters from position 11 are "10:00". A stamp that is
        // empty or holds only a day gives an empty time.
        const QString from = startAt.mid(11, 5);
        const QString to = endAt.mid(11, 5);
        // Numbered from the store's size: with the 22 seeded items, the first new event is
        // "ev-new-23".
        const QString id = QStringLiteral("ev-new-%1").arg(calendarItems.size() + 1);
        // Has the same fields as the seeded items, so calendarRange and calendarYear need no
        // special case for it. The source "event" is what makes the list below include it.
        QJsonObject item{{QStringLiteral("id"), id},
                         {QStringLiteral("title"), r.formValue(QStringLiteral("title"))},
                         {QStringLiteral("description"), r.formValue(QStringLiteral("description"))},
                         {QStringLiteral("calendarType"), type},
                         {QStringLiteral("type"), type},
                         {QStringLiteral("typeLabel"), QString::fromUtf8(src.label)},
                         {QStringLiteral("dateKey"), day},
                         {QStringLiteral("startAt"), startAt},
                         {QStringLiteral("endAt"), endAt},
                         {QStringLiteral("time"), QString(from + QStringLiteral(" - ") + to)},
                         {QStringLiteral("timeLabel"), from},
                         {QStringLiteral("endTimeLabel"), to},
                         {QStringLiteral("isClosed"), false},
                         {QStringLiteral("source"), QStringLiteral("event")},
                         {QStringLiteral("accent"), QString::fromLatin1(src.accent)},
                         {QStringLiteral("surface"), QString::fromLatin1(src.surface)},
                         {QStringLiteral("icon"), QString::fromLatin1(src.icon)},
                         {QStringLiteral("isMine"), true},
                         {QStringLiteral("view_url"), QString(webBase + QStringLiteral("calendar/") + id)}};
        const QString assigned = r.formValue(QStringLiteral("assigned_user_id"));
        // The id is stored only when the form sent one, so an event without an assignee has no
        // such key rather than a 0.
        if (!assigned.isEmpty()) item.insert(QStringLiteral("assignedUserId"), assigned.toLongLong());
        // This store also feeds the board's calendar, so the next range or year reply that covers
        // the event has another revision and is sent in full.
        calendarItems.append(item);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("event"), item}});
    }
    QJsonArray events;
    // Entries that stand for tasks are left out here, as "api/tasks.php" serves the tasks; demands
    // and plain events stay in.
    for (const QJsonObject& item : calendarItems)
        if (fbcStr(item, "source") != QLatin1String("task")) events.append(item);
    return Reply::json(QJsonObject{{QStringLiteral("events"), events}});
}

// Run it after the tasks are in the store, because the task entries look up their ids by position.
// It replaces the sources, items, holidays and labels, so events created before the call are gone.
void FakeBusinessWork::seedCalendarDemo() {
    calendarSources = QJsonArray();
    for (const FbcSource& s : kFbcSources)
        calendarSources.append(QJsonObject{{QStringLiteral("type"), QLatin1String(s.type)},
                                           {QStringLiteral("label"), QString::fromUtf8(s.label)},
                                           {QStringLiteral("accent"), QLatin1String(s.accent)},
                                           {QStringLiteral("surface"), QLatin1String(s.surface)}});
    calendarItems.clear();
    int n = 0;
    for (const FbcSeed& s : kFbcSeed) {
        const QString type = QLatin1String(s.type);
        const FbcSource& src = fbcSource(type);
        const QDate first = today.addDays(s.day);
        // The span counts its first day: 1 day ends where it starts, 3 days end two days later.
        const QDate last = first.addDays(s.days - 1);
        const bool timed = *s.from != '\0';
        // The prefix also catches "task_bug", "task_idea" and "task_translation", which all count
        // as tasks below.
        const bool isTask = type.startsWith(QLatin1String("task"));
        // Marks entries that have a due moment rather than a length. The type "deadline" itself is
        // not among them and gets an end like an event.
        const bool deadline = isTask || type == QLatin1String("demand");
        // "type" folds every task kind into "task", while "calendarType" keeps the kind that
        // calendarYear counts by. The ids start at "cal-1" on each seeding, so they stay the same
        // between runs.
        QJsonObject item{{QStringLiteral("id"), QStringLiteral("cal-%1").arg(++n)},
                         {QStringLiteral("title"), QString::fromUtf8(s.title)},
                         {QStringLiteral("calendarType"), type},
                         {QStringLiteral("type"), isTask ? QStringLiteral("task") : type},
                         {QStringLiteral("typeLabel"), QString::fromUtf8(src.label)},
                         {QStringLiteral("dateKey"), first.toString(Qt::ISODate)},
                         {QStringLiteral("isClosed"), s.closed},
                         {QStringLiteral("accent"), QLatin1String(src.accent)},
                         {QStringLiteral("surface"), QLatin1String(src.surface)},
                         {QStringLiteral("icon"), QLatin1String(src.icon)},
                         {QStringLiteral("description"), QString::fromUtf8(s.description)},
                         {QStringLiteral("location"), QString::fromUtf8(s.location)},
                         {QStringLiteral("assignedUserName"), QString::fromUtf8(s.person)}};
        if (timed) {
            const QString from = QLatin1String(s.from);
            const QString to = QLatin1String(s.to);
            item.insert(QStringLiteral("startAt"), fbcStamp(first, from));
            item.insert(QStringLiteral("timeLabel"), from);
            // Without an end time no "endAt" is written, so calendarSpan gives the entry its start
            // day only, and "time" shows a single time instead of a range.
            if (!to.isEmpty()) {
                item.insert(QStringLiteral("endAt"), fbcStamp(last, to));
                item.insert(QStringLiteral("time"), QString(from + QStringLiteral(" - ") + to));
                item.insert(QStringLiteral("endTimeLabel"), to);
            } else {
                item.insert(QStringLiteral("time"), from);
            }
        } else {
            item.insert(QStringLiteral("startAt"), fbcStamp(first, QStringLiteral("00:00")));
            // The end goes on the last day, which is what lets a three-day absence show on all
            // three days. A task or demand without a time keeps only its start.
            if (!deadline) item.insert(QStringLiteral("endAt"), fbcStamp(last, QStringLiteral("23:59")));
            item.insert(QStringLiteral("time"), QStringLiteral("00:00 - 23:59"));
            // The empty label sets an all-day entry apart from one that really starts at 00:00.
            item.insert(QStringLiteral("timeLabel"), QString());
        }
        if (isTask) {
            item.insert(QStringLiteral("source"), QStringLiteral("task"));
            // The bounds check lets the calendar be seeded over a short or empty task list: the
            // entry then gets id 0, which calendarRange treats as no link, and keeps the name from
            // its row.
            const qint64 taskId = s.taskIndex >= 0 && s.taskIndex < tasks.size()
                                      ? tasks.at(s.taskIndex).value(QLatin1String("id")).toVariant().toLongLong()
                                      : 0;
            item.insert(QStringLiteral("sourceId"), taskId);
            // The status shown comes from the seed row, not from the linked task.
            item.insert(QStringLiteral("statusLabel"), s.closed ? QStringLiteral("Done") : QStringLiteral("To do"));
            item.insert(QStringLiteral("statusText"), s.closed ? QStringLiteral("#059669") : QStringLiteral("#2563EB"));
            item.insert(QStringLiteral("statusBg"), s.closed ? QStringLiteral("rgba(5, 150, 105, 0.12)") : QStringLiteral("rgba(37, 99, 235, 0.12)"));
        } else if (type == QLatin1String("demand")) {
            item.insert(QStringLiteral("source"), QStringLiteral("demand"));
            item.insert(QStringLiteral("statusLabel"), s.closed ? QStringLiteral("Closed") : QStringLiteral("Open"));
            item.insert(QStringLiteral("statusText"), QStringLiteral("#BE185D"));
            item.insert(QStringLiteral("statusBg"), QStringLiteral("rgba(190, 24, 93, 0.10)"));
        } else {
            item.insert(QStringLiteral("source"), QStringLiteral("event"));
        }
        // Comes last because it reads the id back from the finished item.
        item.insert(QStringLiteral("view_url"), QString(webBase + QStringLiteral("calendar/") + fbcStr(item, "id")));
        calendarItems.append(item);
    }
    holidays = QJsonObject();
    // Inserting replaces what the day already had, so the later call wins. In May 2025 the first
    // Saturday is the 3rd, and Constitution Day takes the place of the working Saturday.
    const auto mark = [this](const QDate& day, const char* name, bool holiday, const char* color) {
        holidays.insert(day.toString(Qt::ISODate), QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                                                               {QStringLiteral("is_holiday"), holiday},
                                                               {QStringLiteral("color"), QLatin1String(color)}});
    };
    const QDate first(today.year(), today.month(), 1);
    // Adding 9 and 22 days to the 1st gives the 10th and the 23rd, which every month has and which
    // the first Saturday, at most the 7th, can never reach.
    mark(first.addDays(9), "Foundation Day", true, "#DC2626");
    mark(first.addDays(22), "Founders' holiday", true, "#E11D48");
    // The first Saturday of the month is a working day.
    QDate saturday = first;
    while (saturday.dayOfWeek() != 6) saturday = saturday.addDays(1);
    // The entry sits among the holidays but with "is_holiday" false, so a reader must check that
    // flag and not just whether the day has an entry.
    mark(saturday, "Working Saturday", false, "#2563EB");
    // These three have fixed dates in the year of today, so the year view has entries outside the
    // current month; the range view shows them only when its range covers them.
    mark(QDate(today.year(), 1, 1), "New Year's Day", true, "#DC2626");
    mark(QDate(today.year(), 5, 3), "Constitution Day", true, "#DC2626");
    mark(QDate(today.year(), 11, 3), "Culture Day", true, "#DC2626");
    calendarLabels = QJsonObject{{QStringLiteral("calendar_new_event"), QString()}};
}

}  // namespace quilta::test
