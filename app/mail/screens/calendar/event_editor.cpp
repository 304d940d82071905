/*
 * Shows a form for one calendar event and saves or deletes it through the mail API. The draft is
 * the single source of truth: pickers, boxes and chips write to it and then call refresh(), which
 * copies it back to the widgets and decides what is visible. Text fields go the other way, being
 * read into the draft by takeTexts() when needed. The editor ends by emitting closed(), with true
 * after a save or delete and false on Back; done_ is set just before, and blocks further attempts
 * to start any of these.
 */
#include "mail/screens/calendar/event_editor.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/calendar/cal_canvas.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_top_bar.h"
#include "mail/widgets/message_bar_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

QString edText(const char* key) { return L::t(QString::fromLatin1(key)); }

// Reads an id that may come with spaces around it: " 12 " gives 12. Missing or non-numeric text
// gives 0, so callers get a number in every case.
int edIdOf(const QJsonObject& o) {
    bool ok = false;
    const int n = rd::text(o.value(QLatin1String("id"))).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QLabel* edCaption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1; margin-top: 10px;").arg(calArgb(lettraTheme().tokens.muted).name()));
    return l;
}

// Makes a button that looks like an input field. Its text is set by refresh() and a click opens a
// picker, so the user cannot type an invalid date or time.
QPushButton* edTapField(const QString& icon, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* b = new QPushButton(parent);
    b->setIcon(KIcon::icon(icon, 18, calArgb(t.muted)));
    b->setIconSize(QSize(18, 18));
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; font-size: 15px; color: %1; background: %2;"
                                    " border: 1px solid %3; border-radius: 10px; }")
                         .arg(calArgb(t.text).name(), calArgb(t.surface).name(), calArgb(t.border).name()));
    return b;
}

QString edFieldStyle() {
    const KTokens& t = lettraTheme().tokens;
    return QStringLiteral("font-size: 15px; color: %1; background: %2; border: 1px solid %3; border-radius: 10px; padding: 8px 10px;")
        .arg(calArgb(t.text).name(), calArgb(t.surface).name(), calArgb(t.border).name());
}

