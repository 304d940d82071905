#pragma once
// The schedule dialog: three quick moments fixed when it opens (in one hour, tomorrow 08:00, the
// next Monday 08:00), a date and time picker bounded to the coming 365 days, an optional warning
// and the rule that the moment must lie at least 30 s ahead when confirmed.
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace lettra {

struct QUILTA_APP_EXPORT ScheduleMoments {
    QDateTime now, inOneHour, tomorrow8, monday8, last;
    static ScheduleMoments at(const QDateTime& now);
    // Accepted when at least 30 s after `now`.
    static bool acceptable(const QDateTime& chosen, const QDateTime& now);
};

// "Md" and "Hm" in the module's locale.
QUILTA_APP_EXPORT QString fmtWhen(const QDateTime& when);

class QUILTA_APP_EXPORT ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    ScheduleDialog(QWidget* parent, const QDateTime& initial, const QString& confirmLabel, const QString& title,
                   const QString& warning = {});

    const QDateTime& chosen() const { return chosen_; }
    const ScheduleMoments& moments() const { return moments_; }
    void setChosen(const QDateTime& when);
    // The quick picks: 0 in one hour, 1 tomorrow 08:00, 2 Monday 08:00.
    void takeQuick(int which);
    // The picker's answer: a date, then a time (none when a picker was cancelled).
    void takePicked(std::optional<QDate> date, std::optional<QTime> time);
    // Confirm: closes with the moment, or keeps the dialog open with "sch_future".
    bool tryConfirm();
    QString warningText() const;
    QPushButton* confirmButton() const { return confirm_; }

    // The dialog opened by showScheduleDialog, while open (tests answer it).
    static ScheduleDialog* current();

private:
    void openPicker();
    void refresh();
    void choose(const QDateTime& when, int quick);
    ScheduleMoments moments_;
    QDateTime chosen_;
    // The quick pick shown chosen, -1 for none. Two picks can be one moment (on a Sunday
    // tomorrow 08:00 is Monday 08:00): the one taken shows, not both.
    int quick_ = -1;
    QString warning_;
    QPushButton* dateButton_;
    QPushButton* confirm_;
};

// Opens the dialog window-modally; `onDone` gets the chosen moment or nothing.
QUILTA_APP_EXPORT ScheduleDialog* showScheduleDialog(QWidget* parent, const QDateTime& initial, const QString& confirmLabel,
                                                     const QString& title, const QString& warning,
                                                     std::function<void(std::optional<QDateTime>)> onDone);

}  // namespace lettra
