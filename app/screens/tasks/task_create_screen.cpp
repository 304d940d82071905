/*
 * Draws the form for a new task from a TaskCreateState and writes the user's input back into it.
 * The state's changed signal runs rebuild(), which replaces the bar and the body, so widgets hold
 * no data that must survive. Text fields write to the state without emitting, since a rebuild
 * would replace the field being typed in; chips, dates and the repetition emit, because other
 * parts of the form depend on them or must show the new value. Pickers are coroutines that wait
 * for a dialog and check that the screen still exists before they store a result. When the state
 * reports the created task, close() leaves the page with its id.
 */
#include "screens/tasks/task_create_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/tasks/task_common.h"
#include "screens/tasks/task_form_parts.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QString kTcsInputCss = QStringLiteral(
    "QLineEdit, QPlainTextEdit { background: white; border: 1px solid #CBD5E1; border-radius: 8px; padding: 6px 8px; font-size: 14px;"
    " color: #0F172A; } QLineEdit:focus, QPlainTextEdit:focus { border-color: #2563EB; }");

// Works on a copy, so the option's own colour keeps its full strength. The alpha runs from 0 to 1.
QColor tcsAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

// The state is a child of the screen and is deleted with it. The frame and the banner must exist
// before the first rebuild(), which uses them, and the connections before load(), which may report
// back at once.
TaskCreateScreen::TaskCreateScreen(QString scope, std::optional<qint64> assignedUserId, QWidget* parent, bool start)
    : QWidget(parent), state_(new TaskCreateState(std::move(scope), assignedUserId, this)) {
    const TaskFormFrame frame = buildTaskFormFrame(this, QStringLiteral("taskCreate"), 12);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    body_ = frame.body;
    banner_ = new TaskFormBanner(scroll_, QStringLiteral("task-create-error"));
    connect(state_, &TaskCreateState::changed, this, &TaskCreateScreen::rebuild);
    connect(state_, &TaskCreateState::created, this, &TaskCreateScreen::close);
    rebuild();
    if (start) fireAndForget(state_->load());
}

// Children are deleted after this body has run, so dispose() still reaches a living state and can
// tell it that its page is going.
TaskCreateScreen::~TaskCreateScreen() {
    alive_ = false;
    state_->dispose();
}

// While the state is busy the page asks to stay open, so a running submit is not left behind by a
// stray close.
bool TaskCreateScreen::mayPop() { return !state_->busy; }

// Uses pop, not maybePop, because the task exists by now and there is nothing left to ask. The id
// becomes the page's result. Outside a navigator nothing happens.
void TaskCreateScreen::close(qint64 taskId) {
    if (Navigator* nav = Navigator::of(this)) nav->pop(QVariant::fromValue(taskId));
}