// Runs a modal dialog and returns only when it closes, with no value on Cancel. The dialog lives
// on the stack and owns its children, so the selected date is read before the function returns and
// they are destroyed.
std::optional<QDate> edDefaultDatePicker(QWidget* parent, QDate selected, QDate first, QDate last) {
    QDialog dlg(parent);
    auto* lay = new QVBoxLayout(&dlg);
    auto* cal = new QCalendarWidget(&dlg);
    cal->setFirstDayOfWeek(Qt::Sunday);
    // The range is set before the selection, because the selected day has to lie within it.
    cal->setDateRange(first, last);
    cal->setSelectedDate(selected);
    lay->addWidget(cal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(edText("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Activating a day, by double click or Enter, accepts the dialog without the need to press OK.
    QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    lay->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return cal->selectedDate();
}

// Works like the date picker, in hours and minutes on a 24-hour clock. Cancel gives no value,
// which the caller takes as leaving the time alone.
std::optional<QTime> edDefaultTimePicker(QWidget* parent, QTime initial) {
    QDialog dlg(parent);
    auto* lay = new QVBoxLayout(&dlg);
    auto* edit = new QTimeEdit(initial, &dlg);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    lay->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(edText("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return edit->time();
}

}  // namespace

// Returns a reference to a shared function, so assigning to it replaces the dialog for every
// editor in the process. A replacement must keep the contract: the arguments are parent, selected,
// first and last date, and an empty result means cancelled. timePicker() follows the same pattern.
std::function<std::optional<QDate>(QWidget*, QDate, QDate, QDate)>& EventEditor::datePicker() {
    static std::function<std::optional<QDate>(QWidget*, QDate, QDate, QDate)> fn = edDefaultDatePicker;
    return fn;
}

std::function<std::optional<QTime>(QWidget*, QTime)>& EventEditor::timePicker() {
    static std::function<std::optional<QTime>(QWidget*, QTime)> fn = edDefaultTimePicker;
    return fn;
}

// The draft is made first because build() fills fields and lists from it. refresh() comes last, as
// it uses the widgets from build() without checking them, apart from the delete button.
EventEditor::EventEditor(AppState& session, const std::optional<cal::Ev>& event, const QDate& date, const QJsonObject& audiences,
                         QWidget* parent)
    : QWidget(parent), session_(session), draft_(cal::EventDraft::make(event, date, audiences)) {
    setObjectName(QStringLiteral("lettra-cal-editor"));
    build();
    refresh();
}

// Creates all widgets once; later changes only show, hide or update them. The lists of calendars,
// people and departments are filled here from the draft and are not read again for the boxes
// afterwards.
void EventEditor::build() {
    const KTokens& t = lettraTheme().tokens;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, calArgb(t.background));
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // App bar.
    auto* bar = new MailTopBar(QMargins(6, 0, 12, 0), this);
    QHBoxLayout* barRow = bar->row();
    bar->addLead(QStringLiteral("back"), edText("back"), [this] {
        // A second press, or one after a finished save or delete, does nothing, so the host is not
        // asked twice to take the page away.
        if (done_) return;
        done_ = true;
        emit closed(false);
    });
    bar->addTitle(draft_.event ? edText("cal_edit_event") : edText("cal_new_event"));
    topSave_ = new QPushButton(edText("save"), bar);
    topSave_->setObjectName(QStringLiteral("lettra-cal-save-top"));
    topSave_->setFlat(true);
    topSave_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; font-size: 14px; border: none; padding: 8px 12px; }"
                                           " QPushButton:disabled { color: %2; }").arg(calArgb(t.accent).name(), calArgb(t.muted).name()));
    connect(topSave_, &QPushButton::clicked, this, [this] { quilta::fireAndForget(save()); });
    barRow->addWidget(topSave_);
    col->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* form = new QVBoxLayout(page);
    form->setContentsMargins(20, 6, 20, 40);
    form->setSpacing(6);
    scroll->setWidget(page);
    col->addWidget(scroll, 1);

    form->addWidget(edCaption(edText("cal_ev_title"), page));
    title_ = new QLineEdit(draft_.title, page);
    title_->setObjectName(QStringLiteral("lettra-cal-title"));
    title_->setPlaceholderText(edText("cal_ev_title_ph"));
    title_->setStyleSheet(edFieldStyle());
    form->addWidget(title_);

    // Visibility and the company box.
    visibility_ = new QWidget(page);
    auto* vis = new QVBoxLayout(visibility_);
    vis->setContentsMargins(0, 0, 0, 0);
    vis->setSpacing(6);
    vis->addWidget(edCaption(edText("cal_visibility"), visibility_));
    scope_ = new QComboBox(visibility_);
    scope_->setObjectName(QStringLiteral("lettra-cal-scope"));
    // The label is for display only; the second argument is the value stored in the draft, which
    // refresh() looks up again with findData(). The other boxes here work the same way, with ids
    // as values in the calendar and department boxes.
    scope_->addItem(edText("cal_personal_only"), QStringLiteral("personal"));
    scope_->addItem(edText("cal_shared_agenda"), QStringLiteral("dorvex"));
    scope_->setMinimumHeight(40);
    // activated() is sent only when the user chooses an item. That lets refresh() call
    // setCurrentIndex() on these boxes without setting off the handlers again.
    connect(scope_, &QComboBox::activated, this, [this](int i) {
        const QString v = scope_->itemData(i).toString();
        draft_.scope = v.isEmpty() ? QStringLiteral("personal") : v;
        refresh();
    });
    vis->addWidget(scope_);
    company_ = new QFrame(visibility_);
    company_->setObjectName(QStringLiteral("lettra-cal-company"));
    company_->setStyleSheet(QStringLiteral("#lettra-cal-company { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                .arg(calArgb(t.panel).name(), calArgb(t.divider).name()));
    auto* box = new QVBoxLayout(company_);
    box->setContentsMargins(12, 4, 12, 12);
    box->setSpacing(6);
    box->addWidget(edCaption(edText("cal_agenda"), company_));
    calendar_ = new QComboBox(company_);
    calendar_->setObjectName(QStringLiteral("lettra-cal-calendar"));
    calendar_->setMinimumHeight(40);
    for (const QJsonObject& c : draft_.writable()) calendar_->addItem(rd::text(c.value(QLatin1String("name"))), edIdOf(c));
    connect(calendar_, &QComboBox::activated, this, [this](int i) {
        draft_.calendarId = calendar_->itemData(i).toInt();
        refresh();
    });
    box->addWidget(calendar_);
    box->addWidget(edCaption(edText("cal_invite_people"), company_));
    audience_ = new QComboBox(company_);
    audience_->setObjectName(QStringLiteral("lettra-cal-audience"));
    audience_->setMinimumHeight(40);
    audience_->addItem(edText("cal_no_extra_people"), QStringLiteral("everyone"));
    audience_->addItem(edText("cal_chosen_people"), QStringLiteral("people"));
    audience_->addItem(edText("cal_department"), QStringLiteral("department"));
    connect(audience_, &QComboBox::activated, this, [this](int i) {
        const QString v = audience_->itemData(i).toString();
        // An item without a value falls back to "everyone", so the draft never holds an empty
        // audience from this box.
        draft_.audience = v.isEmpty() ? QStringLiteral("everyone") : v;
        refresh();
    });
    box->addWidget(audience_);
    chipsRow_ = new QWidget(company_);
    new QGridLayout(chipsRow_);
    chipsRow_->layout()->setContentsMargins(0, 4, 0, 4);
    box->addWidget(chipsRow_);
    department_ = new QComboBox(company_);
    department_->setObjectName(QStringLiteral("lettra-cal-department"));
    department_->setMinimumHeight(40);
    for (const QJsonObject& d : draft_.listOf(QStringLiteral("departments"))) department_->addItem(rd::text(d.value(QLatin1String("name"))), edIdOf(d));
    connect(department_, &QComboBox::activated, this, [this](int i) {
        draft_.departmentId = department_->itemData(i).toInt();
        refresh();
    });
    box->addWidget(department_);
    auto* hint = new QLabel(edText("cal_linked_hint"), company_);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(calArgb(t.muted).name()));
    box->addWidget(hint);
    manage_ = new QPushButton(edText("cal_manage_agendas"), company_);
    manage_->setObjectName(QStringLiteral("lettra-cal-manage"));
    manage_->setFlat(true);
    manage_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; text-align: left; padding: 6px 0; }").arg(calArgb(t.accent).name()));
    connect(manage_, &QPushButton::clicked, this, [this] {
        const QString url = draft_.manageUrl();
        // The opener is a replaceable function that may be unset, so both it and the address are
        // tested before the call.
        if (!url.isEmpty() && calUrlOpener()) calUrlOpener()(QUrl(url));
    });
    box->addWidget(manage_);
    vis->addWidget(company_);
    form->addWidget(visibility_);
    // This has to wait until chipsRow_ has its grid layout, which rebuildChips() fetches.
    rebuildChips();

    // Dates.
    form->addWidget(edCaption(edText("cal_ev_date"), page));
    dateField_ = edTapField(QStringLiteral("calendar"), page);
    dateField_->setObjectName(QStringLiteral("lettra-cal-date"));
    connect(dateField_, &QPushButton::clicked, this, &EventEditor::pickDate);
    form->addWidget(dateField_);
    form->addWidget(edCaption(edText("cal_ev_end_date"), page));
    auto* endRow = new QHBoxLayout;
    endField_ = edTapField(QStringLiteral("calendar"), page);
    endField_->setObjectName(QStringLiteral("lettra-cal-end-date"));
    connect(endField_, &QPushButton::clicked, this, &EventEditor::pickEndDate);
    endRow->addWidget(endField_, 1);
    endClear_ = new KIconButton(QStringLiteral("x"), edText("cancel"), page, 18, 44);
    endClear_->setObjectName(QStringLiteral("lettra-cal-end-clear"));
    connect(endClear_, &QAbstractButton::clicked, this, &EventEditor::clearEndDate);
    endRow->addWidget(endClear_);
    form->addLayout(endRow);

    allDay_ = new QCheckBox(edText("cal_allday"), page);
    allDay_->setObjectName(QStringLiteral("lettra-cal-allday"));
    allDay_->setStyleSheet(QStringLiteral("font-size: 14px; color: %1; margin-top: 10px;").arg(calArgb(t.text).name()));
    // The box is set before the handler is connected. In the reverse order, an all-day event would
    // trigger toggled() here and run refresh() while the time fields, notes and save button do not
    // exist yet.
    allDay_->setChecked(draft_.allDay);
    connect(allDay_, &QCheckBox::toggled, this, [this](bool on) {
        draft_.setAllDay(on);
        refresh();
    });
    form->addWidget(allDay_);

    times_ = new QWidget(page);
    auto* tg = new QGridLayout(times_);
    tg->setContentsMargins(0, 0, 0, 0);
    tg->setHorizontalSpacing(12);
    tg->addWidget(edCaption(edText("cal_ev_start"), times_), 0, 0);
    tg->addWidget(edCaption(edText("cal_ev_end"), times_), 0, 1);
    startField_ = edTapField(QStringLiteral("clock"), times_);
    startField_->setObjectName(QStringLiteral("lettra-cal-start"));
    connect(startField_, &QPushButton::clicked, this, [this] { pickTime(true); });
    endTimeField_ = edTapField(QStringLiteral("clock"), times_);
    endTimeField_->setObjectName(QStringLiteral("lettra-cal-end"));
    connect(endTimeField_, &QPushButton::clicked, this, [this] { pickTime(false); });
    tg->addWidget(startField_, 1, 0);
    tg->addWidget(endTimeField_, 1, 1);
    tg->setColumnStretch(0, 1);
    tg->setColumnStretch(1, 1);
    timeError_ = new QLabel(edText("cal_ev_end_before_start"), times_);
    timeError_->setObjectName(QStringLiteral("lettra-cal-time-error"));
    timeError_->setStyleSheet(QStringLiteral("font-size: 12.5px; color: #d93025;"));
    timeError_->setWordWrap(true);
    // The message spans both columns below the two time fields. It is inside times_, so it
    // disappears together with them for an all-day event.
    tg->addWidget(timeError_, 2, 0, 1, 2);
    form->addWidget(times_);

    form->addWidget(edCaption(edText("cal_ev_location"), page));
    location_ = new QLineEdit(draft_.location, page);
    location_->setObjectName(QStringLiteral("lettra-cal-location"));
    location_->setPlaceholderText(edText("cal_ev_loc_ph"));
    location_->setStyleSheet(edFieldStyle());
    form->addWidget(location_);

    form->addWidget(edCaption(edText("cal_ev_color"), page));
    auto* swRow = new QHBoxLayout;
    swRow->setSpacing(0);
    // The buttons are appended in the order of cal::swatches(), and refresh() relies on this to
    // pair each button with its colour by index. Dropping the first character for the object name
    // turns a value such as "#1a73e8" into "1a73e8".
    for (const QString& sw : cal::swatches()) {
        auto* b = new QPushButton(page);
        b->setObjectName(QStringLiteral("lettra-cal-swatch-") + sw.mid(1));
        b->setFixedSize(44, 44);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, sw] { pickSwatch(sw); });
        swatches_.append(b);
        swRow->addWidget(b);
    }
    swRow->addStretch();
    form->addLayout(swRow);

    form->addWidget(edCaption(edText("cal_ev_notes"), page));
    notes_ = new QPlainTextEdit(draft_.notes, page);
    notes_->setObjectName(QStringLiteral("lettra-cal-notes"));
    notes_->setStyleSheet(edFieldStyle());
    // The notes field may grow from about three to six lines of its font, plus 20 pixels. With a
    // line spacing of 17 that is 17 * 3 + 20 = 71 up to 17 * 6 + 20 = 122 pixels.
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(line * 3 + 20);
    notes_->setMaximumHeight(line * 6 + 20);
    form->addWidget(notes_);

    save_ = new QPushButton(edText("save"), page);
    save_->setObjectName(QStringLiteral("lettra-cal-save"));
    save_->setMinimumHeight(44);
    save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; font-size: 14px; border: none;"
                                        " border-radius: 22px; margin-top: 16px; } QPushButton:disabled { background: %2; }")
                             .arg(calArgb(t.accent).name(), calArgb(t.border).name()));
    connect(save_, &QPushButton::clicked, this, [this] { quilta::fireAndForget(save()); });
    form->addWidget(save_);
    // A new event has nothing to delete, so the button is not made and delete_ stays null. Code
    // that uses it has to test for that.
    if (draft_.event) {
        delete_ = new QPushButton(edText("act_trash"), page);
        delete_->setObjectName(QStringLiteral("lettra-cal-delete"));
        delete_->setIcon(KIcon::icon(QStringLiteral("trash"), 18, QColor(0xd9, 0x30, 0x25)));
        delete_->setFlat(true);
        delete_->setStyleSheet(QStringLiteral("QPushButton { color: #d93025; font-weight: 600; border: none; padding: 10px; }"));
        connect(delete_, &QPushButton::clicked, this, &EventEditor::askDelete);
        form->addWidget(delete_);
    }
    form->addStretch();
}

