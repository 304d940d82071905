#pragma once
// The business calendar's item sheet (date line, type and status capsules, title, assignee,
// location, description, Open and the browser button) and its error view. Every text from the
// server is shown as plain text.
#include "api/work/calendar_records.h"
#include "app_export.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace quilta {

class KButton;

// The start date ("yMMMEd" in the UI's date locale) and, for timed items, two blanks, the start
// time and " – " with the end time when there is one ("Hm"); empty without a start.
QUILTA_APP_EXPORT QString calItemDateLine(const CalItem& item);
// The description whole up to 600 characters, else its first 600 and "…".
QUILTA_APP_EXPORT QString calItemDescription(const QString& text);

class QUILTA_APP_EXPORT CalendarItemSheet : public QWidget {
    Q_OBJECT
public:
    // `open` runs the item's action (and closes the sheet itself).
    CalendarItemSheet(CalItem item, std::function<void()> open, QWidget* parent = nullptr);
    const CalItem& item() const { return item_; }
    // The texts of the information rows, in order (date, person, location, description).
    QStringList rowTexts() const { return rows_; }
    KButton* openButton() const { return openBtn_; }
    KButton* webButton() const { return webBtn_; }  // none without a web address
    QWidget* statusCapsule() const { return status_; }  // none without a status label

private:
    CalItem item_;
    QStringList rows_;
    KButton* openBtn_ = nullptr;
    KButton* webBtn_ = nullptr;
    QWidget* status_ = nullptr;
};

// Centred: a red alert icon, the message and an outlined "Try again" that runs `retry`.
class QUILTA_APP_EXPORT CalendarErrorView : public QWidget {
    Q_OBJECT
public:
    CalendarErrorView(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);
    QString message() const;
    KButton* retryButton() const { return retry_; }

private:
    QLabel* message_ = nullptr;
    KButton* retry_ = nullptr;
};

}  // namespace quilta