void TaskCreateScreen::rebuild() {
    // This local hides the text function of the same name, which is why the translations below are
    // written quilta::s.
    const TaskCreateState& s = *state_;
    // Read before the body is emptied, since shorter content shrinks the scroll range and pulls
    // the value down with it.
    const int scrollAt = scroll_->verticalScrollBar()->value();
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Deletion is put off to the event loop because a rebuild often starts inside the click
        // handler of one of these widgets: a chip emits changed, and it must live until its
        // handler has returned.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The title sent with the form data wins; before the data is there, or when its title is
    // empty, the built-in one is used.
    QString title = s.formData ? s.formData->value(QLatin1String("title")).toString() : QString();
    if (title.isEmpty()) title = quilta::tr("Nova tarefa", "新しいタスク", "New task");
    // Made anew each time, because the title, the close button and the action on the right all
    // depend on the state.
    auto* newBar = new KAppBar(title, this);
    auto* closeBtn = new IconBtn(QStringLiteral("close"));
    closeBtn->setObjectName(QStringLiteral("task-create-close"));
    closeBtn->setToolTip(quilta::s(QStringLiteral("common_cancel")));
    closeBtn->setEnabled(!s.busy);
    connect(closeBtn, &IconBtn::clicked, this, [this] {
        // maybePop gives the page a say in the matter, unlike the pop in close().
        if (Navigator* nav = Navigator::of(this)) nav->maybePop();
    });
    newBar->setLeading(closeBtn);
    // A spinner takes the button's place while a submit runs, which also removes the means of
    // sending the form twice from here. Both get the same object name below.
    QWidget* action;
    if (s.busy) {
        action = new Spinner(16);
    } else {
        auto* save = new KButton(s.createText(QStringLiteral("submit"), "Criar tarefa", "タスク作成", "Create task"), KButton::Kind::Text);
        // The bar is already shown while the form data loads or after that failed, so saving must
        // wait until there is a form to save.
        save->setEnabled(s.loaded());
        connect(save, &KButton::clicked, this, [this] { fireAndForget(state_->submit()); });
        action = save;
    }
    action->setObjectName(QStringLiteral("task-create-save"));
    newBar->addAction(action);
    static_cast<QVBoxLayout*>(layout())->replaceWidget(bar_, newBar);
    bar_->deleteLater();
    bar_ = newBar;

    // Without form data the page shows either the error with a retry button or a spinner, and
    // returns before the form, the scroll position and the banner are touched.
    if (!s.loaded()) {
        if (s.loadError) {
            auto* retry = new KButton(quilta::s(QStringLiteral("common_retry")), KButton::Kind::Outlined);
            retry->setObjectName(QStringLiteral("task-create-retry"));
            connect(retry, &KButton::clicked, this, [this] { fireAndForget(state_->load()); });
            auto* empty = new EmptyState(apiErrorText(s.loadError), QStringLiteral("error_outline"), retry);
            empty->setObjectName(QStringLiteral("task-create-load-error"));
            body_->addWidget(empty);
        } else {
            body_->addWidget(new Spinner(20), 0, Qt::AlignHCenter);
        }
        body_->addStretch(1);
        return;
    }
    body_->addWidget(buildForm());
    body_->addStretch(1);
    scroll_->verticalScrollBar()->setValue(scrollAt);
    // The banner gets the state's current message at each rebuild of the form, so a message meant
    // to go away must be cleared in the state too.
    banner_->setMessage(s.message);
}

// Wraps a part of the form in a card. An empty heading leaves out the whole header line, icon
// included, as the main card does.
QWidget* TaskCreateScreen::section(const QString& icon, const QString& heading, QWidget* bodyWidget) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    if (!heading.isEmpty()) {
        auto* head = new QHBoxLayout;
        auto* ic = new QLabel;
        ic->setPixmap(iconPixmap(icon, 14, QColor(0x0A, 0x58, 0xCA)));
        head->addWidget(ic);
        head->addWidget(plainLabel(heading.toUpper(), QStringLiteral("color: #0A58CA; font-size: 11px; font-weight: 800; letter-spacing: 1px;"), true), 1);
        col->addLayout(head);
    }
    col->addWidget(bodyWidget);
    return new KCard(box);
}

// Builds a row of chips for one choice among the options of a list. The row does not know which
// field it edits: the caller passes the current value and a function that writes the new one. When
// no option equals the current value, no chip is highlighted.
QWidget* TaskCreateScreen::colorChips(const QString& listKey, const QString& selected, std::function<void(const QString&)> set, bool dot) {
    auto* wrap = new QWidget;
    auto* flow = new WrapLayout(wrap, 6, 6, WrapLayout::HintIsMinimum | WrapLayout::NoClamp);
    const bool busy = state_->busy;
    for (const TaskFormOption& o : state_->options(listKey)) {
        // The "&" in a label is doubled because a button would otherwise take it as a shortcut
        // mark and not show it.
        auto* chip = new QPushButton((dot ? QStringLiteral("● ") : QString()) + QString(o.label).replace(QLatin1Char('&'), QLatin1String("&&")));
        chip->setObjectName(QStringLiteral("chip-") + o.value);
        chip->setEnabled(!busy);
        const bool on = o.value == selected;
        const QString c = o.color.name();
        // The chosen chip gets its own colour as border and text, %2, over a faint tint of it, %1.
        // The tint is written with its alpha first, the form style sheets read as #AARRGGBB.
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: %2; border-radius: 14px;"
                                                " padding: 5px 12px; font-size: 13px; font-weight: 700; }")
                                     .arg(tcsAlpha(o.color, 0.10).name(QColor::HexArgb), c)
                               : QStringLiteral("QPushButton { background: white; border: 1px solid #CBD5E1; color: #334155;"
                                                " border-radius: 14px; padding: 5px 12px; font-size: 13px; }"));
        // Copied for the handler, because the loop's reference is long gone when the click comes.
        const QString value = o.value;
        connect(chip, &QPushButton::clicked, this, [this, set, value] {
            // The state may have turned busy after this chip was built, so being enabled then is
            // not enough.
            if (state_->busy) return;
            set(value);
            // Comes after the write, since the rebuild it starts reads the new value to decide
            // which chip to highlight.
            emit state_->changed();
        });
        flow->addWidget(chip);
    }
    return wrap;
}

