#pragma once
// The full page on which the user creates or changes a calendar event: title, visibility and the
// company box (calendar, who receives it, people or department), date and optional last day,
// all-day or times, place, colour and notes; Save, and Delete for an existing event. It shows an
// EventDraft and emits closed(true) after a successful save or delete, closed(false) on Back.
#include "app_export.h"
#include "mail/core/cal_actions.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace lettra {

class AppState;

class QUILTA_APP_EXPORT EventEditor : public QWidget {
    Q_OBJECT
public:
    EventEditor(AppState& session, const std::optional<cal::Ev>& event, const QDate& date, const QJsonObject& audiences,
                QWidget* parent = nullptr);

    const cal::EventDraft& draft() const { return draft_; }
    QLineEdit* titleInput() const { return title_; }
    QLineEdit* locationInput() const { return location_; }
    QPlainTextEdit* notesInput() const { return notes_; }
    QComboBox* scopeBox() const { return scope_; }
    QComboBox* calendarBox() const { return calendar_; }
    QComboBox* audienceBox() const { return audience_; }
    QComboBox* departmentBox() const { return department_; }
    QCheckBox* allDaySwitch() const { return allDay_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* timeError() const { return timeError_; }
    QWidget* companyBox() const { return company_; }
    QWidget* visibilityRow() const { return visibility_; }
    QPushButton* manageLink() const { return manage_; }
    QList<QPushButton*> personChips() const { return chips_; }

    void pickDate();
    void pickEndDate();
    void pickTime(bool start);
    void pickSwatch(const QString& colour);
    void clearEndDate();
    QCoro::Task<void> save();
    void askDelete();
    QCoro::Task<void> remove();

    // The pickers (tests replace them): the picked value, none when cancelled.
    static std::function<std::optional<QDate>(QWidget*, QDate selected, QDate first, QDate last)>& datePicker();
    static std::function<std::optional<QTime>(QWidget*, QTime initial)>& timePicker();

signals:
    void closed(bool result);

private:
    void build();
    void refresh();
    void rebuildChips();
    void takeTexts();

    AppState& session_;
    cal::EventDraft draft_;
    bool done_ = false;
    QLineEdit* title_ = nullptr;
    QLineEdit* location_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QWidget* visibility_ = nullptr;
    QComboBox* scope_ = nullptr;
    QWidget* company_ = nullptr;
    QComboBox* calendar_ = nullptr;
    QComboBox* audience_ = nullptr;
    QWidget* chipsRow_ = nullptr;
    QList<QPushButton*> chips_;
    QComboBox* department_ = nullptr;
    QPushButton* manage_ = nullptr;
    QPushButton* dateField_ = nullptr;
    QPushButton* endField_ = nullptr;
    QAbstractButton* endClear_ = nullptr;
    QCheckBox* allDay_ = nullptr;
    QWidget* times_ = nullptr;
    QPushButton* startField_ = nullptr;
    QPushButton* endTimeField_ = nullptr;
    QLabel* timeError_ = nullptr;
    QList<QPushButton*> swatches_;
    QPushButton* save_ = nullptr;
    QPushButton* topSave_ = nullptr;
    QPushButton* delete_ = nullptr;
};

}  // namespace lettra
