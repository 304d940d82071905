// The business work fake's forms: the task creation form and its multipart POST, and the save of
// the edit form (JSON POST of the changed fields). Both write the one task store.
#include "support/fake_business_work.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>

namespace quilta::test {

namespace {

// Going through QVariant reads both a JSON number and a numeric string, so 12 and "12" give 12; a
// missing key or unreadable text gives 0.
qint64 fbfInt(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toLongLong(); }

// "yyyy-MM-ddTHH:mm" or "yyyy-MM-dd HH:mm[:ss]" as the store's "yyyy-MM-dd HH:mm:ss"; "" stays "";
// none when unreadable.
std::optional<QString> fbfStamp(const QString& text) {
    // Blank text counts as empty after the trim. It returns a filled optional holding an empty
    // string, so callers can tell "no date given" from the nullopt of an unreadable date.
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    QString s = t;
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Each format has to match the whole text. "2024-03-05T14:30" becomes "2024-03-05 14:30",
    // fails the first format, matches the second and comes out as "2024-03-05 14:30:00"; a bare
    // date comes out at 00:00:00. A day that does not exist, such as "2024-02-30", matches none.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return std::nullopt;
}

}  // namespace

// A task without the key yields an empty list, because toArray() of a missing value is empty; most
// seeded tasks have no such key.
QList<qint64> FakeBusinessWork::secondaryOf(const QJsonObject& task) const {
    QList<qint64> out;
    for (const QJsonValue& v : task.value(QLatin1String("secondary_user_ids")).toArray()) out.append(v.toVariant().toLongLong());
    return out;
}

// The reply to a non-POST createRequest. Departments and people are read at call time, so a test
// that changes them sees the change in the next form; statuses, priorities and recurrences are
// fixed here.
QJsonObject FakeBusinessWork::createForm() const {
    QJsonArray statuses{QJsonObject{{"value", "todo"}, {"label", "To do"}, {"color", "#2563EB"}},
                        QJsonObject{{"value", "doing"}, {"label", "In progress"}, {"color", "#D97706"}},
                        QJsonObject{{"value", "done"}, {"label", "Done"}, {"color", "#059669"}}};
    QJsonArray priorities{QJsonObject{{"value", "low"}, {"label", "Low"}, {"color", "#047857"}},
                          QJsonObject{{"value", "normal"}, {"label", "Normal"}, {"color", "#475569"}},
                          QJsonObject{{"value", "high"}, {"label", "High"}, {"color", "#DC2626"}},
                          QJsonObject{{"value", "urgent"}, {"label", "Urgent"}, {"color", "#B91C1C"}}};
    QJsonArray depts;
    // The form lists labels and no keys, so the POST sends a label back and createRequest has to
    // look up its key.
    for (const QJsonValue& d : departments) depts.append(d.toObject().value(QLatin1String("label")));
    QJsonArray assignees;
    for (const QJsonValue& p : people) {
        const QJsonObject o = p.toObject();
        assignees.append(QJsonObject{{"id", o.value(QLatin1String("id"))},
                                     {"name", o.value(QLatin1String("name"))},
                                     {"sub", o.value(QLatin1String("department"))},
                                     {"photo", o.value(QLatin1String("photo"))}});
    }
    // A pool entry without a person behind it (id 0): listed, never chosen.
    assignees.append(QJsonObject{{"id", 0}, {"name", "Team pool"}, {"sub", "Unassigned"}, {"photo", ""}});
    // The default start is 09:00 on the fake's own `today`, not on the system clock's day. It has
    // the "T" between date and time, which fbfStamp turns into the store's space when the form is
    // posted.
    return QJsonObject{
        {"ok", true},
        {"title", "New task"},
        {"scopes", QJsonArray{QJsonObject{{"value", "official"}, {"label", "Official"}, {"color", "#0A58CA"},
                                          {"help", "A company task with a responsible person and a department."}},
                              QJsonObject{{"value", "personal"}, {"label", "Personal"}, {"color", "#7C3AED"},
                                          {"help", "Only you see it."}}}},
        {"statuses", statuses},
        {"priorities", priorities},
        {"departments", depts},
        {"recurrences", QJsonArray{QJsonObject{{"value", "none"}, {"label", "Does not repeat"}},
                                   QJsonObject{{"value", "daily"}, {"label", "Daily"}},
                                   QJsonObject{{"value", "weekly"}, {"label", "Weekly"}},
                                   QJsonObject{{"value", "monthly"}, {"label", "Monthly"}}}},
        {"labels", QJsonObject{{"estimated_placeholder", "e.g. 90"}, {"optional", "Optional"},
                               {"secondary_help", "They see the task on their board too."}}},
        {"defaults", QJsonObject{{"status", "todo"}, {"priority", "normal"},
                                 {"start_at", QDateTime(today, QTime(9, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm"))}}},
        {"assignees", assignees}};
}

// Serves the form and takes its POST. The method is tested before createStatus, so a scripted
// refusal hits the save while the form still loads. All refusals return ahead of the append, which
// leaves the store as it was.
Reply FakeBusinessWork::createRequest(const RecordedRequest& r) {
    if (r.method != "POST") return Reply::json(createForm());
    if (createStatus) return Reply::error(createStatus, QStringLiteral("create_refused"), createRefusal);
    const QString title = r.formValue(QStringLiteral("title")).trimmed();
    if (title.isEmpty()) return Reply::error(422, QStringLiteral("title_required"), QStringLiteral("The title is required."));
    const std::optional<QString> start = fbfStamp(r.formValue(QStringLiteral("start_at")));
    const std::optional<QString> due = fbfStamp(r.formValue(QStringLiteral("due_at")));
    // This refuses unreadable dates, not absent ones: an empty field passes as "" and is stored
    // like that, meaning no date.
    if (!start || !due) return Reply::error(422, QStringLiteral("invalid_date"), QStringLiteral("Invalid date."));
    // Any value other than "personal", an empty one included, makes the task official. A personal
    // task stays with meId, and the assignee and co-owner fields of the form are ignored for it.
    const bool personal = r.formValue(QStringLiteral("task_scope")) == QLatin1String("personal");
    qint64 assigned = meId;
    // An official task without a chosen person also falls to meId.
    if (!personal && !r.formValue(QStringLiteral("assigned_user_id")).isEmpty())
        assigned = r.formValue(QStringLiteral("assigned_user_id")).toLongLong();
    QJsonArray co;
    // The responsible person is left out of the co-owners, so the assignee has to be settled
    // before this loop. With assigned 4, "2,4,,5" gives [2, 5]: the empty part is skipped and 4 is
    // dropped.
    if (!personal)
        for (const QString& id : r.formValue(QStringLiteral("secondary_user_ids")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (id.toLongLong() != assigned) co.append(id.toLongLong());
    // Turns the posted label into the department's key, "Sales" into "sales". An empty or unknown
    // label keeps "operations".
    QString department = QStringLiteral("operations");
    const QString deptLabel = r.formValue(QStringLiteral("department"));
    for (const QJsonValue& d : departments)
        if (d.toObject().value(QLatin1String("label")).toString() == deptLabel && !deptLabel.isEmpty())
            department = d.toObject().value(QLatin1String("key")).toString();
    // One above the highest id in the store, and at least 101. An empty store gives 101; after
    // seedDemo, whose tasks run from 101 to 125, the first created task gets 126.
    qint64 id = 100;
    for (const QJsonObject& t : tasks) id = qMax(id, fbfInt(t, "id"));
    ++id;
    QJsonArray attachments;
    // Only the names of the uploaded files go into the task, not their content.
    for (const RecordedFile& f : r.files) attachments.append(f.fileName);
    // Taken once, so created_at and updated_at of a new task are equal.
    const QString now = japanStamp();
    // The fallbacks for an empty status and priority match the "defaults" that createForm hands
    // out; keep the two in step.
    QString status = r.formValue(QStringLiteral("status"));
    if (status.isEmpty()) status = QStringLiteral("todo");
    QString priority = r.formValue(QStringLiteral("priority"));
    if (priority.isEmpty()) priority = QStringLiteral("normal");
    tasks.append(QJsonObject{{"id", id},
                             {"title", title},
                             {"description", r.formValue(QStringLiteral("description"))},
                             {"status", status},
                             {"priority", priority},
                             {"kind", "general"},
                             {"scope", personal ? "personal" : "official"},
                             {"department", department},
                             {"assigned_user_id", assigned},
                             {"created_by_user_id", meId},
                             {"secondary_user_ids", co},
                             {"due_at", *due},
                             {"start_at", *start},
                             {"created_at", now},
                             {"updated_at", now},
                             {"archived", false},
                             {"attachments", attachments}});
    return Reply::json(QJsonObject{{"ok", true}, {"message", createMessage}, {"task_id", id}});
}

// Changes just the fields whose keys are in the body; a field left out keeps its stored value.
// Once the task is found, each path through the loop body returns.
Reply FakeBusinessWork::editSave(const RecordedRequest& r) {
    // The scripted code doubles as the message, and the store is not touched.
    if (editSaveStatus) return Reply::error(editSaveStatus, editSaveCode, editSaveCode);
    const QJsonObject body = r.json.toObject();
    const qint64 id = body.value(QLatin1String("task_id")).toVariant().toLongLong();
    // Iterates by reference, as the inserts below have to land in the store itself and not in a
    // copy.
    for (QJsonObject& t : tasks) {
        if (fbfInt(t, "id") != id) continue;
        // Collects field names in the order of the checks below, whatever the order in the body.
        QJsonArray changed;
        if (body.contains(QLatin1String("title"))) {
            const QString title = body.value(QLatin1String("title")).toString().trimmed();
            if (title.isEmpty()) return Reply::error(422, QStringLiteral("title_required"));
            t.insert(QStringLiteral("title"), title);
            changed.append(QStringLiteral("title"));
        }
        // Unlike the title, the description may be emptied, and it is stored untrimmed.
        if (body.contains(QLatin1String("description"))) {
            t.insert(QStringLiteral("description"), body.value(QLatin1String("description")).toString());
            changed.append(QStringLiteral("description"));
        }
        if (body.contains(QLatin1String("priority"))) {
            const QString p = body.value(QLatin1String("priority")).toString();
            // The same four values that createForm offers; a priority added there has to be added
            // here too.
            if (!QStringList{"low", "normal", "high", "urgent"}.contains(p)) return Reply::error(422, QStringLiteral("invalid_priority"));
            t.insert(QStringLiteral("priority"), p);
            changed.append(QStringLiteral("priority"));
        }
        // An empty string removes the due date, since fbfStamp passes it through as "". A JSON
        // null does the same, because toString() reads it as empty.
        if (body.contains(QLatin1String("due_at"))) {
            const std::optional<QString> due = fbfStamp(body.value(QLatin1String("due_at")).toString());
            if (!due) return Reply::error(422, QStringLiteral("invalid_due_at"));
            t.insert(QStringLiteral("due_at"), *due);
            changed.append(QStringLiteral("due_at"));
        }
        if (body.contains(QLatin1String("assigned_user_id"))) {
            const qint64 user = body.value(QLatin1String("assigned_user_id")).toVariant().toLongLong();
            // An id for which person() gives an empty object is refused, so the name in the reply
            // below has a record to come from.
            if (person(user).isEmpty()) return Reply::error(422, QStringLiteral("invalid_assignee"));
            t.insert(QStringLiteral("assigned_user_id"), user);
            changed.append(QStringLiteral("assigned_user_id"));
        }
        // Reached with an empty list when the body has none of the five keys. Sending a field with
        // its present value still counts as a change.
        if (changed.isEmpty()) return Reply::error(422, QStringLiteral("nothing_to_update"));
        const QString now = japanStamp();
        t.insert(QStringLiteral("updated_at"), now);
        // Read back from the stored task after the writes, so the caller sees trimmed and
        // reformatted values. The keys differ from the store's: "priorityKey" holds "priority" and
        // "dueAt" holds "due_at".
        return Reply::json(QJsonObject{
            {"ok", true},
            {"changed", changed},
            {"task", QJsonObject{{"title", t.value(QLatin1String("title"))},
                                 {"description", t.value(QLatin1String("description"))},
                                 {"priorityKey", t.value(QLatin1String("priority"))},
                                 {"dueAt", t.value(QLatin1String("due_at"))},
                                 {"assignedUserId", fbfInt(t, "assigned_user_id")},
                                 {"assignedUserName", person(fbfInt(t, "assigned_user_id")).value(QLatin1String("name"))},
                                 {"updatedAt", now}}}});
    }
    // No task has the id.
    return Reply::error(404, QStringLiteral("task_not_found"), QStringLiteral("Task not found"));
}

}  // namespace quilta::test
