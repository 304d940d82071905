/*
 * Turns the task board's JSON into typed values. The record classes keep the object they were
 * given and look a field up again on each getter call, while WorkPerson and the catalog entries
 * copy their fields out. Lists of objects go through workMapsOf and colour texts through hexColor
 * or rgbaColor, so malformed input ends in a fallback value or an empty list. The TasksBoard
 * constructor builds tasks, columns, people and labels up front; its other accessors read the
 * stored object on demand.
 */
#include "api/work/work_records.h"

#include "core/base/json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace quilta {

namespace {

// Returns true for empty text, so a caller has to check the length as well. Signs and prefixes
// fail here: "0x12AB" has six characters but is refused because of the "x".
bool workIsHexDigits(const QString& text) {
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('f');
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('F');
        if (!digit && !lower && !upper) return false;
    }
    return true;
}

// A colour channel written as decimal digits, clamped to 0..255 (digits too long for a number
// are far above 255).
int workChannel(const QString& digits) {
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok);
    if (!ok) return 255;
    return v > 255 ? 255 : int(v);
}

QString workStr(const QJsonObject& raw, const char* key) { return asStr(raw.value(QLatin1String(key))); }

}  // namespace

QRgb hexColor(const QString& text, QRgb fallback) {
    QString t = text.trimmed();
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    // Removes just the first "#", wherever it stands; a second one remains and fails the digit
    // check below.
    if (hash >= 0) t.remove(hash, 1);
    // Doubles each digit of the short form: "1af" becomes "11aaff". The first operand is made a
    // QString so that "+" joins text.
    if (t.size() == 3) t = QString(t[0]) + t[0] + t[1] + t[1] + t[2] + t[2];
    if (t.size() != 6 || !workIsHexDigits(t)) return fallback;
    // The conversion cannot fail or exceed 24 bits after the check above, so OR-ing in the top
    // byte only sets full alpha: "11aaff" gives 0xFF11AAFF.
    return 0xFF000000u | t.toUInt(nullptr, 16);
}