// Lays out the cards from top to bottom: main data, people, schedule, attachments and the submit
// button. It runs only once the form data is loaded. The handlers reach the state through state_,
// not through the local reference, which ends with this call.
QWidget* TaskCreateScreen::buildForm() {
    TaskCreateState& s = *state_;
    const bool busy = s.busy;
    auto* form = new QWidget;
    auto* col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // Main card.
    auto* main = new QWidget;
    auto* mc = new QVBoxLayout(main);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->setSpacing(6);
    mc->addWidget(new FieldLabel(s.createText(QStringLiteral("scope"), "Tipo", "種類", "Type")));
    // Choosing a scope rebuilds the form through the chip's emit, so the help line below always
    // belongs to the chosen scope.
    mc->addWidget(colorChips(QStringLiteral("scopes"), s.scope, [this](const QString& v) { state_->scope = v; }, false));
    for (const TaskFormOption& o : s.options(QStringLiteral("scopes")))
        if (o.value == s.scope && !o.help.isEmpty()) mc->addWidget(plainLabel(o.help, QStringLiteral("color: #64748B; font-size: 12px;"), true));
    mc->addWidget(new FieldLabel(s.createText(QStringLiteral("name"), "Nome", "名称", "Name") + QStringLiteral(" *")));
    auto* titleEdit = new QLineEdit(s.title);
    titleEdit->setObjectName(QStringLiteral("task-create-title"));
    titleEdit->setStyleSheet(kTcsInputCss);
    titleEdit->setEnabled(!busy);
    // No changed signal here: a rebuild on each key would replace the field and lose the cursor.
    connect(titleEdit, &QLineEdit::textChanged, this, [this](const QString& v) {
        state_->title = v;
        // Typing answers the last error ("Give the task a title"): it goes away.
        if (state_->message) {
            // Both steps are needed: the banner is cleared directly because no rebuild follows,
            // and the message is dropped from the state so that the next rebuild does not bring it
            // back.
            state_->message.reset();
            banner_->clear();
        }
    });
    mc->addWidget(titleEdit);
    mc->addWidget(new FieldLabel(s.createText(QStringLiteral("status"), "Status", "ステータス", "Status")));
    mc->addWidget(colorChips(QStringLiteral("statuses"), s.status, [this](const QString& v) { state_->status = v; }, false));
    mc->addWidget(new FieldLabel(s.createText(QStringLiteral("priority"), "Prioridade", "優先度", "Priority")));
    mc->addWidget(colorChips(QStringLiteral("priorities"), s.priority, [this](const QString& v) { state_->priority = v; }, true));
    mc->addWidget(new FieldLabel(s.createText(QStringLiteral("estimated"), "Tempo estimado", "見積時間", "Estimated time")));
    auto* estRow = new QHBoxLayout;
    auto* estimate = new QLineEdit(s.estimate);
    estimate->setObjectName(QStringLiteral("task-create-estimate"));
    estimate->setPlaceholderText(s.label(QStringLiteral("estimated_placeholder")));
    // This is a hint for on-screen keyboards and does not refuse other characters; the state
    // receives the text as typed.
    estimate->setInputMethodHints(Qt::ImhDigitsOnly);
    estimate->setStyleSheet(kTcsInputCss);
    estimate->setEnabled(!busy);
    connect(estimate, &QLineEdit::textChanged, this, [this](const QString& v) { state_->estimate = v; });
    estRow->addWidget(estimate, 1);
    estRow->addWidget(plainLabel(s.createText(QStringLiteral("minutes"), "min", "分", "min"), QStringLiteral("color: #64748B; font-size: 13px;"), true));
    mc->addLayout(estRow);
    if (!s.label(QStringLiteral("estimated_help")).isEmpty())
        mc->addWidget(plainLabel(s.label(QStringLiteral("estimated_help")), QStringLiteral("color: #64748B; font-size: 12px;"), true));
    mc->addWidget(new FieldLabel(s.createText(QStringLiteral("description"), "Descrição", "説明", "Description")));
    auto* description = new QPlainTextEdit(s.description);
    description->setObjectName(QStringLiteral("task-create-description"));
    description->setPlaceholderText(s.label(QStringLiteral("optional")));
    description->setStyleSheet(kTcsInputCss);
    description->setFixedHeight(80);
    description->setEnabled(!busy);
    // This signal carries no text, unlike that of QLineEdit, so the handler reads it from the
    // sender. It can do so because the connection ends with the widget.
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] { state_->description = description->toPlainText(); });
    mc->addWidget(description);
    col->addWidget(section(QString(), QString(), main));

    // People, and the department further down, are offered just for official tasks.
    if (s.official()) {
        auto* people = new QWidget;
        auto* pc = new QVBoxLayout(people);
        pc->setContentsMargins(0, 0, 0, 0);
        pc->setSpacing(6);
        pc->addWidget(new FieldLabel(s.createText(QStringLiteral("responsible"), "Responsável", "担当者", "Responsible") + QStringLiteral(" *")));
        auto* chevron = new QLabel;
        chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), 18, QColor(0x94, 0xA3, 0xB8)));
        // Stays empty while the state is busy, so the field is built with no action to run. The
        // start and due fields follow the same scheme.
        std::function<void()> tapResponsible;
        if (!busy) tapResponsible = [this] { fireAndForget(pickResponsible()); };
        // The last argument is true while nobody is chosen, telling the field that its text is a
        // placeholder and not a name.
        auto* responsible = new PickerField(s.createText(QStringLiteral("responsible"), "Responsável", "担当者", "Responsible"),
                                            s.responsible ? s.responsible->name
                                                          : s.createText(QStringLiteral("responsible_placeholder"), "Escolher pessoa", "担当者を選択", "Choose person"),
                                            QStringLiteral("person"), tapResponsible, chevron, !s.responsible);
        responsible->setObjectName(QStringLiteral("task-create-assignee"));
        pc->addWidget(responsible);
        pc->addWidget(new FieldLabel(s.createText(QStringLiteral("secondary"), "Responsáveis secundários", "サブ担当者", "Secondary assignees")));
        if (!s.label(QStringLiteral("secondary_help")).isEmpty())
            pc->addWidget(plainLabel(s.label(QStringLiteral("secondary_help")), QStringLiteral("color: #64748B; font-size: 12px;"), true));
        auto* chips = new QWidget;
        auto* flow = new WrapLayout(chips, 6, 6, WrapLayout::HintIsMinimum | WrapLayout::NoClamp);
        for (const TaskPerson& p : s.secondary) {
            auto* chip = new QPushButton(QString(p.name).replace(QLatin1Char('&'), QLatin1String("&&")) + QStringLiteral("  ✕"));
            chip->setObjectName(QStringLiteral("secondary-") + QString::number(p.id));
            chip->setEnabled(!busy);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: #EFF6FF; border: 1px solid #BFDBFE; color: #1E3A8A; border-radius: 14px;"
                                               " padding: 5px 10px; font-size: 13px; }"));
            // Removal goes by the person's id, so the handler does not depend on the chip's
            // position in the row.
            const qint64 id = p.id;
            connect(chip, &QPushButton::clicked, this, [this, id] { state_->removeSecondary(id); });
            flow->addWidget(chip);
        }
        auto* add = new QPushButton(QStringLiteral("+ ") + s.createText(QStringLiteral("secondary_placeholder"), "Adicionar pessoa", "担当者を追加", "Add person"));
        add->setObjectName(QStringLiteral("task-create-add-secondary"));
        add->setEnabled(!busy);
        add->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px dashed #94A3B8; color: #334155; border-radius: 14px;"
                                          " padding: 5px 10px; font-size: 13px; }"));
        connect(add, &QPushButton::clicked, this, [this] { fireAndForget(pickSecondary()); });
        flow->addWidget(add);
        pc->addWidget(chips);
        col->addWidget(section(QStringLiteral("person"), s.createText(QStringLiteral("people"), "Pessoas", "担当者", "People"), people));
    }

    auto* schedule = new QWidget;
    auto* sc = new QVBoxLayout(schedule);
    sc->setContentsMargins(0, 0, 0, 0);
    sc->setSpacing(8);
    std::function<void()> tapStart, tapDue;
    if (!busy) {
        tapStart = [this] { fireAndForget(pickDateTime(QStringLiteral("start"))); };
        tapDue = [this] { fireAndForget(pickDateTime(QStringLiteral("due"))); };
    }
    auto* start = new PickerField(s.createText(QStringLiteral("start"), "Início", "開始日", "Start"), TaskCreateState::fmt(s.startAt),
                                  QStringLiteral("calendar_today"), tapStart, nullptr, s.startAt.isEmpty());
    start->setObjectName(QStringLiteral("task-create-start"));
    sc->addWidget(start);
    // The due date is optional, so once set it gets a button that empties it. The emit then
    // rebuilds the form without the button.
    QWidget* clearDue = nullptr;
    if (!s.dueAt.isEmpty()) {
        auto* clear = new IconBtn(QStringLiteral("close"));
        clear->setObjectName(QStringLiteral("task-create-clear-due"));
        connect(clear, &IconBtn::clicked, this, [this] {
            state_->dueAt.clear();
            emit state_->changed();
        });
        clearDue = clear;
    }
    auto* due = new PickerField(s.createText(QStringLiteral("due"), "Prazo", "期限", "Due"), TaskCreateState::fmt(s.dueAt), QStringLiteral("calendar_today"),
                                tapDue, clearDue, s.dueAt.isEmpty());
    due->setObjectName(QStringLiteral("task-create-due"));
    sc->addWidget(due);
    if (s.official()) {
        sc->addWidget(new FieldLabel(s.createText(QStringLiteral("department"), "Departamento", "部署", "Department")));
        auto* dept = new QComboBox;
        dept->setObjectName(QStringLiteral("task-create-department"));
        const QString optional = s.label(QStringLiteral("optional"));
        // The first entry stands for "no department" and carries an empty value. Its text is the
        // server's word for optional, or a dash when there is none.
        dept->addItem(optional.isEmpty() ? QStringLiteral("—") : optional, QString());
        for (const QString& d : s.departments()) dept->addItem(d, d);
        const int at = dept->findData(s.department);
        // A department missing from the list is added as an entry of its own; otherwise the box
        // would show "no department" while the state still held one.
        if (at < 0 && !s.department.isEmpty()) dept->addItem(s.department, s.department);
        dept->setCurrentIndex(qMax(0, dept->findData(s.department)));
        dept->setEnabled(!busy);
        styleInputField(dept);
        // activated fires on the user's choice and not on setCurrentIndex above, so building the
        // form writes nothing back. No changed signal is needed, as nothing else on the form
        // depends on the department.
        connect(dept, &QComboBox::activated, this, [this, dept](int) { state_->department = dept->currentData().toString(); });
        sc->addWidget(dept);
    }
    sc->addWidget(new FieldLabel(s.createText(QStringLiteral("recurrence"), "Repetição", "繰り返し", "Repeat")));
    auto* rec = new QComboBox;
    rec->setObjectName(QStringLiteral("task-create-recurrence"));
    // In these pairs the second part is the text shown and the first the value stored.
    for (const auto& r : s.recurrences()) rec->addItem(r.second, r.first);
    // A current value the server's list lacks is still shown, under its own value.
    if (rec->findData(s.recurrenceFrequency) < 0) rec->addItem(s.recurrenceFrequency, s.recurrenceFrequency);
    rec->setCurrentIndex(rec->findData(s.recurrenceFrequency));
    rec->setEnabled(!busy);
    styleInputField(rec);
    connect(rec, &QComboBox::activated, this, [this, rec](int) {
        const QString v = rec->currentData().toString();
        // An entry with an empty value is stored as "none", the word the check below compares with
        // to hide the time and end fields.
        state_->recurrenceFrequency = v.isEmpty() ? QStringLiteral("none") : v;
        // The rebuild is what makes those two fields appear or go away. Their values are not
        // cleared by this handler when the repetition returns to "none".
        emit state_->changed();
    });
    sc->addWidget(rec);
    if (s.recurrenceFrequency != QLatin1String("none")) {
        auto* time = new PickerField(s.createText(QStringLiteral("recurrence_time"), "Horário", "時刻", "Time"),
                                     s.recurrenceTime.isEmpty() ? QStringLiteral("—") : s.recurrenceTime, QStringLiteral("schedule"),
                                     [this] { fireAndForget(pickRecurrenceTime()); }, nullptr, s.recurrenceTime.isEmpty());
        time->setObjectName(QStringLiteral("task-create-recurrence-time"));
        sc->addWidget(time);
        // The state keeps the plain day key, and only a copy is changed for display: "2026-12-31"
        // is shown as "2026/12/31".
        auto* until = new PickerField(s.createText(QStringLiteral("recurrence_until"), "Até", "終了日", "Until"),
                                      s.recurrenceUntil.isEmpty() ? QStringLiteral("—") : QString(s.recurrenceUntil).replace(QLatin1Char('-'), QLatin1Char('/')),
                                      QStringLiteral("calendar_today"), [this] { fireAndForget(pickRecurrenceUntil()); }, nullptr,
                                      s.recurrenceUntil.isEmpty());
        until->setObjectName(QStringLiteral("task-create-recurrence-until"));
        sc->addWidget(until);
    }
    col->addWidget(section(QStringLiteral("calendar_today"), s.createText(QStringLiteral("schedule"), "Agenda", "スケジュール", "Schedule"), schedule));

    auto* attachments = new QWidget;
    auto* ac = new QVBoxLayout(attachments);
    ac->setContentsMargins(0, 0, 0, 0);
    ac->setSpacing(4);
    for (int i = 0; i < s.files.size(); ++i) {
        auto* row = new QHBoxLayout;
        auto* ic = new QLabel;
        ic->setPixmap(iconPixmap(QStringLiteral("insert_drive_file"), 16, QColor(0x64, 0x74, 0x8B)));
        row->addWidget(ic);
        QLabel* name = plainLabel(s.files[i].second, QStringLiteral("color: #0F172A; font-size: 13px;"), true);
        // A long file name must not widen the page: without wrapping and with its width hint
        // ignored, the label takes just the space the icon and the button leave.
        name->setWordWrap(false);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        auto* remove = new IconBtn(QStringLiteral("close"));
        remove->setObjectName(QStringLiteral("task-create-file-remove"));
        remove->setEnabled(!busy);
        // Files are removed by position. The index is captured by value and fits the list as it
        // was when this row was built, so the rows have to be rebuilt after a change to the list.
        connect(remove, &IconBtn::clicked, this, [this, i] { state_->removeFile(i); });
        row->addWidget(remove);
        ac->addLayout(row);
    }
    auto* addFile = new KButton(quilta::tr("Adicionar arquivo", "ファイルを追加", "Add file"), KButton::Kind::Outlined);
    addFile->setObjectName(QStringLiteral("task-create-add-file"));
    addFile->setIconName(QStringLiteral("attach_file"));
    addFile->setEnabled(!busy);
    connect(addFile, &KButton::clicked, this, [this] { fireAndForget(pickFilesNow()); });
    ac->addWidget(addFile, 0, Qt::AlignLeft);
    col->addWidget(section(QStringLiteral("attach_file"), s.createText(QStringLiteral("attachments"), "Anexos", "添付ファイル", "Attachments"), attachments));

    auto* submit = new KButton(s.createText(QStringLiteral("submit"), "Criar tarefa", "タスク作成", "Create task"), KButton::Kind::Filled);
    submit->setObjectName(QStringLiteral("task-create-submit"));
    submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    submit->setIconName(QStringLiteral("check"));
    submit->setEnabled(!busy);
    // Runs the same submit as the action in the bar. There is no check for loaded data here
    // because the form is not built without it.
    connect(submit, &KButton::clicked, this, [this] { fireAndForget(state_->submit()); });
    col->addWidget(submit);
    return form;
}

