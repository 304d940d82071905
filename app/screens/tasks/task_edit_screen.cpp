/*
 * Holds the draft of one task in plain members and draws the whole page from them. loadForm()
 * fills the draft from the server, the fields, chips and pickers change it, and save() sends it
 * with the loaded form and pops the page with the result. What shows follows from form_, loading_,
 * saving_ and error_, so code that changes one of these calls rebuild() afterwards; typing is the
 * exception and works in place. rebuild() discards the input widgets, which is why typed text is
 * copied into titleText_ and descriptionText_ at once. The coroutines hold a QPointer to the page
 * and look at it after each wait, before they touch a member.
 */
#include "screens/tasks/task_edit_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "screens/tasks/task_common.h"
#include "screens/tasks/task_display.h"
#include "screens/tasks/task_form_parts.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QString kTesInputCss = QStringLiteral(
    "QLineEdit, QPlainTextEdit { background: white; border: 1px solid #CBD5E1; border-radius: 8px; padding: 6px 8px; font-size: 14px;"
    " color: #0F172A; } QLineEdit:disabled, QPlainTextEdit:disabled { background: #F8FAFC; color: #64748B; }");

// Cuts at the first blank: "2024-05-10 14:30:00" gives "2024-05-10" here and "14:30:00" from
// tesTimePart(). A value without a blank counts as a date alone, and an empty value gives two
// empty parts.
QString tesDatePart(const QString& dueAt) {
    const int blank = dueAt.indexOf(QLatin1Char(' '));
    return blank < 0 ? dueAt : dueAt.left(blank);
}

QString tesTimePart(const QString& dueAt) {
    const int blank = dueAt.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : dueAt.mid(blank + 1);
}

}  // namespace

// Rethrows the stored exception to sort it by type. The HTTP status is looked at before the error
// code, so a 403 gives the "forbidden" text whatever code came with it.
QString taskEditHumanize(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        if (e.status() == 403) return s(QStringLiteral("task_edit_forbidden"));
        if (e.status() == 404) return s(QStringLiteral("task_edit_error_not_found"));
        if (e.status() == 0) return apiErrorText(e.status(), e.message());
        // Some errors may carry their code only in the message, so the message stands in when the
        // code is empty. A code that is not in the list below ends up inside the generic text.
        const QString code = !e.code().isEmpty() ? e.code() : e.message();
        if (code == QLatin1String("title_required")) return s(QStringLiteral("task_edit_error_title_required"));
        if (code == QLatin1String("invalid_due_at")) return s(QStringLiteral("task_edit_error_invalid_due"));
        if (code == QLatin1String("invalid_priority")) return s(QStringLiteral("task_edit_error_invalid_priority"));
        if (code == QLatin1String("invalid_assignee")) return s(QStringLiteral("task_edit_error_invalid_assignee"));
        if (code == QLatin1String("nothing_to_update")) return s(QStringLiteral("task_edit_no_changes"));
        if (code == QLatin1String("task_not_found")) return s(QStringLiteral("task_edit_error_not_found"));
        return s(QStringLiteral("task_edit_error_generic"), {code.isEmpty() ? QStringLiteral("erro") : code});
    } catch (const std::exception& e) {
        return s(QStringLiteral("task_edit_error_generic"), {QString::fromUtf8(e.what())});
    } catch (...) {
    }
    // Reached with a null pointer, which skips the rethrow, and with a thrown value that is not a
    // std::exception.
    return s(QStringLiteral("task_edit_error_generic"), {QStringLiteral("erro")});
}

// With "2024-05-10 14:30:00" and the day "2024-05-12" the result is "2024-05-12 14:30:00"; the old
// seconds are replaced by ":00". From an empty value it is "2024-05-12 10:00:00".
QString taskDueWithDate(const QString& dueAt, const QString& dayKey) {
    const QString time = tesTimePart(dueAt);
    return dayKey + QLatin1Char(' ') + (time.size() >= 5 ? time.left(5) : QStringLiteral("10:00")) + QStringLiteral(":00");
}

// With "2024-05-10 14:30:00" and "09:15" the result is "2024-05-10 09:15:00". The time is put in
// as given, so it must come as HH:mm.
QString taskDueWithTime(const QString& dueAt, const QString& time) {
    QString date = tesDatePart(dueAt);
    if (date.isEmpty()) date = todayKey();
    return date + QLatin1Char(' ') + time + QStringLiteral(":00");
}

