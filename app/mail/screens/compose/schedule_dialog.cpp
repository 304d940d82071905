/*
 * Lets the user settle on one moment and hands it back through a callback. The quick moments are
 * computed once in the constructor, while confirming reads the clock again. Chips, pickers and
 * outside callers all end in choose, which stores the moment with its quick index and refreshes
 * the button text and chips, so these cannot drift apart. The date picker opens the time picker,
 * and only both answers together change the moment. showScheduleDialog owns the lifetime: the
 * dialog deletes itself on closing, after its result was passed on.
 */
#include "mail/screens/compose/schedule_dialog.h"

#include "core/base/clock.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// The QPointer turns null by itself when the dialog is deleted, so current() needs no clearing on
// close.
QPointer<ScheduleDialog>& scheduleDialogOpen() {
    static QPointer<ScheduleDialog> open;
    return open;
}
QDateTime scheduleNow() { return QDateTime::fromMSecsSinceEpoch(quilta::Clock::I().nowMs()).toLocalTime(); }
}  // namespace

ScheduleMoments ScheduleMoments::at(const QDateTime& now) {
    ScheduleMoments m;
    m.now = now;
    m.inOneHour = now.addSecs(3600);
    // Built from the calendar date instead of adding 24 hours, so it stays 08:00 when the clocks
    // change overnight.
    m.tomorrow8 = QDateTime(now.date().addDays(1), QTime(8, 0, 0), now.timeSpec());
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. Wednesday gives (8 - 3) % 7 = 5 days and
    // Sunday 1; Monday gives 0, which becomes 7, so on a Monday the pick is next week's even
    // before 08:00.
    int d = (8 - now.date().dayOfWeek()) % 7;
    if (d == 0) d = 7;
    m.monday8 = QDateTime(now.date().addDays(d), QTime(8, 0, 0), now.timeSpec());
    m.last = now.addSecs(31536000);
    return m;
}

// The bound is inclusive: at 10:00:00 a choice of 10:00:30 passes and 10:00:29 does not.
bool ScheduleMoments::acceptable(const QDateTime& chosen, const QDateTime& now) { return chosen >= now.addSecs(30); }

QString fmtWhen(const QDateTime& when) { return monthDayTime(when); }