// Makes one checkable chip per person in the draft's list, after discarding those from an earlier
// call. The cast is unchecked and depends on build() having given chipsRow_ a QGridLayout.
void EventEditor::rebuildChips() {
    auto* grid = static_cast<QGridLayout*>(chipsRow_->layout());
    for (QPushButton* b : std::as_const(chips_)) b->deleteLater();
    chips_.clear();
    const KTokens& t = lettraTheme().tokens;
    int i = 0;
    for (const QJsonObject& person : draft_.listOf(QStringLiteral("people"))) {
        const int id = edIdOf(person);
        auto* chip = new QPushButton(rd::text(person.value(QLatin1String("name"))), chipsRow_);
        // The id at the end of the object name is more than a label: refresh() parses it back to
        // decide whether the chip is checked. Changing this format means changing that code too.
        chip->setObjectName(QStringLiteral("lettra-cal-person-%1").arg(id));
        chip->setCheckable(true);
        chip->setChecked(draft_.people.contains(id));
        chip->setMinimumHeight(36);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 18px; padding: 0 14px;"
                                           " font-size: 13.5px; font-weight: 500; } QPushButton:checked { background: %4; color: %5; border: none; }")
                                .arg(calArgb(t.surface).name(), calArgb(t.muted).name(), calArgb(t.border).name(),
                                     calArgb(t.accentWeak).name(), calArgb(t.accentInk).name()));
        // The draft decides the final look: the click toggles the person there, and refresh() then
        // sets the chip to match, whatever the button did by itself.
        connect(chip, &QPushButton::clicked, this, [this, id] {
            draft_.togglePerson(id);
            refresh();
        });
        // Fills rows of three from left to right; the chip with index 4, for instance, goes to row
        // 4 / 3 = 1 and column 4 % 3 = 1.
        grid->addWidget(chip, i / 3, i % 3);
        chips_.append(chip);
        ++i;
    }
}

