/*
 * Answers task board, task list, comment and edit form requests from data held in memory, so that
 * a change made by one request shows up in the next reply. `install` hangs the handlers on the
 * HTTP server behind one guard, which checks the sign-in and sets `meId` for the length of a call.
 * The handlers share `tasks`, `people` and `comments`; board reads go through `matches` and
 * `boardTask`, while writes alter the stored rows in place. Non-zero status fields script
 * failures, and day comparisons use `today` rather than the clock. `stateJson` and `restoreState`
 * carry the changeable data from one instance to another.
 */
#include "support/fake_business_work.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace quilta::test {

namespace {

// Going through QVariant lets a number and a text read alike: 12 and "12" both give "12". A
// missing key gives an empty string.
QString fbwStr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toString(); }
// Accepts 12 as well as "12". A missing key or a text that is no number gives 0, so 0 can't serve
// as a real id.
qint64 fbwInt(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toLongLong(); }

// Cuts "2024-05-03 09:00:00" to its first ten characters, so a bare date works too. An empty or
// malformed stamp gives an invalid date, which callers test with isValid().
QDate fbwDay(const QString& stamp) { return QDate::fromString(stamp.left(10), Qt::ISODate); }

// One catalogue row: the stored key, its display text and its two colours. The pointers refer to
// string literals, so rows can be handed out by reference at no risk to their lifetime.
struct FbwLook {
    const char* key;
    const char* label;
    const char* accent;
    const char* surface;
};

// The first row doubles as the fallback of `fbwLook`, so an unknown status is drawn as "To do".
// The row count is passed by hand as 3 in `boardTask` and `board`; a new row needs both changed.
const FbwLook kFbwStatuses[] = {
    {"todo", "To do", "#2563EB", "rgba(37, 99, 235, 0.12)"},
    {"doing", "In progress", "#D97706", "rgba(217, 119, 6, 0.12)"},
    {"done", "Done", "#059669", "rgba(5, 150, 105, 0.12)"},
};
// An unknown priority falls back to the first row, "Low". The callers pass the count 4, which has
// to follow the table.
const FbwLook kFbwPriorities[] = {
    {"low", "Low", "#047857", "rgba(4, 120, 87, 0.10)"},
    {"normal", "Normal", "#475569", "rgba(71, 85, 105, 0.10)"},
    {"high", "High", "#DC2626", "rgba(220, 38, 38, 0.10)"},
    {"urgent", "Urgent", "#B91C1C", "rgba(185, 28, 28, 0.14)"},
};

// `n` must be the real row count and at least 1, because a key that isn't found returns row 0
// instead of an error.
const FbwLook& fbwLook(const FbwLook* table, int n, const QString& key) {
    for (int i = 0; i < n; ++i)
        if (key == QLatin1String(table[i].key)) return table[i];
    return table[0];
}

// Keeps the table order in the array, so reordering a table also reorders the catalogue the client
// receives.
QJsonArray fbwCatalog(const FbwLook* table, int n) {
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{QStringLiteral("key"), QLatin1String(table[i].key)},
                               {QStringLiteral("label"), QLatin1String(table[i].label)},
                               {QStringLiteral("accent"), QLatin1String(table[i].accent)},
                               {QStringLiteral("surface"), QLatin1String(table[i].surface)}});
    return out;
}

// The tabs that get a number in the board's "counts". Apart from "recurring", each name is fed to
// `matches` as the "tab" filter, so a name that `matches` doesn't know would count without any tab
// restriction.
const QStringList kFbwTabs{QStringLiteral("mine"), QStringLiteral("personal"), QStringLiteral("official"),
                           QStringLiteral("team"), QStringLiteral("departments"), QStringLiteral("recurring")};

// Works on its own copy, so the caller's query stays as it was. The first entry with the key is
// overwritten in place; if there is none, the pair is added at the end.
Fields fbwWith(Fields query, const QString& key, const QString& value) {
    for (auto& e : query)
        if (e.first == key) {
            e.second = value;
            return query;
        }
    query.append({key, value});
    return query;
}

// Drops every entry with the key, repeated ones included, from a copy of the query.
Fields fbwWithout(Fields query, const QString& key) {
    query.removeIf([&](const auto& e) { return e.first == key; });
    return query;
}

}  // namespace

