#pragma once
// The new-event sheet of the business calendar: title, description, date, start and end, type,
// a repetition and the responsible person; the chat engine creates one event per date. The sheet
// closes when events were created; when none was, it stays open with its values (the engine's
// toast says what happened).
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace quilta {

// The dates of a series: "none" the date alone; "daily"/"weekly" `count` dates one or seven days
// apart; "weekdays" Monday to Friday of the date's week. An unreadable date gives itself alone.
QUILTA_APP_EXPORT QStringList eventSeriesDates(const QString& repeat, const QString& dayKey, int count);
// "n event(s): a · b · c …" (the ellipsis after three).
QUILTA_APP_EXPORT QString eventSeriesPreview(const QStringList& dates);

class QUILTA_APP_EXPORT AddEventSheet : public QWidget {
    Q_OBJECT
public:
    // `close` ends the sheet (none outside a sheet).
    explicit AddEventSheet(const QString& dayKey, std::function<void()> close = {}, QWidget* parent = nullptr);
    ~AddEventSheet() override;

    // ---- state ----
    QString date() const { return date_; }
    QString startTime() const { return start_; }
    QString endTime() const { return end_; }
    QString type() const { return type_; }
    QString repeat() const { return repeat_; }
    int count() const { return count_; }
    std::optional<qint64> responsible() const { return responsible_; }
    bool submitting() const { return submitting_; }
    QStringList dates() const { return eventSeriesDates(repeat_, date_, count_); }
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    bool canSubmit() const;

    void setDate(const QString& dayKey);
    // A new start moves the end one hour after it.
    void setStart(const QString& time);
    void setEnd(const QString& time);
    void setType(const QString& type);
    void setRepeat(const QString& repeat);
    void stepCount(int delta);
    void setResponsible(std::optional<qint64> id);

    // ---- operations ----
    QCoro::Task<void> pickDay();
    QCoro::Task<void> pickStart();
    QCoro::Task<void> pickEnd();
    QCoro::Task<void> submit();
    void rebuild();

signals:
    void closed();

private:
    QString date_;
    QString start_ = QStringLiteral("10:00");
    QString end_ = QStringLiteral("11:00");
    QString type_ = QStringLiteral("event");
    QString repeat_ = QStringLiteral("none");
    int count_ = 4;
    std::optional<qint64> responsible_;
    bool submitting_ = false;
    QString titleText_;
    QString descriptionText_;
    std::function<void()> close_;
    QVBoxLayout* body_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QWidget* submitBtn_ = nullptr;
    bool alive_ = true;
};

// Opens the sheet on the day (today when the key is unreadable); completes when it closes.
QUILTA_APP_EXPORT QCoro::Task<void> showAddEventSheet(QWidget* context, QString dayKey);

}  // namespace quilta
