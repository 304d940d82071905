/*
 * Holds the entered values of a new task and turns them into one multipart creation request. A
 * load stores the server's reply in formData, and the list getters parse that reply afresh on each
 * call, giving empty results until it exists. The edit methods change the shared fields and emit
 * changed() so that listeners can redraw. Submitting checks the title, builds the body from those
 * fields and ends in either created() or a message. Both network coroutines check after their
 * await that the object still exists and is mounted before touching it.
 */
#include "screens/tasks/task_create_state.h"

#include "api/work/task_list_api.h"
#include "api/work/work_records.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

namespace quilta {

// The scope copy reads the member initialScope, since the argument has already been moved from.
// This relies on initialScope being declared before scope, because members initialise in
// declaration order.
TaskCreateState::TaskCreateState(QString initialScopeValue, std::optional<qint64> assignedUserIdValue, QObject* parent)
    : QObject(parent), initialScope(std::move(initialScopeValue)), assignedUserId(assignedUserIdValue), scope(initialScope) {}

QString TaskCreateState::label(const QString& key) const {
    if (!formData) return {};
    return asStr(asMap(formData->value(QLatin1String("labels"))).value(key));
}

QList<TaskPerson> TaskCreateState::people() const {
    QList<TaskPerson> out;
    if (!formData) return out;
    for (const QJsonValue& v : asList(formData->value(QLatin1String("assignees")))) {
        // Entries that are not objects are skipped, so one malformed item does not empty the list.
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        out.append({asInt(o.value(QLatin1String("id"))), asStr(o.value(QLatin1String("name"))), asStr(o.value(QLatin1String("sub"))),
                    asStr(o.value(QLatin1String("photo")))});
    }
    return out;
}

QList<TaskFormOption> TaskCreateState::options(const QString& listKey) const {
    QList<TaskFormOption> out;
    if (!formData) return out;
    for (const QJsonValue& v : asList(formData->value(listKey))) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        // The colour is parsed with an opaque fallback, which is why fromRgba is used: it keeps
        // the alpha byte.
        out.append({asStr(o.value(QLatin1String("value"))), asStr(o.value(QLatin1String("label"))),
                    QColor::fromRgba(hexColor(asStr(o.value(QLatin1String("color"))), 0xFF0A58CA)), asStr(o.value(QLatin1String("help")))});
    }
    return out;
}

QStringList TaskCreateState::departments() const {
    QStringList out;
    if (!formData) return out;
    for (const QJsonValue& v : asList(formData->value(QLatin1String("departments")))) out << asStr(v);
    return out;
}

QList<QPair<QString, QString>> TaskCreateState::recurrences() const {
    QList<QPair<QString, QString>> out;
    if (!formData) return out;
    for (const QJsonValue& v : asList(formData->value(QLatin1String("recurrences")))) {
        if (!v.isObject()) continue;
        out.append({asStr(v.toObject().value(QLatin1String("value"))), asStr(v.toObject().value(QLatin1String("label")))});
    }
    return out;
}

QCoro::Task<void> TaskCreateState::load() {
    // The object can be destroyed while the coroutine is suspended, so later code tests this
    // pointer first and only then reads mounted_ through it.
    QPointer<TaskCreateState> self(this);
    loadError = nullptr;
    emit changed();
    try {
        QJsonObject reply = co_await TaskListApi::createForm(scope);
        if (!self || !self->mounted_) co_return;
        // Must be stored before the responsible person is looked up, because people() reads
        // formData.
        formData = std::move(reply);
        const QJsonObject defaults = asMap(formData->value(QLatin1String("defaults")));
        const QString dStatus = asStr(defaults.value(QLatin1String("status")));
        const QString dPriority = asStr(defaults.value(QLatin1String("priority")));
        // Non-empty server defaults replace status and priority on every successful load, whereas
        // the start time and responsible person are filled only while unset.
        if (!dStatus.isEmpty()) status = dStatus;
        if (!dPriority.isEmpty()) priority = dPriority;
        if (startAt.isEmpty()) startAt = asStr(defaults.value(QLatin1String("start_at")));
        if (!responsible) {
            // An assignee passed in at construction wins over the signed-in user. If the wanted id
            // is not among the people offered, responsible stays empty.
            const qint64 wanted = assignedUserId ? *assignedUserId : Session::I().userId();
            for (const TaskPerson& p : people())
                if (p.id == wanted) {
                    responsible = p;
                    break;
                }
        }
        emit changed();
    } catch (...) {
        if (!self || !self->mounted_) co_return;
        // Keeps the exception for the page to inspect. formData is not cleared, so a form loaded
        // earlier remains available.
        loadError = std::current_exception();
        emit changed();
    }
}

void TaskCreateState::chooseResponsible(const TaskPerson& person) {
    if (person.id < 1) return;
    responsible = person;
    // A person cannot hold both roles, so promoting a secondary person takes them off that list;
    // addSecondary() refuses the opposite case.
    secondary.removeIf([&](const TaskPerson& p) { return p.id == person.id; });
    emit changed();
}

void TaskCreateState::addSecondary(const TaskPerson& person) {
    if (person.id < 1) return;
    for (const TaskPerson& p : secondary)
        if (p.id == person.id) return;
    if (responsible && responsible->id == person.id) return;
    secondary.append(person);
    emit changed();
}

void TaskCreateState::removeSecondary(qint64 id) {
    secondary.removeIf([&](const TaskPerson& p) { return p.id == id; });
    emit changed();
}