// The text fields have no change handlers, so the draft's title, location and notes are out of
// date while the user types. Code that depends on them must call this first, as refresh() and
// save() do.
void EventEditor::takeTexts() {
    draft_.title = title_->text();
    draft_.location = location_->text();
    draft_.notes = notes_->toPlainText();
}

// Copies the draft to the widgets, except for the three text fields, which it reads instead.
// Writing those back would disturb the cursor while the user is typing.
void EventEditor::refresh() {
    const KTokens& t = lettraTheme().tokens;
    visibility_->setVisible(draft_.showsVisibility());
    scope_->setCurrentIndex(scope_->findData(draft_.scope));
    company_->setVisible(draft_.scope == QLatin1String("dorvex"));
    // findData() gives -1 when the id is not in the list, and the box then shows no selection. The
    // audience box below instead falls back to index 0, "everyone".
    calendar_->setCurrentIndex(calendar_->findData(draft_.shownCalendarId()));
    audience_->setCurrentIndex(qMax(0, audience_->findData(draft_.audience)));
    // Chips appear only if the audience is "people" and there is somebody to choose. The
    // department box likewise needs at least one entry.
    const bool people = draft_.audience == QLatin1String("people") && !draft_.listOf(QStringLiteral("people")).isEmpty();
    chipsRow_->setVisible(people);
    for (QPushButton* chip : std::as_const(chips_)) {
        // Takes the part after the last hyphen, so "lettra-cal-person-42" gives 42.
        const int id = chip->objectName().section(QLatin1Char('-'), -1).toInt();
        chip->setChecked(draft_.people.contains(id));
    }
    department_->setVisible(draft_.audience == QLatin1String("department") && department_->count() > 0);
    department_->setCurrentIndex(department_->findData(draft_.shownDepartmentId()));
    manage_->setVisible(!draft_.manageUrl().isEmpty());
    const QString pattern = QStringLiteral("EEE, d MMM y");
    dateField_->setText(cal::fmt(pattern, draft_.date));
    endField_->setText(draft_.hasEndDate() ? cal::fmt(pattern, *draft_.endDate) : QStringLiteral("—"));
    // The clear button looks at the stored value itself rather than hasEndDate(), so a stored end
    // date can be removed even if the field above shows a dash.
    endClear_->setVisible(draft_.endDate.has_value());
    {
        // Without the blocker a changed check mark would send toggled(), whose handler changes the
        // draft and calls refresh() again from within refresh(). The blocker ends with this small
        // scope.
        const QSignalBlocker block(allDay_);
        allDay_->setChecked(draft_.allDay);
    }
    times_->setVisible(!draft_.allDay);
    startField_->setText(draft_.start.isEmpty() ? QStringLiteral("--:--") : draft_.start);
    endTimeField_->setText(draft_.end.isEmpty() ? QStringLiteral("--:--") : draft_.end);
    // The texts must be in the draft before problem() judges it on the next line.
    takeTexts();
    timeError_->setVisible(draft_.problem() == QLatin1String("cal_ev_end_before_start"));
    for (int i = 0; i < swatches_.size(); ++i) {
        const QString sw = cal::swatches().at(i);
        const bool on = sw == draft_.color;
        swatches_.at(i)->setIcon(on ? KIcon::icon(QStringLiteral("check"), 16, Qt::white) : QIcon());
        swatches_.at(i)->setIconSize(QSize(16, 16));
        swatches_.at(i)->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 15px; margin: 7px; border: %2; }")
                                           .arg(sw, on ? QStringLiteral("2px solid ") + calArgb(t.text).name() : QStringLiteral("none")));
    }
    // While a save is running, the save and delete buttons are disabled. A failed save clears the
    // flag and calls refresh() to enable them again.
    save_->setEnabled(!draft_.saving);
    topSave_->setEnabled(!draft_.saving);
    if (delete_) delete_->setEnabled(!draft_.saving);
}