// The handlers keep a bare `this`, so this object must stay at its address for as long as the
// server may call them.
void FakeBusinessWork::install(FakeHttpServer& dorvex) {
    // Wraps a member function into a handler. The outer lambda's parameter is captured by value
    // because the handler runs long after `guarded` has returned.
    const auto guarded = [this](Reply (FakeBusinessWork::*answer)(const RecordedRequest&)) {
        return [this, answer](const RecordedRequest& r) {
            // Refused before anything else happens, so a request without a sign-in neither changes
            // data nor uses up a scripted board delay.
            if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in first"));
            // `meId` is shared by all handlers, so one request's user has to be put back
            // afterwards. Without that, the next request for which `userOf` names nobody would run
            // as the previous user.
            const qint64 signedIn = meId;
            // Without `userOf`, or when it gives 0 or less, the request runs as the default
            // `meId`.
            if (const qint64 user = userOf ? userOf(r) : 0; user > 0) meId = user;
            Reply reply = (this->*answer)(r);
            meId = signedIn;
            return reply;
        };
    };
    // The routes take any HTTP method; telling GET from POST is left to the handlers.
    dorvex.on(Route::any(QString::fromLatin1(kWorkPath)), guarded(&FakeBusinessWork::workRequest));
    dorvex.on(Route::any(QString::fromLatin1(kTasksPath)), guarded(&FakeBusinessWork::tasksRequest));
    dorvex.on(Route::any(QString::fromLatin1(kCommentPath)), guarded(&FakeBusinessWork::commentRequest));
    dorvex.on(Route::any(QString::fromLatin1(kEditPath)), guarded(&FakeBusinessWork::editRequest));
    dorvex.on(Route::any(QString::fromLatin1(kCreatePath)), guarded(&FakeBusinessWork::createRequest));
    dorvex.on(Route::any(QStringLiteral("api/calendar.php")), guarded(&FakeBusinessWork::eventsRequest));
}

// The first entry with the id wins. An unknown id gives an empty object, so names and photos read
// from it are simply undefined instead of failing.
QJsonObject FakeBusinessWork::person(qint64 id) const {
    for (const QJsonValue& p : people)
        if (fbwInt(p.toObject(), "id") == id) return p.toObject();
    return {};
}

// Returns a copy: changing it leaves the store alone, which is why the writing handlers loop over
// `tasks` by reference. An empty object means not found.
QJsonObject FakeBusinessWork::task(qint64 id) const {
    for (const QJsonObject& t : tasks)
        if (fbwInt(t, "id") == id) return t;
    return {};
}

// Counts by main assignee alone; a task where the user is only a secondary person adds nothing.
int FakeBusinessWork::openTasksOf(qint64 userId) const {
    int n = 0;
    for (const QJsonObject& t : tasks)
        if (fbwInt(t, "assigned_user_id") == userId && fbwStr(t, "status") != QLatin1String("done") &&
            !t.value(QLatin1String("archived")).toBool())
            ++n;
    return n;
}

// The order of the tests matters: a done task is never overdue, whatever its date. With today at
// 10 May, 9 May is "overdue", 10 May "today", 11 to 17 May "next7" and 18 May "later". The time of
// day plays no part, so a task due this morning is still "today" in the evening.
QString FakeBusinessWork::bucketOf(const QJsonObject& t) const {
    if (fbwStr(t, "status") == QLatin1String("done")) return QStringLiteral("done");
    const QDate due = fbwDay(fbwStr(t, "due_at"));
    if (!due.isValid()) return QStringLiteral("unscheduled");
    if (due < today) return QStringLiteral("overdue");
    if (due == today) return QStringLiteral("today");
    if (due <= today.addDays(7)) return QStringLiteral("next7");
    return QStringLiteral("later");
}