QList<TaskPerson> TaskCreateState::secondaryChoices() const {
    QList<TaskPerson> out;
    for (const TaskPerson& p : people()) {
        if (responsible && responsible->id == p.id) continue;
        bool taken = false;
        for (const TaskPerson& s : secondary) taken = taken || s.id == p.id;
        if (!taken) out.append(p);
    }
    return out;
}

void TaskCreateState::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        bool listed = false;
        // Duplicates are judged by full path, not name: /a/x.pdf and /b/x.pdf are both kept, while
        // /a/x.pdf given twice is listed once.
        for (const auto& f : files) listed = listed || f.first == path;
        if (!listed) files.append({path, QFileInfo(path).fileName()});
    }
    emit changed();
}

void TaskCreateState::removeFile(int index) {
    if (index < 0 || index >= files.size()) return;
    files.removeAt(index);
    emit changed();
}

MultipartForm TaskCreateState::buildForm() const {
    const bool isOfficial = official();
    MultipartForm form;
    form.addField(QStringLiteral("ui_lang"), Api::apiLang());
    form.addField(QStringLiteral("task_scope"), scope);
    form.addField(QStringLiteral("title"), title.trimmed());
    form.addField(QStringLiteral("description"), description.trimmed());
    form.addField(QStringLiteral("status"), status);
    form.addField(QStringLiteral("priority"), priority);
    form.addField(QStringLiteral("estimated_minutes"), estimate.trimmed());
    // The responsible, secondary and department fields are sent only for the official scope; other
    // scopes omit them even when values are set.
    if (isOfficial && responsible) form.addField(QStringLiteral("assigned_user_id"), QString::number(responsible->id));
    if (isOfficial) {
        QStringList ids;
        // Ids 4 and 9 are sent as "4,9"; with nobody chosen the field is still sent, empty.
        for (const TaskPerson& p : secondary) ids << QString::number(p.id);
        form.addField(QStringLiteral("secondary_user_ids"), ids.join(QLatin1Char(',')));
    }
    form.addField(QStringLiteral("start_at"), startAt);
    form.addField(QStringLiteral("due_at"), dueAt);
    if (isOfficial) form.addField(QStringLiteral("department"), department);
    form.addField(QStringLiteral("recurrence_frequency"), recurrenceFrequency);
    if (recurrenceFrequency != QLatin1String("none")) {
        form.addField(QStringLiteral("recurrence_time"), recurrenceTime);
        form.addField(QStringLiteral("recurrence_until"), recurrenceUntil);
    }
    for (const auto& f : files) form.addFile(QStringLiteral("task_attachments[]"), f.first, f.second);
    return form;
}

QCoro::Task<void> TaskCreateState::submit() {
    // Ignores a second call while a request runs. Success leaves busy set, so only a failed
    // submission can be repeated.
    if (busy) co_return;
    QPointer<TaskCreateState> self(this);
    if (title.trimmed().isEmpty()) {
        message = quilta::s(QStringLiteral("task_edit_error_title_required"));
        emit changed();
        co_return;
    }
    busy = true;
    message.reset();
    emit changed();
    try {
        // The body is built before the coroutine suspends, so edits made during the request do not
        // alter what is sent.
        MultipartForm form = buildForm();
        const TaskCreated reply = co_await TaskListApi::create(std::move(form));
        if (!self || !self->mounted_) co_return;
        toast(reply.message.isEmpty() ? quilta::s(QStringLiteral("toast_task_created")) : reply.message);
        // Emitted last, since a slot may close the page; nothing touches the object afterwards.
        emit created(reply.taskId);
    } catch (const ApiException& e) {
        if (!self || !self->mounted_) co_return;
        busy = false;
        const QString server = asStr(e.body().value(QLatin1String("message")));
        // The server's own message is preferred, with text derived from the status as the
        // fallback.
        message = !server.isEmpty() ? server : apiErrorText(e.status(), e.message());
        emit changed();
    } catch (const std::exception& e) {
        if (!self || !self->mounted_) co_return;
        busy = false;
        message = QString::fromUtf8(e.what());
        emit changed();
    }
}

QString TaskCreateState::fmt(const QString& value) {
    if (value.isEmpty()) return QStringLiteral("—");
    // Works on a copy because replace() edits in place: "2025-03-04T09:30" becomes "2025/03/04
    // 09:30".
    return QString(value).replace(QLatin1Char('T'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char('/'));
}

QString TaskCreateState::withDateTime(const QString& dayKey, const std::optional<QString>& time) {
    return dayKey + QLatin1Char('T') + time.value_or(QStringLiteral("10:00"));
}

QPair<std::optional<QString>, QString> TaskCreateState::pickerStart(const QString& value) {
    if (value.isEmpty()) return {std::nullopt, QStringLiteral("10:00")};
    QString v = value;
    int sep = v.indexOf(QLatin1Char('T'));
    // Accepts a blank as separator too, when there is no "T".
    if (sep < 0) sep = v.indexOf(QLatin1Char(' '));
    const QString date = sep < 0 ? v : v.left(sep);
    const QString time = sep < 0 ? QString() : v.mid(sep + 1);
    // Cuts seconds off: "2025-03-04T09:30:00" gives "2025-03-04" and "09:30". A date alone, or a
    // time shorter than five characters, gives 10:00, matching withDateTime().
    return {date, time.size() >= 5 ? time.left(5) : QStringLiteral("10:00")};
}

}  // namespace quilta
