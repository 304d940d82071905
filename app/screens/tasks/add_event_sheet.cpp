/*
 * Shows a form for scheduling a single event or a short series, and hands the whole series to the
 * task store in one call. The values live in members rather than in the widgets: most setters
 * store a value and call rebuild(), which discards the form's widgets and creates them again from
 * those members. Typed text is therefore copied into its members on each edit. The preview and
 * submit() both read dates(), so the user sees the same days that are sent. The pickers and
 * submit() are coroutines that check after waiting whether the sheet still exists.
 */
#include "screens/tasks/add_event_sheet.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "screens/tasks/task_common.h"
#include "screens/tasks/task_form_parts.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QString kAesInputCss = QStringLiteral(
    "QLineEdit, QPlainTextEdit { background: white; border: 1px solid #CBD5E1; border-radius: 8px; padding: 6px 8px; font-size: 14px;"
    " color: #0F172A; } QLineEdit:disabled, QPlainTextEdit:disabled { background: #F8FAFC; color: #64748B; }");

}  // namespace

// Turns a repeat choice into day keys. For "weekly" with count 3 the result is the start day, then
// 7 and 14 days later; any other repeating value steps by one day. The count has no effect on
// "weekdays", which takes the days of the week holding dayKey, nor on "none". A key that cannot be
// parsed comes back unchanged as the only entry.
QStringList eventSeriesDates(const QString& repeat, const QString& dayKey, int count) {
    if (repeat == QLatin1String("weekdays")) return weekdaysOfWeek(dayKey);
    const std::optional<QDate> date = parseDayKey(dayKey);
    if (repeat == QLatin1String("none") || !date) return {dayKey};
    const int step = repeat == QLatin1String("weekly") ? 7 : 1;
    QStringList out;
    for (int i = 0; i < count; ++i) out << dayKeyOf(date->addDays(qint64(i) * step));
    return out;
}

// The number covers all dates, but only the first three are listed. Five dates give "5 event(s): "
// followed by three days and an ellipsis.
QString eventSeriesPreview(const QStringList& dates) {
    QStringList shown;
    for (int i = 0; i < qMin(3, int(dates.size())); ++i) shown << formatFormDate(dates[i]);
    return QString::number(dates.size()) + quilta::tr(" evento(s): ", "件: ", " event(s): ") + shown.join(QStringLiteral(" · ")) +
           (dates.size() > 3 ? QStringLiteral(" …") : QString());
}

AddEventSheet::AddEventSheet(const QString& dayKey, std::function<void()> close, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
    setObjectName(QStringLiteral("addEventSheet"));
    // A key that does not parse falls back to today. A good one is trimmed and cut to its first 10
    // characters, so anything after the day is dropped.
    date_ = parseDayKey(dayKey) ? dayKey.trimmed().left(10) : todayKey();
    // The signed-in user is the default assignee, but only with a positive id; otherwise
    // responsible_ keeps its initial value.
    if (const qint64 me = Session::I().userId(); me > 0) responsible_ = me;
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(16, 8, 16, 16);
    body_->setSpacing(8);
    rebuild();
}

// Makes rebuild() return at once if it is reached while the sheet is being torn down.
AddEventSheet::~AddEventSheet() { alive_ = false; }

// A title of spaces alone counts as empty. The submitting_ test stops a second click from sending
// the same series twice.
bool AddEventSheet::canSubmit() const { return !submitting_ && !titleText_.trimmed().isEmpty(); }

void AddEventSheet::setDate(const QString& dayKey) {
    date_ = dayKey;
    rebuild();
}

// Changing the start always moves the end to plusOneHour() of it, even if the user had picked
// another end. setEnd() does not touch the start, so a different length has to be chosen after the
// start.
void AddEventSheet::setStart(const QString& time) {
    start_ = time;
    end_ = plusOneHour(time);
    rebuild();
}

void AddEventSheet::setEnd(const QString& time) {
    end_ = time;
    rebuild();
}