ScheduleDialog::ScheduleDialog(QWidget* parent, const QDateTime& initial, const QString& confirmLabel, const QString& title,
                               const QString& warning)
    : QDialog(parent), moments_(ScheduleMoments::at(scheduleNow())), chosen_(initial), warning_(warning) {
    setObjectName(QStringLiteral("lettra-schedule-dialog"));
    setWindowTitle(title);
    const KTokens& t = lettraTheme().tokens;
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(mailColor(t.surface).name()));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto* head = new QLabel(title, this);
    head->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    col->addWidget(head);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    const QStringList keys{QStringLiteral("app_sch_in1h"), QStringLiteral("sch_tomorrow8"), QStringLiteral("app_sch_monday8")};
    // The index i ties three things together: the order of the moments in takeQuick and setChosen,
    // and the object name by which refresh finds the chip. A reordered list has to change in all
    // of them.
    for (int i = 0; i < keys.size(); ++i) {
        auto* chip = new KChip(L::t(keys.at(i)), this);
        chip->setObjectName(QStringLiteral("lettra-schedule-quick-%1").arg(i));
        connect(chip, &QAbstractButton::clicked, this, [this, i] { takeQuick(i); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    col->addLayout(chips);
    auto* label = new QLabel(L::t(QStringLiteral("sch_datetime")), this);
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(mailColor(t.muted).name()));
    col->addWidget(label);
    dateButton_ = new QPushButton(this);
    dateButton_->setObjectName(QStringLiteral("lettra-schedule-date"));
    dateButton_->setIcon(KIcon::icon(QStringLiteral("calendar"), 18, mailColor(t.accent)));
    connect(dateButton_, &QPushButton::clicked, this, &ScheduleDialog::openPicker);
    col->addWidget(dateButton_);
    if (!warning_.isEmpty()) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(this);
        icon->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("alert"), 18, QColor(0xE6, 0x51, 0x00))));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* warn = new QLabel(warning_, this);
        warn->setObjectName(QStringLiteral("lettra-schedule-warning"));
        warn->setWordWrap(true);
        warn->setStyleSheet(QStringLiteral("font-size: 13px; color: #e65100;"));
        row->addWidget(warn, 1);
        col->addLayout(row);
    }
    auto* note = new QLabel(L::t(QStringLiteral("sch_limit_note")), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(mailColor(t.muted).name()));
    col->addWidget(note);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(L::t(QStringLiteral("cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    confirm_ = new QPushButton(confirmLabel, this);
    confirm_->setObjectName(QStringLiteral("lettra-schedule-confirm"));
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &ScheduleDialog::tryConfirm);
    actions->addWidget(confirm_);
    col->addLayout(actions);
    setMinimumWidth(420);
    // Comes last because refresh needs the date button and the chips to exist; it also marks the
    // chip that matches the initial moment.
    setChosen(chosen_);
}

ScheduleDialog* ScheduleDialog::current() { return scheduleDialogOpen(); }

QString ScheduleDialog::warningText() const { return warning_; }

void ScheduleDialog::refresh() {
    dateButton_->setText(longDate(chosen_));
    // The quick chip of the chosen moment shows chosen, the others not (none for a picked one).
    for (int i = 0; i < 3; ++i)
        if (auto* chip = findChild<KChip*>(QStringLiteral("lettra-schedule-quick-%1").arg(i))) chip->setChecked(i == quick_);
}

void ScheduleDialog::choose(const QDateTime& when, int quick) {
    chosen_ = when;
    quick_ = quick;
    refresh();
}

void ScheduleDialog::setChosen(const QDateTime& when) {
    // A moment set from outside or picked shows the first quick pick that is that moment.
    const QList<QDateTime> quick{moments_.inOneHour, moments_.tomorrow8, moments_.monday8};
    // indexOf yields -1 without a match, which is just what quick_ uses for none. The match is to
    // the millisecond: a dialog opened at 14:20:35 has its first quick moment at 15:20:35, so a
    // picked 15:20 marks no chip.
    choose(when, int(quick.indexOf(when)));
}

// The index is passed on instead of being looked up by moment, so on a Sunday a click on the
// Monday chip marks that chip and not the equal one for tomorrow.
void ScheduleDialog::takeQuick(int which) {
    choose(which == 0 ? moments_.inOneHour : which == 1 ? moments_.tomorrow8 : moments_.monday8, which);
}

void ScheduleDialog::takePicked(std::optional<QDate> date, std::optional<QTime> time) {
    if (!date || !time) return;
    // Seconds are cut to 0 and the time spec of the previous choice is kept.
    setChosen(QDateTime(*date, QTime(time->hour(), time->minute(), 0), chosen_.timeSpec()));
}

bool ScheduleDialog::tryConfirm() {
    // Checked against the present time, not moments_.now, as the dialog may have been open for
    // long. Opened at 09:00, "in one hour" means 10:00; confirmed at 09:59:45 it is only 15 s
    // ahead and is refused.
    if (!ScheduleMoments::acceptable(chosen_, scheduleNow())) {
        MailMessageBar::I().toast(L::t(QStringLiteral("sch_future")), true);
        return false;
    }
    accept();
    return true;
}

void ScheduleDialog::openPicker() {
    const QDateTime now = moments_.now;
    auto* dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("lettra-schedule-date-picker"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(dlg);
    auto* cal = new QCalendarWidget(dlg);
    cal->setDateRange(now.date(), moments_.last.date());
    // A choice already in the past lies before the calendar's range, so today is preselected
    // instead.
    cal->setSelectedDate(chosen_ < now ? now.date() : chosen_.date());
    col->addWidget(cal);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    col->addWidget(box);
    QPointer<ScheduleDialog> self(this);
    connect(dlg, &QDialog::finished, this, [self, cal](int result) {
        if (!self || result != QDialog::Accepted) return;
        // Taken by value now: the calendar belongs to the first picker, which is deleted on close
        // and is gone by the time the second one ends. Cancelling either picker leaves the chosen
        // moment as it was.
        const QDate date = cal->selectedDate();
        auto* tdlg = new QDialog(self);
        tdlg->setObjectName(QStringLiteral("lettra-schedule-time-picker"));
        tdlg->setAttribute(Qt::WA_DeleteOnClose);
        auto* tcol = new QVBoxLayout(tdlg);
        auto* edit = new QTimeEdit(QTime(self->chosen_.time().hour(), self->chosen_.time().minute()), tdlg);
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        tcol->addWidget(edit);
        auto* tbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, tdlg);
        connect(tbox, &QDialogButtonBox::accepted, tdlg, &QDialog::accept);
        connect(tbox, &QDialogButtonBox::rejected, tdlg, &QDialog::reject);
        tcol->addWidget(tbox);
        connect(tdlg, &QDialog::finished, self, [self, edit, date](int r) {
            if (self && r == QDialog::Accepted) self->takePicked(date, edit->time());
        });
        tdlg->open();
    });
    dlg->open();
}

ScheduleDialog* showScheduleDialog(QWidget* parent, const QDateTime& initial, const QString& confirmLabel, const QString& title,
                                   const QString& warning, std::function<void(std::optional<QDateTime>)> onDone) {
    auto* dlg = new ScheduleDialog(parent, initial, confirmLabel, title, warning);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    scheduleDialogOpen() = dlg;
    // finished is emitted before the deletion on close takes effect, so the dialog can still be
    // asked for its moment. Cancel and Escape both give nullopt.
    QObject::connect(dlg, &QDialog::finished, dlg, [dlg, onDone](int result) {
        if (onDone) onDone(result == QDialog::Accepted ? std::optional<QDateTime>(dlg->chosen()) : std::nullopt);
    });
    // open() returns at once; the answer comes only through onDone, and the returned pointer holds
    // only until the dialog closes.
    dlg->open();
    return dlg;
}

}  // namespace lettra
