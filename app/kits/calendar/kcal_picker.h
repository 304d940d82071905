#pragma once
// The date and time pickers of the forms, in the calendar kit's own look: a white dialog with a
// title, the mini month (arrows, today, the chosen day) or a time field, and Cancel and OK. The
// date picker keeps its choice within a range; days outside it are not taken.
#include "app_export.h"
#include "kits/calendar/kcal_labels.h"

#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtWidgets/QDialog>

class QTimeEdit;
class QVBoxLayout;

namespace quilta {

class KButton;
class KCalMiniMonth;

class QUILTA_APP_EXPORT KCalPickerDialog : public QDialog {
    Q_OBJECT
public:
    // A date picker: `initial` chosen, `first` … `last` the days that may be chosen.
    static KCalPickerDialog* forDate(QWidget* parent, const QString& title, const KCalLabels& labels, QDate initial,
                                     QDate first = QDate(2000, 1, 1), QDate last = QDate(2100, 12, 31),
                                     const QString& okText = {}, const QString& cancelText = {});
    // A time picker (24-hour "HH:mm").
    static KCalPickerDialog* forTime(QWidget* parent, const QString& title, QTime initial, const QString& okText = {},
                                     const QString& cancelText = {});

    QDate chosenDate() const { return chosen_; }
    QTime chosenTime() const;
    // The month shown (day 1), and a tap on a day of it (as the mini month hands it back).
    QDate shownMonth() const { return month_; }
    void tapDay(const QDate& day);
    void showMonth(const QDate& month);
    KCalMiniMonth* miniMonth() const { return mini_; }
    QTimeEdit* timeField() const { return time_; }
    KButton* okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KCalPickerDialog(QWidget* parent, const QString& title, const QString& okText, const QString& cancelText);
    void rebuildMonth();

    const KCalLabels* labels_ = nullptr;
    QDate chosen_, month_, first_, last_;
    QVBoxLayout* body_ = nullptr;
    KCalMiniMonth* mini_ = nullptr;
    QTimeEdit* time_ = nullptr;
    KButton* ok_ = nullptr;
};

}  // namespace quilta
