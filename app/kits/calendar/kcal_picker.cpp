/*
 * Builds one modal dialog that serves either as a date picker or as a time picker. The private
 * constructor makes the title, an empty body and the two buttons; forDate or forTime then fills
 * the body, and the dialog is returned unshown. In date mode a tap or a change of month comes back
 * from the mini month, updates chosen_ or month_, and rebuildMonth swaps in a new mini month. In
 * time mode labels_ stays null and the time field itself holds the choice.
 */
#include "kits/calendar/kcal_picker.h"

#include "kits/calendar/kcal_mini_month.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

KCalPickerDialog::KCalPickerDialog(QWidget* parent, const QString& title, const QString& okText, const QString& cancelText)
    : QDialog(parent) {
    setObjectName(QStringLiteral("kcal-picker"));
    setWindowTitle(title);
    setModal(true);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("kcal-picker-title"));
    // Plain text keeps a title with characters such as < from being read as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(uiFont(16, 700));
    QPalette pal = heading->palette();
    pal.setColor(QPalette::WindowText, Tone::ink);
    heading->setPalette(pal);
    col->addWidget(heading);
    // Left empty here: forDate puts the mini month in it and forTime the time row, so both sit
    // between the title and the buttons.
    body_ = new QVBoxLayout;
    body_->setSpacing(0);
    col->addLayout(body_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new KButton(cancelText.isEmpty() ? QStringLiteral("Cancel") : cancelText, KButton::Kind::Text, this);  // callers pass their words
    cancel->setObjectName(QStringLiteral("kcal-picker-cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    ok_ = new KButton(okText.isEmpty() ? QStringLiteral("OK") : okText, KButton::Kind::Filled, this);
    ok_->setObjectName(QStringLiteral("kcal-picker-ok"));
    connect(ok_, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    col->addLayout(buttons);
}

// Only the address of labels is kept, and each rebuild reads it again, so the labels must outlive
// the dialog's use.
KCalPickerDialog* KCalPickerDialog::forDate(QWidget* parent, const QString& title, const KCalLabels& labels, QDate initial,
                                            QDate first, QDate last, const QString& okText, const QString& cancelText) {
    auto* d = new KCalPickerDialog(parent, title, okText, cancelText);
    d->labels_ = &labels;
    d->first_ = first;
    d->last_ = last;
    // An invalid initial day falls back to today, and the result is then pulled into the range:
    // with a range ending 2100-12-31, 2101-03-05 becomes 2100-12-31. The clamp needs first to be
    // no later than last.
    d->chosen_ = std::clamp(initial.isValid() ? initial : QDate::currentDate(), first, last);
    d->month_ = QDate(d->chosen_.year(), d->chosen_.month(), 1);
    d->setMinimumWidth(320);
    d->rebuildMonth();
    return d;
}

// An invalid initial time starts the field at 10:00. No labels are set, so rebuildMonth would
// return at once in this mode.
KCalPickerDialog* KCalPickerDialog::forTime(QWidget* parent, const QString& title, QTime initial, const QString& okText,
                                            const QString& cancelText) {
    auto* d = new KCalPickerDialog(parent, title, okText, cancelText);
    d->time_ = new QTimeEdit(initial.isValid() ? initial : QTime(10, 0), d);
    d->time_->setObjectName(QStringLiteral("pickTimeEdit"));
    d->time_->setDisplayFormat(QStringLiteral("HH:mm"));  // 24 h whatever the system says
    d->time_->setAlignment(Qt::AlignCenter);
    d->time_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    d->time_->setWrapping(true);
    styleInputField(d->time_);
    d->time_->setFont(uiFont(20, 600));
    d->time_->setMinimumWidth(140);
    // The hour's arrows on its left, the minutes' on the right (five minutes a step); the field
    // also takes typing and the arrow keys.
    QPointer<QTimeEdit> field = d->time_;
    // Builds one column of two arrow buttons, up above down, that add or take the given seconds.
    // The buttons belong to the dialog; the column gets its owner when row takes it in.
    const auto stepper = [d, field](const QString& name, int seconds) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        for (const int sign : {1, -1}) {
            auto* button = new IconBtn(sign > 0 ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), d);
            button->setObjectName(name + (sign > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
            button->setBoxSize(30);
            button->setIconPx(22);
            button->setAutoRepeat(true);
            QObject::connect(button, &QAbstractButton::clicked, d, [field, step = sign * seconds] {
                // addSecs wraps at midnight and carries from minutes to hours: 23:30 plus 3600 s
                // gives 00:30, and 10:58 plus 300 s gives 11:03.
                if (field) field->setTime(field->time().addSecs(step));
            });
            column->addWidget(button);
        }
        return column;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addLayout(stepper(QStringLiteral("pickHour"), 3600));
    row->addWidget(d->time_, 1);
    row->addLayout(stepper(QStringLiteral("pickMinute"), 300));
    d->body_->addLayout(row);
    d->setMinimumWidth(280);
    return d;
}

// A date picker has no time field, so it answers with a null QTime.
QTime KCalPickerDialog::chosenTime() const { return time_ ? time_->time() : QTime(); }

// A day outside the range changes nothing, not even the month shown. An accepted day also turns
// the view to its own month, which matters when the tapped day belongs to a neighbouring one.
void KCalPickerDialog::tapDay(const QDate& day) {
    if (!day.isValid() || day < first_ || day > last_) return;
    chosen_ = day;
    month_ = QDate(day.year(), day.month(), 1);
    rebuildMonth();
}

// Changes only the month on view: chosen_ stays, and the range is not applied, so one can browse
// past it although tapDay takes no day there. Any day of the month will do, as it is brought back
// to day 1.
void KCalPickerDialog::showMonth(const QDate& month) {
    if (!month.isValid()) return;
    month_ = QDate(month.year(), month.month(), 1);
    rebuildMonth();
}

// The mini month gets its input at construction, so each change of day or month makes a new one
// from chosen_ and month_.
void KCalPickerDialog::rebuildMonth() {
    if (!labels_) return;
    KCalMiniMonthInput in;
    in.month = month_;
    in.today = QDate::currentDate();
    in.selectedDay = chosen_;
    in.labels = labels_;
    in.openWeekdays = {0, 1, 2, 3, 4, 5, 6};
    QPointer<KCalPickerDialog> self(this);
    // Handed back from the mini month's own input handling: changed once that has returned.
    in.onDay = [self](const QDate& d) {
        // Queued because tapDay replaces the very widget that is calling. The pointer is checked
        // twice, as the dialog may be gone at the call or by the time the event loop delivers it.
        if (self) QMetaObject::invokeMethod(self, [self, d] { if (self) self->tapDay(d); }, Qt::QueuedConnection);
    };
    in.onMonth = [self](const QDate& d) {
        if (self) QMetaObject::invokeMethod(self, [self, d] { if (self) self->showMonth(d); }, Qt::QueuedConnection);
    };
    in.onYear = [self] {
        if (!self) return;
        const QDate next = self->month_.addYears(1);
        QMetaObject::invokeMethod(self, [self, next] { if (self) self->showMonth(next); }, Qt::QueuedConnection);
    };
    auto* mini = new KCalMiniMonth(in, this);
    mini->setObjectName(QStringLiteral("kcal-picker-month"));
    mini->setMinimumSize(280, mini->sizeHint().height());
    if (mini_) {
        body_->replaceWidget(mini_, mini);
        // Hidden at once, since deleteLater keeps the old widget until the event loop runs and it
        // would otherwise stay visible beside the new one.
        mini_->hide();
        mini_->deleteLater();
    } else {
        body_->addWidget(mini);
    }
    mini_ = mini;
    ok_->setEnabled(chosen_.isValid());
}

void KCalPickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // An edge of its own, so the box stands apart from a white page under it.
    p.setPen(QPen(Tone::slate300, 1));
    // The half-pixel inset centres the one-pixel pen on the outermost pixels, so the whole edge
    // lies inside the widget.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace quilta