// The type is locked once a submission has begun, since the series has already been filled from
// it.
void AddEventSheet::setType(const QString& type) {
    if (submitting_) return;
    type_ = type;
    rebuild();
}

void AddEventSheet::setRepeat(const QString& repeat) {
    if (submitting_) return;
    repeat_ = repeat;
    rebuild();
}

void AddEventSheet::stepCount(int delta) {
    const int next = count_ + delta;
    // A step out of the 1 to 12 range is dropped: at 12 a further +1 leaves the count as it is and
    // skips the rebuild. The plus and minus buttons are disabled at the same limits.
    if (next < 1 || next > 12) return;
    count_ = next;
    rebuild();
}

void AddEventSheet::setResponsible(std::optional<qint64> id) {
    responsible_ = id;
    rebuild();
}

QCoro::Task<void> AddEventSheet::pickDay() {
    if (submitting_) co_return;
    // The sheet can be closed and destroyed while the picker is open, so the guarded pointer is
    // tested before any member is used again.
    QPointer<AddEventSheet> self(this);
    // The copy lives in the coroutine's frame, so the picker's starting value stays the same even
    // if date_ changes during the wait.
    const QString current = date_;
    const std::optional<QString> day = co_await pickDate(this, current);
    // An empty result means no day was chosen, and the old one stays.
    if (self && day) self->setDate(*day);
}

QCoro::Task<void> AddEventSheet::pickStart() {
    if (submitting_) co_return;
    QPointer<AddEventSheet> self(this);
    const QString current = start_;
    const std::optional<QString> time = co_await pickTime(this, current);
    // Goes through setStart(), so picking a start also resets the end.
    if (self && time) self->setStart(*time);
}

QCoro::Task<void> AddEventSheet::pickEnd() {
    if (submitting_) co_return;
    QPointer<AddEventSheet> self(this);
    const QString current = end_;
    const std::optional<QString> time = co_await pickTime(this, current);
    if (self && time) self->setEnd(*time);
}

QCoro::Task<void> AddEventSheet::submit() {
    if (!canSubmit()) co_return;
    QPointer<AddEventSheet> self(this);
    // Set before the first wait and followed by a rebuild, so the form is already locked and shows
    // the spinner while the store works.
    submitting_ = true;
    rebuild();
    // Everything is gathered before the wait, so the call to the store no longer depends on the
    // sheet's members. The title and description are trimmed here, while the form keeps them as
    // typed.
    TaskStore::EventSeries series;
    series.assignedUserId = responsible_;
    series.dates = dates();
    series.description = descriptionText_.trimmed();
    series.endTime = end_;
    series.startTime = start_;
    series.title = titleText_.trimmed();
    series.type = type_;
    const int created = co_await ChatController::I().taskStore().addEventSeries(std::move(series));
    // The sheet may have been destroyed during the wait. From here on members are reached through
    // self only.
    if (!self) co_return;
    if (created == 0) {
        // Nothing was created: keep the sheet and its values so the user can try again.
        self->submitting_ = false;
        self->rebuild();
        co_return;
    }
    emit self->closed();
    // A receiver of closed() may delete the sheet, so the pointer is tested again before the close
    // callback is used.
    if (self && self->close_) self->close_();
}