QRgb rgbaColor(const QString& text, QRgb fallback) {
    // Static, so the pattern is built once. The alpha group is optional for both spellings:
    // "rgb(1,2,3,0.5)" carries alpha and "rgba(1,2,3)" is opaque. Negative or percentage channels
    // don't match.
    static const QRegularExpression pattern(
        QStringLiteral(R"(rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+))?\s*\))"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        // The "#" is required here: "112233" returns the fallback, although hexColor itself would
        // accept it.
        if (text.trimmed().startsWith(QLatin1Char('#'))) return hexColor(text, fallback);
        return fallback;
    }
    double alpha = 1.0;
    if (m.hasCaptured(4)) {
        bool ok = false;
        const double a = m.captured(4).toDouble(&ok);
        if (ok && std::isfinite(a)) alpha = a;
    }
    // 0.5 gives 127.5, which rounds to 128; an alpha of 2 gives 510 and is cut to 255 below.
    const long a = std::lround(alpha * 255.0);
    const int alphaByte = a < 0 ? 0 : (a > 255 ? 255 : int(a));
    return qRgba(workChannel(m.captured(1)), workChannel(m.captured(2)), workChannel(m.captured(3)), alphaByte);
}

QList<QJsonObject> workMapsOf(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    const QJsonArray list = value.toArray();
    out.reserve(list.size());
    // Elements that are not maps are kept as empty ones, so the result has the length and order of
    // the array and callers still build a record for each.
    for (const QJsonValue& v : list) out.append(asMap(v));
    return out;
}

WorkPerson WorkPerson::fromJson(const QJsonValue& value) {
    const QJsonObject m = asMap(value);
    WorkPerson p;
    p.id = asInt(m.value(QLatin1String("id")));
    p.name = workStr(m, "name");
    p.photo = workStr(m, "photo");
    p.department = workStr(m, "department");
    return p;
}

// ---- WorkTask ----

qint64 WorkTask::id() const { return asInt(raw_.value(QLatin1String("id"))); }
QString WorkTask::title() const { return workStr(raw_, "title"); }
QString WorkTask::description() const { return workStr(raw_, "description"); }
QString WorkTask::status() const { return asStr(raw_.value(QLatin1String("status")), QStringLiteral("todo")); }
QString WorkTask::statusLabel() const { return workStr(raw_, "status_label"); }
QRgb WorkTask::statusAccent() const { return hexColor(workStr(raw_, "status_accent"), 0xFF64748B); }
// The fallback has the same RGB as the accent's, but alpha 0x14 (20 of 255), a faint tint.
// Surfaces go through rgbaColor because hexColor can only return opaque colours from text.
QRgb WorkTask::statusSurface() const { return rgbaColor(workStr(raw_, "status_surface"), 0x1464748B); }
QString WorkTask::priorityLabel() const { return workStr(raw_, "priority_label"); }
QRgb WorkTask::priorityAccent() const { return hexColor(workStr(raw_, "priority_accent"), 0xFF64748B); }
QRgb WorkTask::prioritySurface() const { return rgbaColor(workStr(raw_, "priority_surface"), 0x1464748B); }
QString WorkTask::dueAt() const { return workStr(raw_, "due_at"); }
QString WorkTask::dueLabel() const { return workStr(raw_, "due_label"); }
QString WorkTask::startAt() const { return workStr(raw_, "start_at"); }
QString WorkTask::bucket() const { return workStr(raw_, "bucket"); }
QString WorkTask::createdLabel() const { return workStr(raw_, "created_label"); }
QString WorkTask::creatorName() const { return workStr(raw_, "created_by_name"); }
QString WorkTask::creatorPhoto() const { return workStr(raw_, "created_by_photo"); }
qint64 WorkTask::assignedId() const { return asInt(raw_.value(QLatin1String("assigned_user_id"))); }
QString WorkTask::assignedName() const { return workStr(raw_, "assigned_name"); }
QString WorkTask::assignedPhoto() const { return workStr(raw_, "assigned_photo"); }
QString WorkTask::sourceLabel() const { return workStr(raw_, "source_label"); }
QString WorkTask::sourceUrl() const { return workStr(raw_, "source_url"); }
QString WorkTask::webUrl() const { return workStr(raw_, "web_url"); }
bool WorkTask::canComplete() const { return asBool(raw_.value(QLatin1String("can_complete")), true); }
QString WorkTask::scopeLabel() const { return workStr(raw_, "scope_label"); }
bool WorkTask::personal() const { return workStr(raw_, "scope") == QLatin1String("personal"); }

// Builds a new list on every call; keep the result when going through it repeatedly.
QList<WorkPerson> WorkTask::participants() const {
    QList<WorkPerson> out;
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("participants")))) out.append(WorkPerson::fromJson(m));
    return out;
}

// ---- KanbanColumn ----

qint64 KanbanColumn::userId() const { return asInt(raw_.value(QLatin1String("user_id"))); }
QString KanbanColumn::name() const { return workStr(raw_, "name"); }
QString KanbanColumn::photo() const { return workStr(raw_, "photo"); }
QRgb KanbanColumn::color() const { return hexColor(workStr(raw_, "color"), 0xFF64748B); }
qint64 KanbanColumn::overdue() const { return asInt(raw_.value(QLatin1String("overdue"))); }

// Pairs follow the server's order. The ids are not checked against the board's tasks, so looking
// one up with TasksBoard::byId can come back empty.
QList<QPair<qint64, bool>> KanbanColumn::items() const {
    QList<QPair<qint64, bool>> out;
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("items"))))
        out.append({asInt(m.value(QLatin1String("id"))), asBool(m.value(QLatin1String("secondary")))});
    return out;
}

// ---- RecurringRule ----