QCoro::Task<void> TaskCreateScreen::pickResponsible() {
    QPointer<TaskCreateScreen> self(this);
    QList<PersonEntry> entries;
    // The list is kept across the wait, so the chosen id is looked up among the same people the
    // picker offered, even if the state's choices change meanwhile.
    const QList<TaskPerson> people = state_->responsibleChoices();
    for (const TaskPerson& p : people) entries.append({p.id, p.name, p.sub, p.photo});
    const std::optional<qint64> id = co_await showPersonPicker(this, entries);
    // A closed picker gives no id, and ids below 1 are not taken as a person; in both cases the
    // present choice stays.
    if (!self || !id || *id < 1) co_return;
    for (const TaskPerson& p : people)
        if (p.id == *id) {
            self->state_->chooseResponsible(p);
            break;
        }
}

// Works like pickResponsible(), but offers the choices for secondary assignees and adds the person
// to those already there instead of setting a single one.
QCoro::Task<void> TaskCreateScreen::pickSecondary() {
    QPointer<TaskCreateScreen> self(this);
    QList<PersonEntry> entries;
    const QList<TaskPerson> people = state_->secondaryChoices();
    for (const TaskPerson& p : people) entries.append({p.id, p.name, p.sub, p.photo});
    const std::optional<qint64> id = co_await showPersonPicker(this, entries);
    if (!self || !id || *id < 1) co_return;
    for (const TaskPerson& p : people)
        if (p.id == *id) {
            self->state_->addSecondary(p);
            break;
        }
}