// "2024-05-10 14:30:00" becomes "2024/05/10 14:30" in Japanese, "05/10/2024 14:30" in English and
// "10/05/2024 14:30" in other languages. The pattern is tied to the start only, so seconds and
// whatever else follows are dropped.
QString taskDueShown(const QString& dueAt) {
    const QString t = dueAt.trimmed();
    if (t.isEmpty()) return {};
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2}))?"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) return t;
    const QString y = m.captured(1), mo = m.captured(2), d = m.captured(3);
    const QString lang = AppLang::current();
    QString out = lang == QLatin1String("ja")   ? y + QLatin1Char('/') + mo + QLatin1Char('/') + d
                  : lang == QLatin1String("en") ? mo + QLatin1Char('/') + d + QLatin1Char('/') + y
                                                : d + QLatin1Char('/') + mo + QLatin1Char('/') + y;
    if (t.size() > 10 && !m.captured(4).isEmpty()) out += QLatin1Char(' ') + m.captured(4) + QLatin1Char(':') + m.captured(5);
    return out;
}

TaskEditScreen::TaskEditScreen(QString taskId, QWidget* parent, bool start) : QWidget(parent), taskId_(std::move(taskId)) {
    const TaskFormFrame frame = buildTaskFormFrame(this, QStringLiteral("taskEdit"), 10);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    body_ = frame.body;
    banner_ = new TaskFormBanner(scroll_, QStringLiteral("task-edit-error"));
    // The first rebuild() needs bar_, body_ and banner_, so it comes after all of them are set. It
    // also puts the loading line on the page before the request starts.
    rebuild();
    // Without a start the page stays on its loading line, because loading_ begins as true and only
    // loadForm() lowers it.
    if (start) fireAndForget(loadForm());
}

TaskEditScreen::~TaskEditScreen() { alive_ = false; }

// False before the form is there, for a read-only form and while a save runs. The setters and
// pickers that ask it then do nothing.
bool TaskEditScreen::editable() const { return form_ && form_->canEdit && !saving_; }

void TaskEditScreen::setPriority(const QString& key) {
    if (!editable()) return;
    priority_ = key;
    rebuild();
}

// Zero and negative ids are dropped, so the draft's assignee can be exchanged here but not
// removed.
void TaskEditScreen::setAssigneeId(qint64 id) {
    if (id <= 0) return;
    assigneeId_ = id;
    rebuild();
}

// An empty dueAt_ is how the draft says "no due date"; the time and clear buttons are disabled by
// it.
void TaskEditScreen::clearDue() {
    if (!editable()) return;
    dueAt_.clear();
    rebuild();
}

QCoro::Task<void> TaskEditScreen::loadForm() {
    QPointer<TaskEditScreen> self(this);
    bool numeric = false;
    const qint64 id = taskId_.trimmed().toLongLong(&numeric);
    // An id that is not a whole number is answered as "not found" without a request. loading_ has
    // to be lowered here too, since it starts as true and would keep the loading line up.
    if (!numeric) {
        loading_ = false;
        error_ = s(QStringLiteral("task_edit_error_not_found"));
        rebuild();
        co_return;
    }
    loading_ = true;
    error_.reset();
    rebuild();
    try {
        const TaskEditForm form = co_await TasksApi::fetchEditForm(id);
        // The page may have been closed during the request; from here on its members may only be
        // touched when self still points to it.
        if (!self) co_return;
        form_ = form;
        titleText_ = form.title;
        descriptionText_ = form.description;
        priority_ = form.priority;
        dueAt_ = form.dueAt;
        assigneeId_ = form.assignedUserId;
        // The form is kept even when it may not be edited, so its values are shown in disabled
        // fields with this text in the banner.
        if (!form.canEdit) error_ = s(QStringLiteral("task_edit_forbidden"));
    } catch (...) {
        if (!self) co_return;
        error_ = taskEditHumanize(std::current_exception());
    }
    loading_ = false;
    rebuild();
}