// All filters must agree; the first that objects ends the check. With `withBucket` false the due
// bucket is ignored, which the KPIs need. An unknown tab name restricts nothing.
bool FakeBusinessWork::matches(const QJsonObject& t, const Fields& query, bool withBucket) const {
    // An empty value means the filter isn't set, though for status and archive that still selects
    // a default rather than everything.
    const auto q = [&](const char* key) { return fieldValue(query, QLatin1String(key)); };
    const QString tab = q("tab");
    const qint64 assigned = fbwInt(t, "assigned_user_id");
    const bool personal = fbwStr(t, "scope") == QLatin1String("personal");
    if (tab == QLatin1String("mine") && assigned != meId) return false;
    // A personal task shows to its assignee and to its creator, so one handed to somebody else
    // stays visible to the person who made it.
    if (tab == QLatin1String("personal") && (!personal || (assigned != meId && fbwInt(t, "created_by_user_id") != meId)))
        return false;
    if (tab == QLatin1String("official") && personal) return false;
    // The person filter counts on the team tab alone; on other tabs the same query field has no
    // effect. The department filter below is tied to its tab in the same way.
    if (tab == QLatin1String("team") && !q("assigned_user_id").isEmpty() && q("assigned_user_id").toLongLong() != assigned)
        return false;
    if (tab == QLatin1String("departments") && !q("department").isEmpty() && q("department") != fbwStr(t, "department"))
        return false;
    const QString status = q("status");
    const QString own = fbwStr(t, "status");
    if ((status.isEmpty() || status == QLatin1String("open")) && own == QLatin1String("done")) return false;
    if (!status.isEmpty() && status != QLatin1String("open") && status != QLatin1String("all") && status != own) return false;
    if (!q("priority").isEmpty() && q("priority") != fbwStr(t, "priority")) return false;
    if (withBucket && !q("due_bucket").isEmpty() && q("due_bucket") != bucketOf(t)) return false;
    const QString archive = q("archive");
    const bool archived = t.value(QLatin1String("archived")).toBool();
    // Archived tasks are hidden by default. "only" reverses that, and any other value, such as
    // "all", lets both kinds through.
    if ((archive.isEmpty() || archive == QLatin1String("hide")) && archived) return false;
    if (archive == QLatin1String("only") && !archived) return false;
    const QString text = q("q").toLower();
    if (!text.isEmpty()) {
        // The search covers title, assignee name and department, but not the description. The
        // spaces keep the end of one field from joining the start of the next into a false hit.
        const QString hay = QString(fbwStr(t, "title") + QLatin1Char(' ') + fbwStr(person(assigned), "name") +
                                    QLatin1Char(' ') + fbwStr(t, "department")).toLower();
        if (!hay.contains(text)) return false;
    }
    const QString period = q("period");
    const QDate due = fbwDay(fbwStr(t, "due_at"));
    // An undated task has an invalid due date, which differs from `today`, so it drops out here
    // without a test of its own.
    if (period == QLatin1String("daily") && due != today) return false;
    if (period == QLatin1String("weekly")) {
        // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. On a Wednesday
        // (3) the start is three days back; on a Sunday it is the day itself. The week then runs
        // to start + 6, the Saturday.
        const QDate start = today.addDays(-(today.dayOfWeek() % 7));  // Sunday
        if (!due.isValid() || due < start || due > start.addDays(6)) return false;
    }
    // The year is compared too, otherwise May of another year would pass.
    if (period == QLatin1String("monthly") && (!due.isValid() || due.year() != today.year() || due.month() != today.month()))
        return false;
    return true;
}

// Turns a stored row into the form the board shows: ids become names and photos, keys gain labels
// and colours, and the bucket is worked out afresh from `today`.
QJsonObject FakeBusinessWork::boardTask(const QJsonObject& t) const {
    const qint64 id = fbwInt(t, "id");
    const FbwLook& st = fbwLook(kFbwStatuses, 3, fbwStr(t, "status"));
    const FbwLook& pr = fbwLook(kFbwPriorities, 4, fbwStr(t, "priority"));
    const QJsonObject assignee = person(fbwInt(t, "assigned_user_id"));
    const QJsonObject creator = person(fbwInt(t, "created_by_user_id"));
    const QString due = fbwStr(t, "due_at");
    // Needs the full date and time. A bare date leaves "due_label" empty, although `bucketOf`
    // still sorts such a task correctly from its first ten characters.
    const QDateTime dueAt = QDateTime::fromString(due, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const bool personal = fbwStr(t, "scope") == QLatin1String("personal");
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("title"), t.value(QLatin1String("title"))},
                  {QStringLiteral("description"), t.value(QLatin1String("description"))},
                  {QStringLiteral("status"), QLatin1String(st.key)},
                  {QStringLiteral("status_label"), QLatin1String(st.label)},
                  {QStringLiteral("status_accent"), QLatin1String(st.accent)},
                  {QStringLiteral("status_surface"), QLatin1String(st.surface)},
                  {QStringLiteral("priority"), QLatin1String(pr.key)},
                  {QStringLiteral("priority_label"), QLatin1String(pr.label)},
                  {QStringLiteral("priority_accent"), QLatin1String(pr.accent)},
                  {QStringLiteral("priority_surface"), QLatin1String(pr.surface)},
                  {QStringLiteral("due_at"), due},
                  {QStringLiteral("due_label"), dueAt.isValid() ? dueAt.toString(QStringLiteral("MM/dd HH:mm")) : QString()},
                  {QStringLiteral("start_at"), t.value(QLatin1String("start_at"))},
                  {QStringLiteral("bucket"), bucketOf(t)},
                  {QStringLiteral("created_label"), fbwStr(t, "created_at").left(10)},
                  {QStringLiteral("created_by_name"), creator.value(QLatin1String("name"))},
                  {QStringLiteral("created_by_photo"), creator.value(QLatin1String("photo"))},
                  {QStringLiteral("assigned_user_id"), fbwInt(t, "assigned_user_id")},
                  {QStringLiteral("assigned_name"), assignee.value(QLatin1String("name"))},
                  {QStringLiteral("assigned_photo"), assignee.value(QLatin1String("photo"))},
                  {QStringLiteral("source_label"), t.value(QLatin1String("source_label"))},
                  {QStringLiteral("source_url"), t.value(QLatin1String("source_url"))},
                  {QStringLiteral("web_url"), QString(webBase + QStringLiteral("tasks/") + QString::number(id))},
                  {QStringLiteral("scope"), personal ? QStringLiteral("personal") : QStringLiteral("official")},
                  {QStringLiteral("scope_label"), personal ? QStringLiteral("Personal") : QStringLiteral("Official")},
                  {QStringLiteral("department"), t.value(QLatin1String("department"))}};
    // Sent only when the stored task has the key, so a client can tell "not stated" from an
    // explicit false.
    if (t.contains(QLatin1String("can_complete"))) o.insert(QStringLiteral("can_complete"), t.value(QLatin1String("can_complete")));
    // "participants" appears only for shared tasks. The main assignee comes first, followed by the
    // secondary people in stored order.
    const QList<qint64> co = secondaryOf(t);
    if (!co.isEmpty()) {
        QJsonArray participants{assignee};
        for (qint64 id2 : co) participants.append(person(id2));
        o.insert(QStringLiteral("participants"), participants);
    }
    return o;
}

