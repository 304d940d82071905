#pragma once
// Records of the business server's task board ("api/mobile/quilta_work.php"): the board of the
// action "tasks" and the rules of the action "recurring". Each keeps the decoded map it was built
// from and reads it through the lenient readers; only TasksBoard decodes its lists once.
//
// hexColor and rgbaColor read the server's colour texts for these records and for the business
// calendar; they are deliberately separate from every other colour reader of the app.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <optional>

namespace quilta {

// "#RGB", "RGB", "#RRGGBB" or "RRGGBB" (trimmed, any case) as an opaque colour; else `fallback`.
QUILTA_APP_EXPORT QRgb hexColor(const QString& text, QRgb fallback = 0xFF64748B);
// The first "rgb(r, g, b)" / "rgba(r, g, b, a)" anywhere in the text (alpha × 255 rounded, every
// channel clamped to 0..255); a text starting with "#" goes through hexColor; else `fallback`.
QUILTA_APP_EXPORT QRgb rgbaColor(const QString& text, QRgb fallback = 0x1464748B);

struct QUILTA_APP_EXPORT CatalogEntry {
    QString key;
    QString label;
    bool operator==(const CatalogEntry&) const = default;
};

struct QUILTA_APP_EXPORT DepartmentEntry {
    QString key;
    QString label;
    qint64 count = 0;
    bool operator==(const DepartmentEntry&) const = default;
};

struct QUILTA_APP_EXPORT WorkPerson {
    qint64 id = 0;
    QString name;
    QString photo;
    QString department;
    static WorkPerson fromJson(const QJsonValue& value);
    bool operator==(const WorkPerson&) const = default;
};

class QUILTA_APP_EXPORT WorkTask {
public:
    WorkTask() = default;
    explicit WorkTask(QJsonObject raw) : raw_(std::move(raw)) {}
    const QJsonObject& raw() const { return raw_; }

    qint64 id() const;
    QString title() const;
    QString description() const;
    QString status() const;  // "todo" when absent
    QString statusLabel() const;
    QRgb statusAccent() const;
    QRgb statusSurface() const;
    QString priorityLabel() const;
    QRgb priorityAccent() const;
    QRgb prioritySurface() const;
    QString dueAt() const;
    QString dueLabel() const;
    QString startAt() const;
    QString bucket() const;
    QString createdLabel() const;
    QString creatorName() const;
    QString creatorPhoto() const;
    qint64 assignedId() const;
    QString assignedName() const;
    QString assignedPhoto() const;
    QString sourceLabel() const;
    QString sourceUrl() const;
    QString webUrl() const;
    bool canComplete() const;  // true when absent
    QString scopeLabel() const;
    bool personal() const;
    QList<WorkPerson> participants() const;

    bool operator==(const WorkTask& o) const { return raw_ == o.raw_; }

private:
    QJsonObject raw_;
};

// One person's column of the per-person board; items are (task id, secondary).
class QUILTA_APP_EXPORT KanbanColumn {
public:
    KanbanColumn() = default;
    explicit KanbanColumn(QJsonObject raw) : raw_(std::move(raw)) {}
    const QJsonObject& raw() const { return raw_; }
    qint64 userId() const;
    QString name() const;
    QString photo() const;
    QRgb color() const;
    qint64 overdue() const;
    QList<QPair<qint64, bool>> items() const;

private:
    QJsonObject raw_;
};

class QUILTA_APP_EXPORT RecurringRule {
public:
    RecurringRule() = default;
    explicit RecurringRule(QJsonObject raw) : raw_(std::move(raw)) {}
    const QJsonObject& raw() const { return raw_; }
    bool active() const;
    QString title() const;
    // Frequency and run time always, the assignee when set, then "→ " and the first 16
    // characters of the next run when set; joined with " · ".
    QString subtitle() const;
    bool operator==(const RecurringRule& o) const { return raw_ == o.raw_; }

private:
    QJsonObject raw_;
};

class QUILTA_APP_EXPORT TasksBoard {
public:
    TasksBoard() = default;
    explicit TasksBoard(QJsonObject raw);

    const QJsonObject& raw() const { return raw_; }
    const QList<WorkTask>& tasks() const { return tasks_; }
    const QList<KanbanColumn>& kanban() const { return kanban_; }
    const QList<WorkPerson>& people() const { return people_; }
    const QHash<QString, QString>& labels() const { return labels_; }

    // The server's label of the key when non-empty, else `fallback`.
    QString l(const QString& key, const QString& fallback) const;
    QList<CatalogEntry> statuses() const;
    QList<CatalogEntry> priorities() const;
    QList<DepartmentEntry> departments() const;
    qint64 kpi(const QString& key) const;
    qint64 count(const QString& key) const;
    std::optional<WorkTask> byId(qint64 id) const;
    QJsonObject caps() const;
    bool canKanban() const;
    bool canEdit() const;
    bool canCreate() const;
    QString cronMonth() const;
    QString today() const;
    QString webUrl() const;

    bool operator==(const TasksBoard& o) const { return raw_ == o.raw_; }

private:
    QJsonObject raw_;
    QList<WorkTask> tasks_;
    QList<KanbanColumn> kanban_;
    QList<WorkPerson> people_;
    QHash<QString, QString> labels_;
};

// The maps of a list value (an element that is not a map reads as an empty map); empty for a
// value that is not a list.
QUILTA_APP_EXPORT QList<QJsonObject> workMapsOf(const QJsonValue& value);

}  // namespace quilta