void AddEventSheet::rebuild() {
    if (!alive_) return;
    while (QLayoutItem* item = body_->takeAt(0)) {
        // rebuild() is often called from a signal of one of these very widgets, such as the plus
        // button. Deleting it at once would destroy the sender while its signal is still being
        // handled, so deletion waits for the event loop.
        if (QWidget* w = item->widget()) w->deleteLater();
        else if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        // takeAt() hands over ownership of the layout item, not of its widget, so the item is
        // deleted separately. Spacers have neither widget nor layout and need only this.
        delete item;
    }
    const bool on = !submitting_;
    // Header with the close button.
    auto* head = new QWidget;
    auto* hr = new QHBoxLayout(head);
    hr->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(s(QStringLiteral("hc_schedule_event")));
    title->setStyleSheet(QStringLiteral("color: #0F172A; font-size: 16px; font-weight: 700;"));
    hr->addWidget(title, 1);
    auto* closeBtn = new IconBtn(QStringLiteral("close"));
    closeBtn->setObjectName(QStringLiteral("add-event-close"));
    closeBtn->setToolTip(s(QStringLiteral("common_cancel")));
    closeBtn->setEnabled(on);
    connect(closeBtn, &IconBtn::clicked, this, [this] {
        if (close_) close_();
    });
    hr->addWidget(closeBtn);
    body_->addWidget(head);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    body_->addWidget(line);

    body_->addWidget(new FieldLabel(s(QStringLiteral("event_field_title"))));
    title_ = new QLineEdit(titleText_);
    title_->setObjectName(QStringLiteral("add-event-title"));
    title_->setStyleSheet(kAesInputCss);
    title_->setEnabled(on);
    // Typing updates the member and the submit button without a rebuild, which would replace the
    // field being typed in and lose its cursor. submitBtn_ is tested because the button is created
    // later than this field.
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
        titleText_ = text;
        if (submitBtn_) submitBtn_->setEnabled(canSubmit());
    });
    body_->addWidget(title_);
    body_->addWidget(new FieldLabel(s(QStringLiteral("event_field_description"))));
    description_ = new QPlainTextEdit(descriptionText_);
    description_->setObjectName(QStringLiteral("add-event-description"));
    description_->setStyleSheet(kAesInputCss);
    description_->setFixedHeight(64);
    description_->setEnabled(on);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (description_) descriptionText_ = description_->toPlainText();
    });
    body_->addWidget(description_);
    // These stay empty during a submission, so the date and time fields have no picker to open.
    std::function<void()> tapDate, tapStart, tapEnd;
    if (on) {
        tapDate = [this] { fireAndForget(pickDay()); };
        tapStart = [this] { fireAndForget(pickStart()); };
        tapEnd = [this] { fireAndForget(pickEnd()); };
    }
    auto* date = new PickerField(s(QStringLiteral("event_label_date")), formatFormDate(date_), QStringLiteral("calendar_today"), tapDate);
    date->setObjectName(QStringLiteral("add-event-date"));
    body_->addWidget(date);
    auto* times = new QWidget;
    auto* tr2 = new QHBoxLayout(times);
    tr2->setContentsMargins(0, 0, 0, 0);
    auto* start = new PickerField(s(QStringLiteral("event_field_start")), start_, QStringLiteral("schedule"), tapStart);
    start->setObjectName(QStringLiteral("add-event-start"));
    auto* end = new PickerField(s(QStringLiteral("event_field_end")), end_, QStringLiteral("schedule"), tapEnd);
    end->setObjectName(QStringLiteral("add-event-end"));
    tr2->addWidget(start, 1);
    tr2->addWidget(end, 1);
    body_->addWidget(times);
    body_->addWidget(new FieldLabel(s(QStringLiteral("event_field_type"))));
    body_->addWidget(new ChoiceChips({{QStringLiteral("event"), s(QStringLiteral("event_type_event"))},
                                      {QStringLiteral("meeting"), s(QStringLiteral("event_type_meeting"))},
                                      {QStringLiteral("task"), s(QStringLiteral("event_type_task"))}},
                                     type_, [this](const QString& v) { setType(v); }, on));
    body_->addWidget(new FieldLabel(s(QStringLiteral("event_repeat"))));
    // The first string of each pair is what setRepeat() stores and what the comparisons below and
    // in eventSeriesDates() expect. The translated label is only for display.
    body_->addWidget(new ChoiceChips({{QStringLiteral("none"), s(QStringLiteral("event_repeat_none"))},
                                      {QStringLiteral("daily"), s(QStringLiteral("event_repeat_daily"))},
                                      {QStringLiteral("weekly"), s(QStringLiteral("event_repeat_weekly"))},
                                      {QStringLiteral("weekdays"), s(QStringLiteral("event_repeat_weekdays"))}},
                                     repeat_, [this](const QString& v) { setRepeat(v); }, on));
    // Only these two choices use the count. count_ is kept when the row disappears, so switching
    // back shows the earlier number.
    if (repeat_ == QLatin1String("daily") || repeat_ == QLatin1String("weekly")) {
        auto* counter = new QWidget;
        auto* cr = new QHBoxLayout(counter);
        cr->setContentsMargins(0, 0, 0, 0);
        cr->addWidget(new QLabel(s(QStringLiteral("event_occurrences"))), 1);
        auto* minus = new QPushButton(QStringLiteral("−"));
        minus->setObjectName(QStringLiteral("add-event-minus"));
        minus->setToolTip(QStringLiteral("−"));
        minus->setEnabled(count_ > 1);
        connect(minus, &QPushButton::clicked, this, [this] { stepCount(-1); });
        auto* count = new QLabel(QString::number(count_));
        count->setObjectName(QStringLiteral("add-event-count"));
        auto* plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("add-event-plus"));
        plus->setToolTip(QStringLiteral("+"));
        plus->setEnabled(count_ < 12);
        connect(plus, &QPushButton::clicked, this, [this] { stepCount(1); });
        for (QPushButton* b : {minus, plus}) {
            b->setFixedSize(30, 30);
            b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #CBD5E1; border-radius: 15px; background: white; font-size: 15px; }"
                                            " QPushButton:disabled { color: #CBD5E1; }"));
        }
        cr->addWidget(minus);
        cr->addWidget(count);
        cr->addWidget(plus);
        body_->addWidget(counter);
    }
    if (repeat_ != QLatin1String("none")) {
        auto* preview = new QLabel(eventSeriesPreview(dates()));
        preview->setObjectName(QStringLiteral("add-event-preview"));
        preview->setTextFormat(Qt::PlainText);
        preview->setWordWrap(true);
        preview->setStyleSheet(QStringLiteral("color: #475569; font-size: 12px;"));
        body_->addWidget(preview);
    }
    body_->addWidget(new AssigneePicker(responsible_, [this](std::optional<qint64> id) { setResponsible(id); }, on));
    QWidget* submitWidget;
    // While submitting, a box with a spinner takes the button's place under the same object name,
    // so submitBtn_ may point to either of them.
    if (submitting_) {
        auto* busy = new QWidget;
        busy->setStyleSheet(QStringLiteral("background: #2563EB; border-radius: 8px;"));
        busy->setFixedHeight(40);
        auto* bl = new QHBoxLayout(busy);
        bl->addWidget(new Spinner(16), 0, Qt::AlignCenter);
        submitWidget = busy;
    } else {
        auto* button = new KButton(s(QStringLiteral("hc_schedule")), KButton::Kind::Filled);
        button->setEnabled(canSubmit());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &KButton::clicked, this, [this] { fireAndForget(submit()); });
        submitWidget = button;
    }
    submitWidget->setObjectName(QStringLiteral("add-event-submit"));
    submitBtn_ = submitWidget;
    body_->addSpacing(6);
    body_->addWidget(submitWidget);
}

// The day key is taken by value because a coroutine can outlive its caller's arguments. The
// builder keeps its own copy too, and closing the sheet passes back an empty QVariant, so there is
// no result to read.
QCoro::Task<void> showAddEventSheet(QWidget* context, QString dayKey) {
    const SheetBuilder builder = [dayKey](const SheetCloser& close) -> QWidget* {
        return new AddEventSheet(dayKey, [close] { close(QVariant()); });
    };
    SheetOptions options;
    options.useSafeArea = true;
    options.maxWidth = 560;
    co_await showAdaptiveSheet(context, builder, options);
}

}  // namespace quilta