QJsonObject FakeBusinessWork::board(const Fields& query) const {
    QJsonArray list;
    // Keeps the raw rows beside the finished ones, since the kanban columns below need the stored
    // ids and secondary people.
    QList<QJsonObject> shown;
    for (const QJsonObject& t : tasks)
        if (matches(t, query, true)) {
            shown.append(t);
            list.append(boardTask(t));
        }
    // KPIs over the filters without the due bucket; "done_month" over the tasks done this month
    // that the same filters take, whatever their status filter.
    QJsonObject kpi{{QStringLiteral("total"), qint64(shown.size())}};
    qint64 overdue = 0, dueToday = 0, next7 = 0, doneMonth = 0;
    // Leaving the bucket out keeps these figures steady while a bucket is selected. With two
    // overdue tasks and one due today, choosing "today" makes "total" 1 while "overdue" stays 2.
    for (const QJsonObject& t : tasks) {
        if (!matches(t, fbwWithout(query, QStringLiteral("due_bucket")), false)) continue;
        const QString b = bucketOf(t);
        // Each comparison adds 0 or 1, and a task falls into one bucket, so it raises at most one
        // of the three.
        overdue += b == QLatin1String("overdue");
        dueToday += b == QLatin1String("today");
        next7 += b == QLatin1String("next7");
    }
    // The tasks done this month among those the other filters (tab, person, text, priority…) take.
    const Fields doneQuery = fbwWith(fbwWithout(query, QStringLiteral("due_bucket")), QStringLiteral("status"), QStringLiteral("all"));
    for (const QJsonObject& t : tasks) {
        // The last update stands for the day of completion, as `tasksRequest` stamps it on a
        // status change. That stamp comes from the real clock while the month is that of `today`,
        // so a task finished during a test counts only if the two share a month.
        const QDate done = fbwDay(fbwStr(t, "updated_at"));
        if (fbwStr(t, "status") == QLatin1String("done") && done.isValid() && done.month() == today.month() &&
            done.year() == today.year() && matches(t, doneQuery, false))
            ++doneMonth;
    }
    kpi.insert(QStringLiteral("overdue"), overdue);
    kpi.insert(QStringLiteral("today"), dueToday);
    kpi.insert(QStringLiteral("next7"), next7);
    kpi.insert(QStringLiteral("done_month"), doneMonth);
    // Counts per scope tab under the same filters.
    QJsonObject counts;
    for (const QString& tab : kFbwTabs) {
        // Recurring rules aren't tasks, so this tab shows the number of rules and no filter
        // touches it.
        if (tab == QLatin1String("recurring")) {
            counts.insert(tab, qint64(rules.size()));
            continue;
        }
        // Person and department are choices made inside one tab. Dropping them gives the team and
        // departments tabs their full number, whichever person or department is selected at the
        // moment.
        Fields q = fbwWithout(fbwWithout(fbwWith(query, QStringLiteral("tab"), tab), QStringLiteral("assigned_user_id")),
                              QStringLiteral("department"));
        qint64 n = 0;
        for (const QJsonObject& t : tasks) n += matches(t, q, true);
        counts.insert(tab, n);
    }
    QJsonArray depts;
    // These counts ignore the query: a department shows its tasks that aren't done, whatever
    // filters the board uses.
    for (const QJsonValue& d : departments) {
        QJsonObject o = d.toObject();
        qint64 n = 0;
        for (const QJsonObject& t : tasks)
            n += fbwStr(t, "department") == fbwStr(o, "key") && fbwStr(t, "status") != QLatin1String("done");
        o.insert(QStringLiteral("count"), n);
        depts.append(o);
    }
    QJsonArray kanban;
    // Every person gets a column, even an empty one. The items hold only ids, which the client
    // looks up in "tasks"; that works because both are built from the same filtered set.
    for (const QJsonValue& p : people) {
        const QJsonObject person = p.toObject();
        QJsonArray items;
        qint64 late = 0;
        for (const QJsonObject& t : shown) {
            // A task can sit in several columns, once for its assignee and once for each secondary
            // person. The else branch keeps someone who is both from getting it twice, and only
            // main assignments count as overdue.
            if (fbwInt(t, "assigned_user_id") == fbwInt(person, "id")) {
                items.append(QJsonObject{{QStringLiteral("id"), fbwInt(t, "id")}, {QStringLiteral("secondary"), false}});
                late += bucketOf(t) == QLatin1String("overdue");
            } else if (secondaryOf(t).contains(fbwInt(person, "id"))) {
                items.append(QJsonObject{{QStringLiteral("id"), fbwInt(t, "id")}, {QStringLiteral("secondary"), true}});
            }
        }
        kanban.append(QJsonObject{{QStringLiteral("user_id"), fbwInt(person, "id")},
                                  {QStringLiteral("name"), person.value(QLatin1String("name"))},
                                  {QStringLiteral("photo"), person.value(QLatin1String("photo"))},
                                  {QStringLiteral("color"), QStringLiteral("#0A58CA")},
                                  {QStringLiteral("overdue"), late},
                                  {QStringLiteral("items"), items}});
    }
    // Echoes the month asked for, or the month of `today` in the form "2024-05".
    QString month = fieldValue(query, QStringLiteral("cron_month"));
    if (month.isEmpty()) month = today.toString(QStringLiteral("yyyy-MM"));
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("tasks"), list},
                       {QStringLiteral("kanban"), kanban},
                       {QStringLiteral("people"), people},
                       {QStringLiteral("labels"), labelsFor ? labelsFor(fieldValue(query, QStringLiteral("ui_lang"))) : labels},
                       {QStringLiteral("status_catalog"), fbwCatalog(kFbwStatuses, 3)},
                       {QStringLiteral("priority_catalog"), fbwCatalog(kFbwPriorities, 4)},
                       {QStringLiteral("departments"), depts},
                       {QStringLiteral("kpi"), kpi},
                       {QStringLiteral("counts"), counts},
                       {QStringLiteral("caps"), caps},
                       {QStringLiteral("cron_month"), month},
                       {QStringLiteral("today"), today.toString(Qt::ISODate)},
                       {QStringLiteral("web_url"), QString(webBase + QStringLiteral("tasks"))}};
}