QCoro::Task<void> TaskEditScreen::save() {
    // Two buttons lead here, the bar's and the one under the form, so a second call during a
    // running save is dropped.
    if (saving_) co_return;
    QPointer<TaskEditScreen> self(this);
    // The bar's Save button does not look at the title, so a blank one is caught here. A title of
    // spaces alone counts as blank.
    if (titleText_.trimmed().isEmpty()) {
        error_ = s(QStringLiteral("task_edit_error_title_required"));
        rebuild();
        co_return;
    }
    error_.reset();
    saving_ = true;
    if (!form_) {
        saving_ = false;
        rebuild();
        co_return;
    }
    // Drawn after saving_ is raised: the fields lock, the bar shows a spinner and the close and
    // cancel buttons are disabled until the answer comes.
    rebuild();
    try {
        const std::optional<TaskSaveResult> result =
            co_await TasksApi::saveEdit(*form_, titleText_, descriptionText_, priority_, dueAt_, assigneeId_);
        if (!self) co_return;
        // An empty result means there was nothing to send. The page stays open with that message
        // and can be edited again.
        if (!result) {
            saving_ = false;
            error_ = s(QStringLiteral("task_edit_no_changes"));
            rebuild();
            co_return;
        }
        if (Navigator* nav = Navigator::of(this)) {
            // mayPop() refuses while saving_ is set, so the flag is lowered before the page
            // leaves.
            saving_ = false;
            nav->pop(QVariant::fromValue(*result));
        }
    } catch (...) {
        if (!self) co_return;
        saving_ = false;
        error_ = taskEditHumanize(std::current_exception());
        rebuild();
    }
}

QCoro::Task<void> TaskEditScreen::pickDueDate() {
    if (!editable()) co_return;
    QPointer<TaskEditScreen> self(this);
    const QString date = tesDatePart(dueAt_);
    // The calendar opens on the current due date, or on today when there is none.
    const QString start = date.isEmpty() ? todayKey() : date;
    const std::optional<QString> day = co_await pickDate(this, start);
    // An empty day means the picker was left without a choice, and the draft stays as it was.
    if (!self || !day) co_return;
    self->dueAt_ = taskDueWithDate(self->dueAt_, *day);
    self->rebuild();
}

QCoro::Task<void> TaskEditScreen::pickDueTime() {
    // The time can be changed only once a date is set; the time button is disabled in the same
    // case.
    if (!editable() || dueAt_.isEmpty()) co_return;
    QPointer<TaskEditScreen> self(this);
    const QString time = tesTimePart(dueAt_);
    const QString start = time.isEmpty() ? QStringLiteral("10:00") : time;
    const std::optional<QString> chosen = co_await pickTime(this, start);
    if (!self || !chosen) co_return;
    self->dueAt_ = taskDueWithTime(self->dueAt_, *chosen);
    self->rebuild();
}

QCoro::Task<void> TaskEditScreen::pickAssignee() {
    if (!form_ || !editable()) co_return;
    QPointer<TaskEditScreen> self(this);
    // The form's assignees bring id, name and department but their photos are looked up in the
    // directory. An assignee the directory does not have gets an empty photo address.
    const QHash<qint64, ChatUser> users = usersById();
    QList<PersonEntry> entries;
    for (const TaskAssignee& a : form_->assignees)
        entries.append({a.id, a.name, a.department, users.contains(a.id) ? users.value(a.id).avatarUrl() : QString()});
    const std::optional<qint64> selected = assigneeId_;
    const std::optional<qint64> id = co_await showPersonPicker(this, entries, selected, false);
    // The picker is opened without its "Nobody" row, so an id of zero or less is no choice here.
    if (!self || !id || *id <= 0) co_return;
    self->setAssigneeId(*id);
}

// The list of assignees comes first. The name stored with the form helps when the current assignee
// is no longer in that list, but only while the draft still has the form's assignee. An empty
// result makes the field show "not informed" as a placeholder.
QString TaskEditScreen::assigneeName() const {
    if (!form_) return {};
    for (const TaskAssignee& a : form_->assignees)
        if (a.id == assigneeId_) return a.name;
    if (!form_->assignedUserName.isEmpty() && assigneeId_ == form_->assignedUserId) return form_->assignedUserName;
    return {};
}