// Asks for a day and then a time, and stores the pair in the start or the due field; a value of
// which other than "start" means due. It is taken by value because it must outlast both dialogs.
// The state is written once at the end, so cancelling the day changes nothing.
QCoro::Task<void> TaskCreateScreen::pickDateTime(QString which) {
    QPointer<TaskCreateScreen> self(this);
    if (QWidget* f = focusWidget()) f->clearFocus();
    const bool isStart = which == QLatin1String("start");
    const QString current = isStart ? state_->startAt : state_->dueAt;
    // Splits the present value into a day, which may be missing and is then replaced by today, and
    // a time for the second dialog to start from.
    const auto at = TaskCreateState::pickerStart(current);
    const QString startDay = at.first.value_or(todayKey());
    const std::optional<QString> day = co_await pickDate(this, startDay);
    if (!self || !day) co_return;
    const QString startTime = at.second;
    const std::optional<QString> time = co_await pickTime(this, startTime);
    if (!self) co_return;
    // A cancelled time dialog does not undo the chosen day: the empty time is passed on and
    // withDateTime settles the result.
    const QString value = TaskCreateState::withDateTime(*day, time);
    if (isStart) self->state_->startAt = value;
    else self->state_->dueAt = value;
    emit self->state_->changed();
}

QCoro::Task<void> TaskCreateScreen::pickRecurrenceTime() {
    QPointer<TaskCreateScreen> self(this);
    // The dialog opens at 09:00 when no time is set, but this is just a starting point: cancelling
    // leaves the field empty.
    const QString current = state_->recurrenceTime.isEmpty() ? QStringLiteral("09:00") : state_->recurrenceTime;
    const std::optional<QString> time = co_await pickTime(this, current);
    if (!self || !time) co_return;
    self->state_->recurrenceTime = *time;
    emit self->state_->changed();
}

QCoro::Task<void> TaskCreateScreen::pickRecurrenceUntil() {
    QPointer<TaskCreateScreen> self(this);
    // Likewise the end date starts from today without storing it unless the user accepts.
    const QString current = state_->recurrenceUntil.isEmpty() ? todayKey() : state_->recurrenceUntil;
    const std::optional<QString> day = co_await pickDate(this, current);
    if (!self || !day) co_return;
    self->state_->recurrenceUntil = *day;
    emit self->state_->changed();
}

QCoro::Task<void> TaskCreateScreen::pickFilesNow() {
    QPointer<TaskCreateScreen> self(this);
    // An exception from the dialog or from adding the files would otherwise end in the task nobody
    // waits for. It is shown as a toast, which uses nothing of the screen and so works after the
    // page has closed.
    try {
        const QStringList paths = co_await pickFiles(this);
        if (!self) co_return;
        self->state_->addFiles(paths);
    } catch (const std::exception& e) {
        toast(QString::fromUtf8(e.what()));
    }
}

}  // namespace quilta
