#pragma once
// The state of the task creation page, a plain object tests drive without pixels: the form the
// business server supplies (choices, people, defaults, labels), the values entered, the files to
// attach, and the one multipart request that creates the task.
#include "app_export.h"
#include "core/net/multipart_form.h"
#include "core/text/i18n.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtGui/QColor>

#include <exception>
#include <optional>

namespace quilta {

// One person the new task can be assigned to.
struct QUILTA_APP_EXPORT TaskPerson {
    qint64 id = 0;
    QString name;
    QString sub;
    QString photo;
    bool operator==(const TaskPerson&) const = default;
};

// One chip of the form: value, label, colour (accent blue when unreadable) and help line.
struct QUILTA_APP_EXPORT TaskFormOption {
    QString value;
    QString label;
    QColor color;
    QString help;
};

class QUILTA_APP_EXPORT TaskCreateState : public QObject {
    Q_OBJECT
public:
    TaskCreateState(QString initialScope, std::optional<qint64> assignedUserId, QObject* parent = nullptr);

    const QString initialScope;
    const std::optional<qint64> assignedUserId;

    // ---- state ----
    std::optional<QJsonObject> formData;
    std::exception_ptr loadError;
    std::optional<QString> message;
    bool busy = false;
    QString scope;
    QString status = QStringLiteral("todo");
    QString priority = QStringLiteral("normal");
    QString startAt;
    QString dueAt;
    QString department;
    QString recurrenceFrequency = QStringLiteral("none");
    QString recurrenceTime;
    QString recurrenceUntil;
    std::optional<TaskPerson> responsible;
    QList<TaskPerson> secondary;
    QList<QPair<QString, QString>> files;  // (path, name) in pick order
    QString title;
    QString description;
    QString estimate;

    // The server's label of the key when not empty, else tr(pt, ja, en).
    QString createText(const QString& key, const char* pt, const char* ja, const char* en) const {
        const QString server = label(key);
        return server.isEmpty() ? quilta::tr(pt, ja, en) : server;
    }
    QString label(const QString& key) const;  // the server's label or ""
    QList<TaskPerson> people() const;
    QList<TaskFormOption> options(const QString& listKey) const;
    QStringList departments() const;
    QList<QPair<QString, QString>> recurrences() const;
    bool official() const { return scope == QLatin1String("official"); }
    bool loaded() const { return formData.has_value(); }

    // ---- operations ----
    // Requests the form for the scope (once when the page opens; again as "Try again").
    QCoro::Task<void> load();
    // A chosen responsible person (id 0 changes nothing); removes them from the secondary list.
    void chooseResponsible(const TaskPerson& person);
    void addSecondary(const TaskPerson& person);
    void removeSecondary(qint64 id);
    // Appends the paths not yet listed, in order.
    void addFiles(const QStringList& paths);
    void removeFile(int index);
    // The people the responsible and the secondary pickers offer.
    QList<TaskPerson> responsibleChoices() const { return people(); }
    QList<TaskPerson> secondaryChoices() const;
    // The creation request's body: text fields in order and conditions, then the files.
    MultipartForm buildForm() const;
    // Sends it: on success emits `created` with the reply's "task_id" (0 when missing) after the
    // toast; a failure sets `message` and keeps every value.
    QCoro::Task<void> submit();
    void dispose() { mounted_ = false; }
    bool mounted() const { return mounted_; }

    // "—" when empty; otherwise "T" → blank and "-" → "/".
    static QString fmt(const QString& value);
    // A start/due value after a picked date and time (a cancelled time gives 10:00).
    static QString withDateTime(const QString& dayKey, const std::optional<QString>& time);
    // Where the pickers open for a value: its date part (none when empty) and the time.
    static QPair<std::optional<QString>, QString> pickerStart(const QString& value);

signals:
    void changed();
    void created(qint64 taskId);

private:
    bool mounted_ = true;
};

}  // namespace quilta