Reply FakeBusinessWork::boardReply(const RecordedRequest& r) {
    // Taken before the failure check, so each board request uses up one entry, failed or not, and
    // scripted delays stay in step with the requests.
    const int delay = boardDelays.isEmpty() ? 0 : boardDelays.takeFirst();
    if (boardStatus) return Reply::error(boardStatus, QStringLiteral("board_failed"), QStringLiteral("Board failed")).after(delay);
    QJsonObject reply = board(r.query);
    // Hashed before the revision is added, since the reply can't contain its own hash. QJsonObject
    // keeps its keys sorted, so equal content gives equal bytes and the same revision.
    const QString revision = QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(reply).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1).toHex());
    // A client that already holds this content gets a short notice without the board. The hash
    // covers the whole reply, so changed labels, counts or `today` also bring a full one.
    if (r.header("X-Quilta-Snapshot-Revision") == revision.toLatin1())
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("_snapshot_unchanged"), true}}).after(delay);
    reply.insert(QStringLiteral("_snapshot_revision"), revision);
    return Reply::json(reply).after(delay);
}

// Chooses by method and action together, so a known action sent with the wrong method ends in the
// same 400 as an unknown one.
Reply FakeBusinessWork::workRequest(const RecordedRequest& r) {
    const QString action = r.action();
    if (r.method == "GET" && action == QLatin1String("tasks")) return boardReply(r);
    if (r.method == "GET" && action == QLatin1String("calendar")) return calendarReply(r);
    if (r.method == "GET" && action == QLatin1String("calendar_year")) return calendarYearReply(r);
    if (r.method == "GET" && action == QLatin1String("recurring")) {
        if (recurringStatus) return Reply::error(recurringStatus, QStringLiteral("rules_failed"), QStringLiteral("Rules failed"));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("rules"), rules},
                                       {QStringLiteral("web_url"), QString(webBase + QStringLiteral("tasks/recurring"))},
                                       {QStringLiteral("labels"), labels}});
    }
    if (r.method == "POST" && action == QLatin1String("reassign")) {
        if (reassignStatus) return Reply::error(reassignStatus, QStringLiteral("forbidden"), QStringLiteral("You cannot reassign this task"));
        const QJsonObject body = r.json.toObject();
        const qint64 id = body.value(QLatin1String("task_id")).toVariant().toLongLong();
        const qint64 user = body.value(QLatin1String("assigned_user_id")).toVariant().toLongLong();
        // By reference, so the change lands in the store and the next board shows it.
        for (QJsonObject& t : tasks)
            if (fbwInt(t, "id") == id) {
                t.insert(QStringLiteral("assigned_user_id"), user);
                // The new assignee leaves the secondary list so as not to hold both roles. With
                // main 1 and secondary 2 and 3, reassigning to 2 gives main 2 and secondary 3; the
                // former assignee isn't kept on.
                QJsonArray co;
                for (qint64 other : secondaryOf(t))
                    if (other != user) co.append(other);
                t.insert(QStringLiteral("secondary_user_ids"), co);
                return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("message"), reassignMessage}});
            }
        return Reply::error(404, QStringLiteral("task_not_found"), QStringLiteral("Task not found"));
    }
    return Reply::error(400, QStringLiteral("unknown_action"));
}