// Replaces the bar and the body by new ones made from the current state. It often runs inside the
// click handler of a widget it is about to drop, such as a priority chip, so old widgets go by
// deleteLater() and outlive the handler.
void TaskEditScreen::rebuild() {
    if (!alive_) return;
    while (QLayoutItem* item = body_->takeAt(0)) {
        // takeAt() hands over the layout item but not the widget in it, so each is released on its
        // own. The stretch at the end is an item without a widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // buildBody() sets these again only when it draws the form. While loading or after a failed
    // load they stay null, and titleField() and descriptionField() return null.
    title_ = nullptr;
    description_ = nullptr;
    auto* newBar = new KAppBar(s(QStringLiteral("task_edit_title")), this);
    auto* closeBtn = new IconBtn(QStringLiteral("close"));
    closeBtn->setObjectName(QStringLiteral("task-edit-close"));
    closeBtn->setToolTip(s(QStringLiteral("common_cancel")));
    closeBtn->setEnabled(!saving_);
    connect(closeBtn, &IconBtn::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this)) nav->maybePop();
    });
    newBar->setLeading(closeBtn);
    QWidget* action;
    if (saving_) {
        action = new Spinner(16);
    } else {
        auto* saveBtn = new KButton(s(QStringLiteral("common_save")), KButton::Kind::Text);
        saveBtn->setEnabled(!loading_ && form_ && form_->canEdit);
        connect(saveBtn, &KButton::clicked, this, [this] { fireAndForget(save()); });
        action = saveBtn;
    }
    action->setObjectName(QStringLiteral("task-edit-bar-save"));
    newBar->addAction(action);
    static_cast<QVBoxLayout*>(layout())->replaceWidget(bar_, newBar);
    bar_->deleteLater();
    bar_ = newBar;
    body_->addWidget(buildBody());
    body_->addStretch(1);
    // The banner floats over a form, so it gets the error only when a form is drawn; otherwise the
    // text belongs to the body. During a load it is hidden.
    banner_->setMessage(form_ && !loading_ ? error_ : std::nullopt);
}