bool RecurringRule::active() const { return asBool(raw_.value(QLatin1String("active"))); }
QString RecurringRule::title() const { return workStr(raw_, "title"); }

QString RecurringRule::subtitle() const {
    // These two parts are joined even when empty, so a rule without a frequency label still starts
    // with the separator.
    QStringList parts{workStr(raw_, "frequency_label"), workStr(raw_, "run_time")};
    const QString assignee = workStr(raw_, "assigned_name");
    if (!assignee.isEmpty()) parts << assignee;
    const QString next = workStr(raw_, "next_run_at");
    // A "YYYY-MM-DD HH:MM:SS" text has 19 characters, so 16 keep it up to the minutes; a shorter
    // text stays whole.
    if (!next.isEmpty()) parts << (QStringLiteral("→ ") + next.left(16));
    return parts.join(QStringLiteral(" · "));
}

// ---- TasksBoard ----

TasksBoard::TasksBoard(QJsonObject raw) : raw_(std::move(raw)) {
    // Reads the member raw_, since the parameter has already been moved from. No method changes
    // raw_ afterwards, so the decoded lists stay in step with it and operator== can compare raw_
    // alone.
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("tasks")))) tasks_.append(WorkTask(m));
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("kanban")))) kanban_.append(KanbanColumn(m));
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("people")))) people_.append(WorkPerson::fromJson(m));
    const QJsonObject labels = asMap(raw_.value(QLatin1String("labels")));
    for (auto it = labels.begin(); it != labels.end(); ++it) labels_.insert(it.key(), asStr(it.value()));
}

// A label sent as empty text counts as missing, so the fallback is shown in both cases.
QString TasksBoard::l(const QString& key, const QString& fallback) const {
    const QString v = labels_.value(key);
    return v.isEmpty() ? fallback : v;
}

static QList<CatalogEntry> workCatalogOf(const QJsonValue& value) {
    QList<CatalogEntry> out;
    for (const QJsonObject& m : workMapsOf(value)) out.append({workStr(m, "key"), workStr(m, "label")});
    return out;
}

QList<CatalogEntry> TasksBoard::statuses() const { return workCatalogOf(raw_.value(QLatin1String("status_catalog"))); }
QList<CatalogEntry> TasksBoard::priorities() const { return workCatalogOf(raw_.value(QLatin1String("priority_catalog"))); }

QList<DepartmentEntry> TasksBoard::departments() const {
    QList<DepartmentEntry> out;
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("departments"))))
        out.append({workStr(m, "key"), workStr(m, "label"), asInt(m.value(QLatin1String("count")))});
    return out;
}

qint64 TasksBoard::kpi(const QString& key) const { return asInt(asMap(raw_.value(QLatin1String("kpi"))).value(key)); }
qint64 TasksBoard::count(const QString& key) const {
    return asInt(asMap(raw_.value(QLatin1String("counts"))).value(key));
}

// Scans the tasks in board order, so the first one wins if an id occurs twice. The result is a
// copy and remains valid after the board is gone.
std::optional<WorkTask> TasksBoard::byId(qint64 id) const {
    for (const WorkTask& t : tasks_)
        if (t.id() == id) return t;
    return std::nullopt;
}

QJsonObject TasksBoard::caps() const { return asMap(raw_.value(QLatin1String("caps"))); }
// Unlike WorkTask::canComplete, these capability checks pass no default of true to asBool.
bool TasksBoard::canKanban() const { return asBool(caps().value(QLatin1String("kanban"))); }
bool TasksBoard::canEdit() const { return asBool(caps().value(QLatin1String("edit"))); }
bool TasksBoard::canCreate() const { return asBool(caps().value(QLatin1String("create"))); }
QString TasksBoard::cronMonth() const { return workStr(raw_, "cron_month"); }
QString TasksBoard::today() const { return workStr(raw_, "today"); }
QString TasksBoard::webUrl() const { return workStr(raw_, "web_url"); }

}  // namespace quilta