// The task list has a shape of its own: the id goes out as text (7 becomes "7"), the due stamp is
// called "due_date", and status and priority stay raw keys without labels.
QJsonObject FakeBusinessWork::listTask(const QJsonObject& t) const {
    return QJsonObject{{QStringLiteral("id"), QString::number(fbwInt(t, "id"))},
                       {QStringLiteral("title"), t.value(QLatin1String("title"))},
                       {QStringLiteral("description"), t.value(QLatin1String("description"))},
                       {QStringLiteral("status"), t.value(QLatin1String("status"))},
                       {QStringLiteral("due_date"), t.value(QLatin1String("due_at"))},
                       {QStringLiteral("site_url"), QString(webBase + QStringLiteral("tasks/") + QString::number(fbwInt(t, "id")))},
                       {QStringLiteral("priority"), t.value(QLatin1String("priority"))},
                       {QStringLiteral("kind"), t.value(QLatin1String("kind"))},
                       {QStringLiteral("assigned_user_id"), fbwInt(t, "assigned_user_id")},
                       {QStringLiteral("assigned_user_name"), person(fbwInt(t, "assigned_user_id")).value(QLatin1String("name"))},
                       {QStringLiteral("created_by_user_id"), fbwInt(t, "created_by_user_id")},
                       {QStringLiteral("start_at"), t.value(QLatin1String("start_at"))},
                       {QStringLiteral("updated_at"), t.value(QLatin1String("updated_at"))}};
}