QWidget* TaskEditScreen::buildBody() {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // Loading wins over a form that is already there, so a second load shows this line in place of
    // the fields.
    if (loading_) {
        auto* row = new QHBoxLayout;
        row->addWidget(new Spinner(16));
        auto* text = new QLabel(s(QStringLiteral("task_edit_loading")));
        text->setObjectName(QStringLiteral("task-edit-loading"));
        row->addWidget(text, 1);
        col->addLayout(row);
        return box;
    }
    // Over a form, the error floats above it (see rebuild); without one it takes the form's place.
    if (error_ && !form_) {
        auto* banner = new InlineError(*error_);
        banner->setObjectName(QStringLiteral("task-edit-load-error"));
        col->addWidget(banner);
    }
    if (!form_) {
        auto* retry = new KButton(s(QStringLiteral("common_retry")), KButton::Kind::Outlined);
        retry->setObjectName(QStringLiteral("task-edit-retry"));
        retry->setIconName(QStringLiteral("refresh"));
        connect(retry, &KButton::clicked, this, [this] { fireAndForget(loadForm()); });
        col->addWidget(retry, 0, Qt::AlignLeft);
        return box;
    }
    // One value locks all inputs together, both for a read-only form and during a save.
    const bool canChange = editable();
    auto* fields = new QWidget;
    auto* fc = new QVBoxLayout(fields);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(6);
    fc->addWidget(new FieldLabel(s(QStringLiteral("task_edit_field_title"))));
    title_ = new QLineEdit(titleText_);
    title_->setObjectName(QStringLiteral("task-edit-title"));
    title_->setStyleSheet(kTesInputCss);
    title_->setEnabled(canChange);
    fc->addWidget(title_);
    fc->addWidget(new FieldLabel(s(QStringLiteral("task_edit_field_description"))));
    description_ = new QPlainTextEdit(descriptionText_);
    description_->setObjectName(QStringLiteral("task-edit-description"));
    description_->setStyleSheet(kTesInputCss);
    description_->setFixedHeight(96);
    description_->setEnabled(canChange);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged brings no text with it, so it is read from the field. The pointer is null
        // while rebuild() is between the old field and the new one.
        if (description_) descriptionText_ = description_->toPlainText();
    });
    fc->addWidget(description_);
    fc->addWidget(new FieldLabel(s(QStringLiteral("task_edit_field_due"))));
    // An empty function turns the PickerField into a plain display: no hand cursor, no focus and
    // no reaction to a tap.
    std::function<void()> tapDue;
    if (canChange) tapDue = [this] { fireAndForget(pickDueDate()); };
    auto* due = new PickerField(s(QStringLiteral("task_label_due")),
                                dueAt_.isEmpty() ? s(QStringLiteral("task_no_due_date")) : taskDueShown(dueAt_), QStringLiteral("calendar_today"),
                                tapDue, nullptr, dueAt_.isEmpty());
    due->setObjectName(QStringLiteral("task-edit-due"));
    fc->addWidget(due);
    auto* dueRow = new QHBoxLayout;
    const auto dueButton = [&](const QString& name, const QString& key, const QString& icon, bool on, const QColor& color) {
        auto* b = new KButton(s(key), KButton::Kind::Text);
        b->setObjectName(name);
        b->setIconName(icon);
        if (color.isValid()) b->setColor(color);
        b->setEnabled(on);
        dueRow->addWidget(b);
        return b;
    };
    KButton* pickBtn = dueButton(QStringLiteral("task-edit-due-pick"), QStringLiteral("task_edit_due_pick"), QStringLiteral("calendar_today"),
                                 canChange, QColor());
    connect(pickBtn, &KButton::clicked, this, [this] { fireAndForget(pickDueDate()); });
    KButton* timeBtn = dueButton(QStringLiteral("task-edit-due-time"), QStringLiteral("task_edit_due_time"), QStringLiteral("schedule"),
                                 canChange && !dueAt_.isEmpty(), QColor());
    connect(timeBtn, &KButton::clicked, this, [this] { fireAndForget(pickDueTime()); });
    KButton* clearBtn = dueButton(QStringLiteral("task-edit-due-clear"), QStringLiteral("task_edit_due_clear"), QStringLiteral("close"),
                                  canChange && !dueAt_.isEmpty(), QColor(0xDC, 0x26, 0x26));
    connect(clearBtn, &KButton::clicked, this, [this] { clearDue(); });
    dueRow->addStretch(1);
    fc->addLayout(dueRow);
    fc->addWidget(new FieldLabel(s(QStringLiteral("task_edit_field_priority"))));
    QList<QPair<QString, QString>> priorities;
    for (const QString& key : form_->priorities) priorities.append({key, priorityLabel(key)});
    fc->addWidget(new ChoiceChips(priorities, priority_, [this](const QString& key) { setPriority(key); }, canChange));
    fc->addWidget(new FieldLabel(s(QStringLiteral("task_edit_field_assignee"))));
    const QString name = assigneeName();
    auto* chevron = new QLabel;
    chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), 18, QColor(0x94, 0xA3, 0xB8)));
    std::function<void()> tapAssignee;
    if (canChange) tapAssignee = [this] { fireAndForget(pickAssignee()); };
    auto* assignee = new PickerField(s(QStringLiteral("task_label_responsible")), name.isEmpty() ? s(QStringLiteral("task_not_informed")) : name,
                                     QStringLiteral("person"), tapAssignee, chevron, name.isEmpty());
    assignee->setObjectName(QStringLiteral("task-edit-assignee"));
    fc->addWidget(assignee);
    auto* saveBtn = new KButton(saving_ ? s(QStringLiteral("task_edit_saving")) : s(QStringLiteral("common_save")), KButton::Kind::Filled);
    saveBtn->setObjectName(QStringLiteral("task-edit-save"));
    saveBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    saveBtn->setEnabled(canChange && !titleText_.trimmed().isEmpty());
    connect(saveBtn, &KButton::clicked, this, [this] { fireAndForget(save()); });
    // The Save buttons follow the title as it is typed.
    connect(title_, &QLineEdit::textChanged, this, [this, saveBtn](const QString& text) {
        // Typing changes the draft and the lower button in place. A rebuild() here would replace
        // the field under the user's hands and lose focus and caret.
        titleText_ = text;
        saveBtn->setEnabled(editable() && !text.trimmed().isEmpty());
        // A change answers the last message ("Nothing changed", a refused title).
        if (error_ && form_ && form_->canEdit) {
            // Both are cleared: error_ so that the next rebuild() does not bring the message back,
            // and the banner because no rebuild runs here.
            error_.reset();
            banner_->clear();
        }
    });
    fc->addSpacing(6);
    fc->addWidget(saveBtn);
    auto* cancel = new KButton(s(QStringLiteral("common_cancel")), KButton::Kind::Text);
    cancel->setObjectName(QStringLiteral("task-edit-cancel"));
    cancel->setColor(QColor(0x64, 0x74, 0x8B));
    cancel->setEnabled(!saving_);
    connect(cancel, &KButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this)) nav->maybePop();
    });
    fc->addWidget(cancel, 0, Qt::AlignHCenter);
    col->addWidget(new KCard(fields));
    return box;
}

}  // namespace quilta