// Offers the years around the current date, from 1 January five years back to 1 January five years
// ahead: a date in 2024 gives 1 January 2019 to 1 January 2029. Cancelling leaves the draft
// untouched.
void EventEditor::pickDate() {
    const QDate first(draft_.date.year() - 5, 1, 1);
    const QDate last(draft_.date.year() + 5, 1, 1);
    const std::optional<QDate> picked = datePicker()(this, draft_.date, first, last);
    if (!picked) return;
    draft_.date = *picked;
    refresh();
}

void EventEditor::pickEndDate() {
    const QDate first = draft_.date;
    const QDate last(draft_.date.year() + 5, 1, 1);
    // pickDate() can move the start past a stored end date. In that case the dialog opens on the
    // start date, since the old end lies before the first day allowed: with a start on the 10th
    // and an end on the 8th, the 10th is selected.
    const QDate selected = draft_.endDate && *draft_.endDate >= draft_.date ? *draft_.endDate : draft_.date;
    const std::optional<QDate> picked = datePicker()(this, selected, first, last);
    if (!picked) return;
    draft_.endDate = *picked;
    refresh();
}

void EventEditor::clearEndDate() {
    draft_.endDate.reset();
    refresh();
}

// Serves both time fields. An empty value opens the picker at 9:00; otherwise the minutes since
// midnight are split again, so 870 becomes 14:30. The hour is taken modulo 24 because 1440 minutes
// would give hour 24, which QTime does not accept.
void EventEditor::pickTime(bool start) {
    const QString value = start ? draft_.start : draft_.end;
    const int m = cal::toMin(value);
    const QTime initial = value.isEmpty() ? QTime(9, 0) : QTime((m / 60) % 24, m % 60);
    const std::optional<QTime> picked = timePicker()(this, initial);
    if (!picked) return;
    // The new time goes through the draft's own methods rather than straight into its fields, so
    // any rule linking start and end stays in one place.
    if (start) draft_.pickStart(picked->hour(), picked->minute());
    else draft_.pickEnd(picked->hour(), picked->minute());
    refresh();
}