Reply FakeBusinessWork::tasksRequest(const RecordedRequest& r) {
    if (r.method == "POST") {
        if (r.value(QStringLiteral("action")) != QLatin1String("update_status"))
            return Reply::error(400, QStringLiteral("unknown_action"));
        if (updateStatus) return Reply::error(updateStatus, QStringLiteral("update_failed"), QStringLiteral("Could not update the task"));
        const QString idText = r.value(QStringLiteral("task_id"));
        // Extra rows are compared as text, so their ids needn't be numbers. An update to one is
        // accepted without changing it, and the status isn't checked.
        for (const QJsonValue& extra : extraListTasks)
            if (extra.toObject().value(QLatin1String("id")).toVariant().toString() == idText)
                return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        const qint64 id = idText.toLongLong();
        // Lower-cased first, so "DONE" is accepted and stored as "done", the spelling that the
        // filters and buckets compare with.
        QString status = r.value(QStringLiteral("status")).toLower();
        if (status != QLatin1String("todo") && status != QLatin1String("doing") && status != QLatin1String("done"))
            return Reply::error(422, QStringLiteral("bad_status"), QStringLiteral("Unknown status"));
        for (QJsonObject& t : tasks)
            if (fbwInt(t, "id") == id) {
                // Status and stamp change together, because the board's "done_month" relies on
                // both. The reply is built afterwards and so carries the new values.
                t.insert(QStringLiteral("status"), status);
                t.insert(QStringLiteral("updated_at"), japanStamp());
                return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("task"), listTask(t)}});
            }
        return Reply::error(404, QStringLiteral("task_not_found"), QStringLiteral("Task not found"));
    }
    const QString id = r.queryValue(QStringLiteral("id"));
    if (!id.isEmpty()) {
        // Extra rows go first, so one that shares an id with a stored task hides it here.
        for (const QJsonValue& extra : extraListTasks)
            if (extra.toObject().value(QLatin1String("id")).toVariant().toString() == id)
                return Reply::json(QJsonObject{{QStringLiteral("task"), extra}});
        // The flag is needed because a text such as "x1" converts to 0, which would match a stored
        // task that has no id.
        bool numeric = false;
        const QJsonObject t = task(id.toLongLong(&numeric));
        if (!numeric || t.isEmpty()) return Reply::error(404, QStringLiteral("task_not_found"));
        return Reply::json(QJsonObject{{QStringLiteral("task"), listTask(t)}});
    }
    QJsonArray list;
    // Archived tasks are left out of the list, yet asking for one by its id still returns it. Done
    // tasks stay in.
    for (const QJsonObject& t : tasks)
        if (!t.value(QLatin1String("archived")).toBool()) list.append(listTask(t));
    for (const QJsonValue& extra : extraListTasks) list.append(extra);
    return Reply::json(QJsonObject{{QStringLiteral("tasks"), list}});
}

// Shifts UTC by nine hours and rebuilds the value from date and time, which drops the UTC mark:
// 20:30 UTC becomes 05:30 the next day. The result is a plain wall-clock reading; converting it to
// UTC again would apply the machine's own offset.
QDateTime FakeBusinessWork::japanNow() {
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(9 * 3600);
    return QDateTime(utc.date(), utc.time());
}

// The same layout as the stored due stamps, so `fbwDay` can read its day from the first ten
// characters.
QString FakeBusinessWork::japanStamp() { return japanNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

Reply FakeBusinessWork::commentRequest(const RecordedRequest& r) {
    if (r.method == "POST") {
        if (commentPostStatus)
            return Reply::error(commentPostStatus, QStringLiteral("comment_failed"), QStringLiteral("Could not post the comment"));
        const QJsonObject body = r.json.toObject();
        const qint64 id = body.value(QLatin1String("task_id")).toVariant().toLongLong();
        const QString text = body.value(QLatin1String("body")).toString();
        // Task and text are both checked before an id is drawn, so refused comments leave no gap
        // in the numbering.
        if (task(id).isEmpty()) return Reply::error(404, QStringLiteral("task_not_found"), QStringLiteral("Task not found"));
        // Trimmed only for the test; the comment is stored with its spaces as sent.
        if (text.trimmed().isEmpty()) return Reply::error(422, QStringLiteral("empty_body"), QStringLiteral("Empty comment"));
        const qint64 commentId = nextCommentId_++;
        // The index operator creates the task's list on its first comment.
        comments[id].append(QJsonObject{{QStringLiteral("id"), commentId},
                                        {QStringLiteral("body"), text},
                                        {QStringLiteral("author_id"), meId},
                                        {QStringLiteral("author"), person(meId).value(QLatin1String("name"))},
                                        {QStringLiteral("created_at"),
                                         japanStamp()}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), commentId}});
    }
    if (commentListStatus)
        return Reply::error(commentListStatus, QStringLiteral("comments_failed"), QStringLiteral("Comments unavailable"));
    const qint64 id = r.queryValue(QStringLiteral("task_id")).toLongLong();
    QJsonArray out;
    // Reads with value(), which adds no entry. A task without comments, or an unknown one, gives
    // an empty list rather than a 404.
    for (const QJsonValue& v : comments.value(id)) {
        QJsonObject c = v.toObject();
        // Worked out on each read and never stored, since the same comment is "mine" for its
        // author and not for the next user who asks.
        c.insert(QStringLiteral("mine"), fbwInt(c, "author_id") == meId);
        out.append(c);
    }
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("comments"), out},
                                   {QStringLiteral("can_write"), canWriteComments}});
}

