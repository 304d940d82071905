#pragma once
// Small shared helpers of the task pages (task detail, task edit, event detail): code
// translators, the compact stamp, the overdue test, the first address in a text, the people by
// id, and three layout components: DetailCard, InfoRow and PersonRow. Every text they show is
// plain text.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/task_records.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quilta {

class Avatar;

QUILTA_APP_EXPORT QString kindLabel(const QString& kind);
QUILTA_APP_EXPORT QString priorityLabel(const QString& priority);
QUILTA_APP_EXPORT QColor priorityFg(const QString& priority);
QUILTA_APP_EXPORT QColor priorityBg(const QString& priority);
// "TODO", "DOING", "DONE" (exact case) to their labels; anything else unchanged.
QUILTA_APP_EXPORT QString taskStatusLabel(const QString& status);
// First character upper-cased, the rest unchanged.
QUILTA_APP_EXPORT QString capFirst(const QString& text);

// A compact date (by UI language) and, for texts longer than ten characters, " HH:mm", in Japan
// wall-clock time as the board and the business calendar show business stamps.
QUILTA_APP_EXPORT QString formatStamp(const QString& text);
QUILTA_APP_EXPORT std::optional<QDateTime> parseDateLoose(const QString& text);
QUILTA_APP_EXPORT QDateTime startOfToday();
QUILTA_APP_EXPORT bool isTaskOverdue(const TaskItem& task, const QDateTime& now);
QUILTA_APP_EXPORT std::optional<QString> extractFirstUrl(const QString& text);
// The company directory and then the signed-in user, by id (built anew on every call).
QUILTA_APP_EXPORT QHash<qint64, ChatUser> usersById();

// A white card: an optional upper-case grey heading, then the children in a column.
class QUILTA_APP_EXPORT DetailCard : public QWidget {
    Q_OBJECT
public:
    explicit DetailCard(const QList<QWidget*>& children, const QString& title = {}, QWidget* parent = nullptr);
    QString title() const { return title_; }
    void addChild(QWidget* child);

private:
    QString title_;
    QVBoxLayout* column_;
};

// An icon in a small rounded box, then a small grey label over the value.
class QUILTA_APP_EXPORT InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& icon, const QString& label, const QString& value, std::optional<QColor> valueColor = {},
            QWidget* parent = nullptr);
    QString label() const;
    QString value() const;
    QColor valueColor() const { return valueColor_; }

private:
    QLabel* label_;
    QLabel* value_;
    QColor valueColor_;
};

// An avatar, then a small grey label over one line of the person's name (the user's name, else
// the fallback, else "Not set" in light grey).
class QUILTA_APP_EXPORT PersonRow : public QWidget {
    Q_OBJECT
public:
    PersonRow(const QString& label, const std::optional<ChatUser>& user, const QString& fallbackName,
              QWidget* parent = nullptr);
    QString shownName() const { return shown_; }
    bool known() const { return known_; }
    QColor nameColor() const;

private:
    QString shown_;
    bool known_ = false;
    QLabel* name_;
};

}  // namespace quilta