void EventEditor::pickSwatch(const QString& colour) {
    draft_.color = colour;
    refresh();
}

// Checks the draft, sends it and closes the editor on success. A call is dropped if a save is
// already running or the editor has finished, which matters because two buttons start it.
QCoro::Task<void> EventEditor::save() {
    if (draft_.saving || done_) co_return;
    // Picks up what was typed since the last refresh(); otherwise the check and the request would
    // use old texts.
    takeTexts();
    const QString problem = draft_.problem();
    // A missing title has no message of its own in the form, so it is reported as a toast. Other
    // problems go through refresh(), which shows the label for an end before the start.
    if (problem == QLatin1String("cal_ev_need_title")) {
        MailMessageBar::I().toast(L::t(problem), true);
        co_return;
    }
    if (!problem.isEmpty()) {
        refresh();
        co_return;
    }
    // The flag is set before the first suspension, so a second click during the request finds it
    // and returns. The body is built beforehand as a local, so the request does not depend on the
    // editor staying alive.
    draft_.saving = true;
    refresh();
    const quilta::OrderedJsonObject body = draft_.body();
    QPointer<EventEditor> self(this);
    MailApi api(session_);
    try {
        co_await api.saveEvent(body);
        // The editor may have been destroyed while the request was running. Nothing that belongs
        // to it, including done_ and the draft, may be used until this test has passed.
        if (!self) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("cal_ev_saved")));
        done_ = true;
        emit closed(true);
    } catch (...) {
        if (!self) co_return;
        // A failure opens the form again with all entries kept, so the user can retry. After a
        // success the flag stays set, as the editor is about to close.
        draft_.saving = false;
        refresh();
        MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
    }
}

// Deletes nothing itself; remove() starts only if the answer is yes. The question is answered
// later, so the callback checks that the editor still exists.
void EventEditor::askDelete() {
    if (!draft_.event) return;
    QPointer<EventEditor> self(this);
    MailConfirm::ask(this, L::t(QStringLiteral("cal_ev_del_t")), L::t(QStringLiteral("cal_ev_del_m")), L::t(QStringLiteral("act_trash")), true,
                     [self](bool yes) {
                         if (yes && self) quilta::fireAndForget(self->remove());
                     });
}

QCoro::Task<void> EventEditor::remove() {
    if (!draft_.event || done_) co_return;
    // The id is copied into the coroutine before the wait, so the request does not read it from an
    // editor that may be gone.
    const QString id = draft_.event->event.id;
    QPointer<EventEditor> self(this);
    MailApi api(session_);
    try {
        co_await api.deleteEvent(id);
        if (!self) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("cal_ev_deleted")));
        done_ = true;
        emit closed(true);
    } catch (...) {
        // If the editor still exists after a failure, it stays open and shows the error. done_ is
        // still false, so the user can try again.
        if (!self) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
    }
}

}  // namespace lettra
