#pragma once
// The small parts the task forms and the new-event sheet are built from: a field caption, a
// tappable picker field, single-choice chips, the assignee field over the company directory and
// the searchable person picker. None keeps data of its own: the owner rebuilds them.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QListView;
class QStandardItemModel;
class QVBoxLayout;

class QScrollArea;
class QVBoxLayout;

namespace quilta {

class KAppBar;

// The frame of the task form pages: `page` gets a grey background, an app bar and a scrolling
// body (insets 16/14/16/24, rows `spacing` apart). Object names: `name` + "Screen" and "Body".
struct TaskFormFrame {
    KAppBar* bar = nullptr;
    QScrollArea* scroll = nullptr;
    QVBoxLayout* body = nullptr;
};
QUILTA_APP_EXPORT TaskFormFrame buildTaskFormFrame(QWidget* page, const QString& name, int spacing);

class InlineError;

// A form's error or notice laid over the top of its scroll area: it never moves the controls
// (a second click lands where the first did). A click on it, or `clear`, takes it away.
class QUILTA_APP_EXPORT TaskFormBanner : public QObject {
    Q_OBJECT
public:
    TaskFormBanner(QScrollArea* area, const QString& objectName);
    // Shows `message`, or nothing when none.
    void setMessage(const std::optional<QString>& message);
    void clear() { setMessage(std::nullopt); }
    // The message shown, empty when none.
    QString message() const;
    InlineError* widget() const { return banner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QScrollArea* area_;
    InlineError* banner_;
};

class ChatUser;

// A caption in small grey type with 6 px below it.
class QUILTA_APP_EXPORT FieldLabel : public QLabel {
    Q_OBJECT
public:
    explicit FieldLabel(const QString& text, QWidget* parent = nullptr);
};

// One tappable rounded box: icon, a small label over the value (muted when it is a
// placeholder), then `trailing`. Without `onTap` it does not react.
class QUILTA_APP_EXPORT PickerField : public QWidget {
    Q_OBJECT
public:
    PickerField(const QString& label, const QString& value, const QString& icon, std::function<void()> onTap = {},
                QWidget* trailing = nullptr, bool placeholder = false, QWidget* parent = nullptr);
    QString value() const { return value_; }
    bool isPlaceholder() const { return placeholder_; }
    bool tappable() const { return bool(onTap_); }
    // What a tap does (tests call it).
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString value_;
    bool placeholder_;
    std::function<void()> onTap_;
};

// Single-choice chips in a wrap; a tap reports the value while enabled. The selection is the
// owner's. Each chip is named "chip-" + its value.
class QUILTA_APP_EXPORT ChoiceChips : public QWidget {
    Q_OBJECT
public:
    ChoiceChips(const QList<QPair<QString, QString>>& options, const QString& selected,
                std::function<void(const QString&)> onSelected, bool enabled = true, QWidget* parent = nullptr);
    // Taps the chip of the value (tests); nothing when disabled or unknown.
    void choose(const QString& value);

private:
    std::function<void(const QString&)> onSelected_;
    bool enabled_;
};

// One person a picker offers: id (the sheet reports "Nobody" as 0), name, subtitle, photo.
struct QUILTA_APP_EXPORT PersonEntry {
    qint64 id = 0;
    QString name;
    QString subtitle;
    QString photo;
    bool operator==(const PersonEntry&) const = default;
};

// The entries whose lower-cased name or subtitle contains the trimmed, lower-cased query, in
// order; all of them for a blank query.
QUILTA_APP_EXPORT QList<PersonEntry> filterPersonEntries(const QList<PersonEntry>& people, const QString& query);

// One row of the picker as shown in `width` pixels: the name and the subtitle each on one line,
// ended with "…" when they do not fit.
struct QUILTA_APP_EXPORT PersonRowTexts {
    QString name, subtitle;
};
QUILTA_APP_EXPORT PersonRowTexts personRowTexts(const PersonEntry& person, int width);

// The picker's content: title, search field and a scrolling list of every match ("Nobody" first
// when allowed). The list scrolls by wheel and keys; Up and Down (also from the search field) move
// the highlighted row, kept in view, and Return picks it. A choice calls `chosen` with the id (0
// for "Nobody").
class QUILTA_APP_EXPORT PersonPickerPanel : public QWidget {
    Q_OBJECT
public:
    PersonPickerPanel(QList<PersonEntry> people, std::optional<qint64> selectedId, bool allowNobody,
                      std::function<void(qint64)> chosen, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    // The ids of the rows shown, in order (0 for "Nobody"); the selected one in `selected`.
    QList<qint64> shownIds(std::optional<qint64>* selected = nullptr) const;
    // The id of the highlighted row (none when nothing is shown).
    std::optional<qint64> currentId() const;
    void choose(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    // Moves the highlight by `step` rows (kept inside the list) and scrolls it into view.
    void moveCurrent(int step);
    QList<PersonEntry> people_;
    std::optional<qint64> selectedId_;
    bool allowNobody_;
    std::function<void(qint64)> chosen_;
    QLineEdit* search_;
    QListView* list_;
    QStandardItemModel* model_;
    QList<qint64> shown_;
};

// Opens the picker (75 % of the window's height): the chosen id, 0 for "Nobody", none when
// dismissed. Tests may answer instead (setPersonPickerAnswer).
QUILTA_APP_EXPORT QCoro::Task<std::optional<qint64>> showPersonPicker(QWidget* context, QList<PersonEntry> people,
                                                                      std::optional<qint64> selectedId = std::nullopt,
                                                                      bool allowNobody = false);
QUILTA_APP_EXPORT void setPersonPickerAnswer(
    std::function<std::optional<qint64>(const QList<PersonEntry>&, std::optional<qint64>, bool)> answer);

// The company directory without bots, and the signed-in user first when the directory lacks them.
QUILTA_APP_EXPORT QList<ChatUser> assignableUsers();

// "Assign to" and a picker field over assignableUsers(); a choice reports the id, "Nobody"
// reports none.
class QUILTA_APP_EXPORT AssigneePicker : public QWidget {
    Q_OBJECT
public:
    AssigneePicker(std::optional<qint64> selectedId, std::function<void(std::optional<qint64>)> onChanged, bool enabled = true,
                   QWidget* parent = nullptr);
    PickerField* field() const { return field_; }
    QCoro::Task<void> pick();

private:
    std::optional<qint64> selectedId_;
    std::function<void(std::optional<qint64>)> onChanged_;
    PickerField* field_;
};

}  // namespace quilta