Reply FakeBusinessWork::editRequest(const RecordedRequest& r) {
    // Saving branches off before `editStatus` is looked at, so that field fails only the loading
    // of the form.
    if (r.method == "POST") return editSave(r);
    if (editStatus) return Reply::error(editStatus, QStringLiteral("edit_failed"));
    const qint64 id = r.queryValue(QStringLiteral("task_id")).toLongLong();
    const QJsonObject t = task(id);
    if (t.isEmpty()) return Reply::error(404, QStringLiteral("task_not_found"), QStringLiteral("Task not found"));
    // Offers all people as assignees, cut down to the three fields listed here.
    QJsonArray assignees;
    for (const QJsonValue& p : people)
        assignees.append(QJsonObject{{QStringLiteral("id"), p.toObject().value(QLatin1String("id"))},
                                     {QStringLiteral("name"), p.toObject().value(QLatin1String("name"))},
                                     {QStringLiteral("department"), p.toObject().value(QLatin1String("department"))}});
    return Reply::json(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("task"), QJsonObject{{QStringLiteral("id"), id},
                                             {QStringLiteral("title"), t.value(QLatin1String("title"))},
                                             {QStringLiteral("description"), t.value(QLatin1String("description"))},
                                             {QStringLiteral("priority"), t.value(QLatin1String("priority"))},
                                             {QStringLiteral("due_at"), t.value(QLatin1String("due_at"))},
                                             {QStringLiteral("assigned_user_id"), t.value(QLatin1String("assigned_user_id"))},
                                             {QStringLiteral("assigned_user_name"),
                                              person(fbwInt(t, "assigned_user_id")).value(QLatin1String("name"))}}},
        {QStringLiteral("can_edit"), canEditForm},
        {QStringLiteral("priorities"), QJsonArray{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                                                  QStringLiteral("urgent")}},
        {QStringLiteral("assignees"), assignees}});
}

}  // namespace quilta::test

namespace quilta::test {

// Saves what requests can change. People, departments, labels and the scripted failures aren't
// included, so the restoring side must set those up itself.
QJsonObject FakeBusinessWork::stateJson() const {
    QJsonArray list;
    for (const QJsonObject& t : tasks) list.append(t);
    QJsonObject notes;
    // JSON keys must be text, so task id 7 becomes "7"; `restoreState` turns it back into a
    // number.
    for (auto it = comments.constBegin(); it != comments.constEnd(); ++it) notes.insert(QString::number(it.key()), it.value());
    QJsonArray items;
    for (const QJsonObject& i : calendarItems) items.append(i);
    return QJsonObject{{QStringLiteral("tasks"), list},           {QStringLiteral("rules"), rules},
                       {QStringLiteral("comments"), notes},       {QStringLiteral("calendar"), items},
                       {QStringLiteral("next_comment"), nextCommentId_}};
}

// The tasks are checked in full on a separate list before anything is replaced, so a false return
// leaves the current state untouched. An empty task array is valid and clears the tasks.
bool FakeBusinessWork::restoreState(const QJsonObject& state) {
    if (!state.value(QStringLiteral("tasks")).isArray()) return false;
    QList<QJsonObject> list;
    for (const QJsonValue& v : state.value(QStringLiteral("tasks")).toArray()) {
        // toInteger() doesn't convert text, so unlike in `fbwInt` an id of "7" counts as 0 and the
        // whole state is refused.
        if (v.toObject().value(QStringLiteral("id")).toInteger() <= 0) return false;
        list.append(v.toObject());
    }
    tasks = list;
    // Missing rules or comments end up empty, whereas a state without "calendar" keeps the present
    // calendar items.
    rules = state.value(QStringLiteral("rules")).toArray();
    comments.clear();
    const QJsonObject notes = state.value(QStringLiteral("comments")).toObject();
    for (auto it = notes.constBegin(); it != notes.constEnd(); ++it) comments.insert(it.key().toLongLong(), it.value().toArray());
    if (state.contains(QStringLiteral("calendar"))) {
        calendarItems.clear();
        for (const QJsonValue& v : state.value(QStringLiteral("calendar")).toArray()) calendarItems.append(v.toObject());
    }
    // The counter never moves back, so new comments don't reuse an id already given out: with 12
    // here and 8 saved it stays 12. A state without the entry reads as 0 and changes nothing.
    nextCommentId_ = std::max(nextCommentId_, state.value(QStringLiteral("next_comment")).toInt());
    return true;
}

}  // namespace quilta::test
