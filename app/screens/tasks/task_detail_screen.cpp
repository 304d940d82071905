/*
 * Shows one task as a scrolling page whose body is thrown away and built anew whenever the state
 * behind it changes. The data comes from two sides: the chat engine's observable task list, and
 * the tasks API for the comments and the edit right. The coroutines store what they receive in
 * member fields and then call rebuild(), which reads those fields and picks the matching body.
 * Within the body only the comment field and its send button outlive a rebuild, so typed text is
 * kept. Because a request may finish after the page is gone, the coroutines test a QPointer to the
 * page before they touch its members again.
 */
#include "screens/tasks/task_detail_screen.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "shell/routes.h"
#include "screens/tasks/task_display.h"
#include "screens/tasks/task_edit_screen.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/plain_label.h"
#include "widgets/toast.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Doubles each ampersand because QPushButton takes a single one as the mark of a keyboard mnemonic
// and would swallow it: "R&D" is stored as "R&&D" and drawn as "R&D".
QPushButton* tdsButton(const QString& text, const QString& css) {
    auto* b = new QPushButton;
    b->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(css);
    return b;
}

// Lays the items out in a single row that does not break onto a second line. The stretch at the
// end takes up the spare width, so the items keep to the left, and the returned widget becomes the
// parent of all of them.
QWidget* tdsWrap(const QList<QWidget*>& items) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    for (QWidget* i : items) h->addWidget(i);
    h->addStretch(1);
    return w;
}

}  // namespace

// Builds the fixed frame (bar, scroll area, body layout) and the two lasting comment widgets, then
// leaves the body to rebuild(). The bar, scroll area, body layout, field and button must all exist
// before that first rebuild(), which dereferences each of them.
TaskDetailScreen::TaskDetailScreen(QString taskId, QWidget* parent, bool start) : QWidget(parent), taskId_(std::move(taskId)) {
    setObjectName(QStringLiteral("taskDetailScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // selector by object name keeps the rule from reaching the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#taskDetailScreen { background: #F1F5F9; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("task_detail_title")), this);
    outer->addWidget(bar_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("taskDetailBody"));
    content->setStyleSheet(QStringLiteral("#taskDetailBody { background: #F1F5F9; }"));
    body_ = new QVBoxLayout(content);
    // Keeps the content at least as tall as its layout needs, so that a long task scrolls instead
    // of being squeezed into the viewport.
    body_->setSizeConstraint(QLayout::SetMinimumSize);
    body_->setContentsMargins(16, 14, 16, 24);
    body_->setSpacing(12);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("commentField"));
    field_->setPlaceholderText(s(QStringLiteral("task_comment_hint")));
    // Tab moves on to the next control instead of putting a tab character into the comment.
    field_->setTabChangesFocus(true);
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 8px; padding: 4px; font-size: 14px;"
                                         " background: white; }"));
    // The field's height runs from one to four text lines plus 18 pixels. With a line spacing of
    // 17 that gives a minimum of 35 and a maximum of 86; longer text scrolls inside the field.
    const int line = field_->fontMetrics().lineSpacing();
    field_->setMinimumHeight(line + 18);
    field_->setMaximumHeight(4 * line + 18);
    sendBtn_ = tdsButton(s(QStringLiteral("common_send")),
                         QStringLiteral("QPushButton { background: #0D6EFD; color: white; border: none; border-radius: 8px;"
                                        " padding: 8px 14px; font-weight: 600; } QPushButton:disabled { background: #CBD5E1; }"));
    sendBtn_->setObjectName(QStringLiteral("commentSend"));
    sendBtn_->setIcon(makeIcon(QStringLiteral("send"), 16, Qt::white));
    // Typing only updates the two comment widgets and does not rebuild the page, so the field is
    // left in place under the cursor.
    connect(field_, &QPlainTextEdit::textChanged, this, &TaskDetailScreen::refreshSendEnabled);
    connect(sendBtn_, &QPushButton::clicked, this, [this] { fireAndForget(send()); });

    // Both signals lead to a full rebuild: one when the engine's task list changes, the other when
    // the language does, since the texts of the bar and body are looked up while they are built.
    // With the page as receiver, Qt drops the connections when it is destroyed.
    connect(&ChatController::I().taskStore().tasks, &ObservableBase::changed, this, &TaskDetailScreen::rebuild);
    connect(&AppLang::code(), &ObservableBase::changed, this, &TaskDetailScreen::rebuild);
    rebuild();
    if (start) fireAndForget(startUp());
}

TaskDetailScreen::~TaskDetailScreen() {
    // This destructor runs before the QWidget part is torn down, which is when a QPointer to the
    // page becomes null. The flag lets a coroutine that checks it see earlier that the page is
    // going away. A field or button that has a parent at this point is left to Qt, which deletes
    // it with the child tree.
    alive_ = false;
    // The field and button live outside the body while it is rebuilt; free them if detached.
    if (field_ && !field_->parent()) delete field_;
    if (sendBtn_ && !sendBtn_->parent()) delete sendBtn_;
}

// Gives the id the tasks API needs, or nothing when the text is not a whole decimal number that
// fits 64 bits. "42" gives 42, while "a42" and an empty id give nothing; loadComments() and send()
// then return without a request.
std::optional<qint64> TaskDetailScreen::numericId() const {
    bool ok = false;
    const qint64 id = taskId_.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return id;
}

std::optional<TaskItem> TaskDetailScreen::shownTask() const {
    for (const TaskItem& t : ChatController::I().taskStore().tasks.value()) {
        if (t.id != taskId_) continue;
        // Until something has been saved from here, the list's task is returned as it is.
        if (!saveResult_) return t;
        // The saved values are laid over the task in its JSON form and read back through
        // fromJson(), so the keys below must be the ones that function reads. The status is not
        // among them and keeps following the list, which is why advance() still works on a freshly
        // edited task.
        QJsonObject json = t.toJsonObject();
        json.insert(QStringLiteral("title"), saveResult_->title);
        json.insert(QStringLiteral("description"), saveResult_->description);
        json.insert(QStringLiteral("priority"), saveResult_->priority);
        json.insert(QStringLiteral("due_date"), saveResult_->dueAt);
        if (saveResult_->assignedUserId >= 1) json.insert(QStringLiteral("assigned_user_id"), saveResult_->assignedUserId);
        json.insert(QStringLiteral("assigned_user_name"), saveResult_->assignedUserName);
        json.insert(QStringLiteral("updated_at"), saveResult_->updatedAt);
        return TaskItem::fromJson(json);
    }
    return std::nullopt;
}

// Must keep the same order of choice as rebuild(): a task that can be shown wins even while
// loading, and "not_found" is given only once no load is under way.
QString TaskDetailScreen::bodyKind() const {
    if (shownTask()) return QStringLiteral("task");
    return loadingTask_ ? QStringLiteral("spinner") : QStringLiteral("not_found");
}

QCoro::Task<void> TaskDetailScreen::startUp() {
    QPointer<TaskDetailScreen> self(this);
    // Started without being awaited, so that the comments and the task itself load side by side.
    // Each part rebuilds the page when it has its answer, in whichever order they come.
    fireAndForget(loadComments());
    if (shownTask()) co_return;
    co_await ensureLoaded();
}

QCoro::Task<void> TaskDetailScreen::ensureLoaded() {
    // The pointer lives in the coroutine's frame and turns null when the page is destroyed, so it
    // can still be tested after a co_await, when `this` may no longer be valid.
    QPointer<TaskDetailScreen> self(this);
    // Set before the rebuild, which would otherwise show the "not found" body while the request is
    // still running.
    loadingTask_ = true;
    rebuild();
    // Copied into the coroutine's frame so that the request does not lean on a member of a page
    // that may be closed meanwhile.
    const QString id = taskId_;
    try {
        co_await ChatController::I().taskStore().ensureTask(id);
        // The whole list is fetched only if asking for the one task did not make it appear. The
        // page is tested first, as it may have been closed during the first wait.
        if (self && !self->shownTask()) co_await ChatController::I().taskStore().refreshTasks();
    } catch (...) {
        // Both report their own failures; the page only stops waiting.
    }
    if (!self || !self->alive_) co_return;
    // Reached after success and failure alike. The rebuild then shows the task if it is now in the
    // list, and the "not found" body if it is not.
    loadingTask_ = false;
    rebuild();
}

// Makes two requests in turn, each with its own try block, so that a failure to read the comments
// does not stop the edit right from being asked for. The page is rebuilt after each answer and
// shows the comments without waiting for the second one.
QCoro::Task<void> TaskDetailScreen::loadComments() {
    QPointer<TaskDetailScreen> self(this);
    const std::optional<qint64> id = numericId();
    if (!id) co_return;
    const qint64 taskId = *id;
    try {
        TaskComments got = co_await TasksApi::fetchComments(taskId);
        if (!self) co_return;
        comments_ = got.comments;
        canWrite_ = got.canWrite;
        rebuild();
    } catch (...) {
        if (!self) co_return;
        // The error is kept as display text. It alone is enough to make buildContent() add the
        // comments block, so the user sees the message even with no comments and no right to
        // write.
        commentError_ = apiErrorText(std::current_exception());
        rebuild();
    }
    try {
        TaskEditForm form = co_await TasksApi::fetchEditForm(taskId);
        if (!self) co_return;
        canEdit_ = form.canEdit;
        rebuild();
    } catch (...) {
        // Without the form the page stays read-only.
    }
}

QCoro::Task<void> TaskDetailScreen::send() {
    QPointer<TaskDetailScreen> self(this);
    const std::optional<qint64> id = numericId();
    // The text is taken before the first wait and is what gets posted: "  ok  " goes out as "ok",
    // and a field with nothing but blanks counts as empty.
    const QString text = field_->toPlainText().trimmed();
    if (!id || text.isEmpty() || sending_) co_return;
    const qint64 taskId = *id;
    // Set before the first co_await, so a second click during the request ends at the check above
    // and the comment is not posted twice. The rebuild clears the former error, swaps the button
    // for a spinner and makes the field read-only.
    sending_ = true;
    commentError_.reset();
    rebuild();
    try {
        co_await TasksApi::postComment(taskId, text);
        if (self) {
            // Cleared only once the post has gone through; if it throws, this line is skipped and
            // the user can send the same text again. The list is then fetched anew in an inner try
            // block, because a failure there must not be reported as a failed comment.
            self->field_->clear();
            try {
                TaskComments got = co_await TasksApi::fetchComments(taskId);
                if (self) {
                    self->comments_ = got.comments;
                    self->canWrite_ = got.canWrite;
                }
            } catch (...) {
                // The list stays as it was; the comment itself was saved.
            }
        }
    } catch (...) {
        if (self) self->commentError_ = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Every path that started a request and still has its page ends here, so the field becomes
    // editable again after an error as well.
    sending_ = false;
    rebuild();
}

void TaskDetailScreen::advance() {
    const std::optional<TaskItem> task = shownTask();
    if (!task || task->status == QLatin1String("DONE")) return;
    const QString next = task->status == QLatin1String("TODO") ? QStringLiteral("DOING") : QStringLiteral("DONE");
    fireAndForget(ChatController::I().taskStore().updateStatus(*task, next));
}

void TaskDetailScreen::applySaveResult(const TaskSaveResult& result) {
    // The overlay is set before the rebuild so that the saved values show at once, without waiting
    // for the list refresh started last.
    saveResult_ = result;
    rebuild();
    toast(s(QStringLiteral("task_edit_saved")));
    fireAndForget(ChatController::I().taskStore().refreshTasks());
}

QCoro::Task<void> TaskDetailScreen::openEdit() {
    QPointer<TaskDetailScreen> self(this);
    auto* page = new TaskEditScreen(taskId_);
    Pending<QVariant> leaving = push(this, page);
    const std::optional<QVariant> closed = co_await leaving;
    // The edit page hands back its result as a QVariant when it closes. No value, or one of
    // another type, means there is no save to apply, and the page stays as it is.
    if (!self || !self->alive_ || !closed || !closed->canConvert<TaskSaveResult>()) co_return;
    self->applySaveResult(closed->value<TaskSaveResult>());
}

// Applies the same conditions as send(), so that the button is not enabled for blank text or
// during a request. It runs on each text change and at the end of rebuild(), as a change of
// sending_ emits no signal of its own. Read-only while sending means that no new typing is lost
// when send() clears the field.
void TaskDetailScreen::refreshSendEnabled() {
    sendBtn_->setEnabled(!sending_ && !field_->toPlainText().trimmed().isEmpty());
    field_->setReadOnly(sending_);
}

void TaskDetailScreen::rebuild() {
    // Read before the body is emptied and set again at the end, so that an update in the
    // background does not throw the reader back to the top.
    const int at = scroll_->verticalScrollBar()->value();
    // These two must leave the old body before it is deleted, or they would be destroyed with it
    // and the typed text lost. They stay without a parent unless buildComments() places them
    // again; the destructor covers that case.
    field_->setParent(nullptr);
    sendBtn_->setParent(nullptr);
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Deletion is put off to the event loop because a rebuild can begin inside a click handler
        // of a widget in this very body, as when send() is started by its button. The layout item
        // is not a QObject and is deleted directly.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The bar is made anew as well, so that its title follows the language and the edit icon
    // appears as soon as the edit right is known and there is a task to edit.
    auto* newBar = new KAppBar(s(QStringLiteral("task_detail_title")), this);
    const std::optional<TaskItem> task = shownTask();
    if (canEdit_ && task) {
        auto* edit = new IconBtn(QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("editIcon"));
        edit->setToolTip(s(QStringLiteral("task_edit_action")));
        connect(edit, &IconBtn::clicked, this, [this] { fireAndForget(openEdit()); });
        newBar->addAction(edit);
    }
    static_cast<QVBoxLayout*>(layout())->replaceWidget(bar_, newBar);
    bar_->deleteLater();
    bar_ = newBar;

    if (task) {
        body_->addWidget(buildContent(*task));
    } else if (loadingTask_) {
        auto* spinner = new Spinner(24);
        spinner->setObjectName(QStringLiteral("taskSpinner"));
        body_->addSpacing(60);
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("taskNotFound"));
        auto* col = new QVBoxLayout(box);
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("task"), 48, QColor(0xCB, 0xD5, 0xE1)));
        icon->setAlignment(Qt::AlignCenter);
        QLabel* a = plainLabel(s(QStringLiteral("task_not_found")), QStringLiteral("font-size: 16px; font-weight: 700; color: #1E293B;"), true);
        QLabel* b = plainLabel(s(QStringLiteral("task_not_found_hint")), QStringLiteral("font-size: 13px; color: #64748B;"), true);
        a->setAlignment(Qt::AlignCenter);
        b->setAlignment(Qt::AlignCenter);
        col->addSpacing(60);
        col->addWidget(icon);
        col->addWidget(a);
        col->addWidget(b);
        body_->addWidget(box);
    }
    body_->addStretch(1);
    scroll_->verticalScrollBar()->setValue(at);
    // Needed here because a rebuild often follows a change of sending_, and the button and field
    // must match it.
    refreshSendEnabled();
}

QWidget* TaskDetailScreen::buildContent(const TaskItem& task) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const bool done = task.status == QLatin1String("DONE");
    if (done) {
        QString text = s(QStringLiteral("task_completed_banner"));
        // The time in the banner is the task's last update, and is left out when there is none.
        if (!task.updatedAt.isEmpty()) text += QLatin1Char(' ') + s(QStringLiteral("task_completed_at"), {formatStamp(task.updatedAt)});
        auto* banner = new QWidget;
        banner->setObjectName(QStringLiteral("doneBanner"));
        banner->setAttribute(Qt::WA_StyledBackground, true);
        banner->setStyleSheet(QStringLiteral("#doneBanner { background: #ECFDF5; border: 1px solid #A7F3D0; border-radius: 10px; }"));
        auto* h = new QHBoxLayout(banner);
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("check_circle"), 20, QColor(0x04, 0x78, 0x57)));
        h->addWidget(icon);
        h->addWidget(plainLabel(text, QStringLiteral("color: #047857; font-weight: 600;"), true), 1);
        col->addWidget(banner);
    }
    // Title and pills.
    QLabel* title = selectableText(plainLabel(task.title, QStringLiteral("font-size: 20px; font-weight: 800; color: #0F172A;"), true));
    title->setObjectName(QStringLiteral("taskTitle"));
    QList<QWidget*> pills;
    PillSpec status{taskStatusLabel(task.status), QColor(0x0A, 0x58, 0xCA), QColor(0xEF, 0xF6, 0xFF)};
    if (task.status == QLatin1String("DOING")) status = {taskStatusLabel(task.status), QColor(0xB4, 0x53, 0x09), QColor(0xFF, 0xFB, 0xEB)};
    if (done) status = {taskStatusLabel(task.status), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5)};
    auto* statusPill = new Pill(status);
    statusPill->setObjectName(QStringLiteral("statusPill"));
    pills << statusPill;
    if (!task.priority.isEmpty())
        pills << new Pill({priorityLabel(task.priority), priorityFg(task.priority), priorityBg(task.priority), false, QStringLiteral("warning_amber")});
    if (!task.kind.isEmpty()) pills << new Pill({kindLabel(task.kind), QColor(0x47, 0x55, 0x69), QColor(0xF1, 0xF5, 0xF9)});
    // The due time is measured against the start of today, not the present moment, so a task due
    // at 09:00 this morning is not yet marked overdue at 15:00.
    const bool overdue = isTaskOverdue(task, startOfToday());
    if (overdue) {
        auto* p = new Pill({s(QStringLiteral("board_filter_overdue")), QColor(0xDC, 0x26, 0x26), QColor(0xFE, 0xF2, 0xF2), false,
                            QStringLiteral("error_outline")});
        p->setObjectName(QStringLiteral("overduePill"));
        pills << p;
    }
    col->addWidget(new DetailCard({title, tdsWrap(pills)}));
    // People.
    const QHash<qint64, ChatUser> users = usersById();
    std::optional<ChatUser> assignee;
    // An id that is not among the known users leaves the person empty. The responsible row then
    // falls back to the name carried by the task, while the creator row has no such name and shows
    // the "not informed" text.
    if (task.assignedUserId && users.contains(*task.assignedUserId)) assignee = users.value(*task.assignedUserId);
    std::optional<ChatUser> creator;
    if (task.createdByUserId && users.contains(*task.createdByUserId)) creator = users.value(*task.createdByUserId);
    col->addWidget(new DetailCard({new PersonRow(s(QStringLiteral("task_label_responsible")), assignee, task.assignedUserName),
                                   new PersonRow(s(QStringLiteral("task_label_created_by")), creator, QString())},
                                  s(QStringLiteral("task_section_people"))));
    // Dates.
    QList<QWidget*> dates;
    const bool hasDue = !task.dueDate.trimmed().isEmpty();
    // Red for overdue, dark for an ordinary date, pale grey for the "no due date" text. The due
    // row is always present, whereas start and update rows appear only when they have a value.
    const QColor dueColor = overdue ? QColor(0xDC, 0x26, 0x26) : (hasDue ? QColor(0x1E, 0x29, 0x3B) : QColor(0x94, 0xA3, 0xB8));
    auto* due = new InfoRow(QStringLiteral("calendar_today"), s(QStringLiteral("task_label_due")),
                            hasDue ? formatStamp(task.dueDate) : s(QStringLiteral("task_no_due_date")), dueColor);
    due->setObjectName(QStringLiteral("dueRow"));
    dates << due;
    if (!task.startAt.isEmpty())
        dates << new InfoRow(QStringLiteral("schedule"), s(QStringLiteral("task_label_start")), formatStamp(task.startAt));
    if (!task.updatedAt.isEmpty())
        dates << new InfoRow(QStringLiteral("refresh"), s(QStringLiteral("task_label_updated")), formatStamp(task.updatedAt));
    col->addWidget(new DetailCard(dates, s(QStringLiteral("task_section_dates"))));
    // Description.
    const QString description = task.description.trimmed();
    // Only a real description can be selected for copying; the placeholder for an empty one
    // cannot.
    QLabel* desc = description.isEmpty() ? plainLabel(s(QStringLiteral("task_no_description")), QStringLiteral("color: #94A3B8;"), true)
                                         : selectableText(plainLabel(description, QStringLiteral("color: #1E293B; font-size: 14px;"), true));
    col->addWidget(new DetailCard({desc}, s(QStringLiteral("task_section_description"))));
    // Actions.
    if (!done) {
        // The label has to agree with the step advance() will take. A finished task gets no
        // button, just as advance() does nothing for DONE.
        const QString label = task.status == QLatin1String("TODO")    ? s(QStringLiteral("task_mark_doing"))
                              : task.status == QLatin1String("DOING") ? s(QStringLiteral("task_mark_done"))
                                                                      : s(QStringLiteral("task_update"));
        QPushButton* adv = tdsButton(label, QStringLiteral("QPushButton { background: #0D6EFD; color: white; border: none;"
                                                           " border-radius: 8px; padding: 10px; font-weight: 700; font-size: 14px; }"));
        adv->setObjectName(QStringLiteral("advanceButton"));
        connect(adv, &QPushButton::clicked, this, &TaskDetailScreen::advance);
        col->addWidget(adv);
    }
    if (canEdit_) {
        QPushButton* edit = tdsButton(s(QStringLiteral("task_edit_action")),
                                      QStringLiteral("QPushButton { background: white; color: #334155; border: 1px solid #E2E8F0;"
                                                     " border-radius: 8px; padding: 9px; font-weight: 600; }"));
        edit->setObjectName(QStringLiteral("editButton"));
        connect(edit, &QPushButton::clicked, this, [this] { fireAndForget(openEdit()); });
        col->addWidget(edit);
    }
    QString web = task.siteUrl;
    // The task's own link comes first, and the first web address in the description is used only
    // when that is empty. With neither, no button is made.
    if (web.isEmpty()) web = extractFirstUrl(task.description).value_or(QString());
    if (!web.isEmpty()) {
        QPushButton* site = tdsButton(s(QStringLiteral("task_view_on_site")),
                                      QStringLiteral("QPushButton { border: none; color: #0A58CA; padding: 6px; font-weight: 600; }"));
        site->setObjectName(QStringLiteral("siteButton"));
        // The address is captured by value because the click comes long after this method has
        // returned and its local variable is gone.
        connect(site, &QPushButton::clicked, this, [web] { openExternal(web); });
        col->addWidget(site, 0, Qt::AlignLeft);
    }
    // The block appears for any one of three reasons: there are comments, the user may write, or
    // there is an error to show.
    if (!comments_.isEmpty() || canWrite_ || commentError_) col->addWidget(buildComments());
    return box;
}

// Builds the comments block from the current fields and takes in the detached comment widgets. It
// relies on rebuild() having freed them from the previous body first.
QWidget* TaskDetailScreen::buildComments() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("commentsBlock"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(8);
    QString heading = s(QStringLiteral("task_comments")).toUpper();
    auto* head = new QHBoxLayout;
    head->addWidget(plainLabel(heading, QStringLiteral("color: #64748B; font-size: 12px; font-weight: 700;"), true), 1);
    if (!comments_.isEmpty())
        head->addWidget(plainLabel(QString::number(comments_.size()), QStringLiteral("color: #64748B; font-size: 12px; font-weight: 700;"), true));
    col->addLayout(head);
    if (commentError_) {
        QLabel* err = plainLabel(*commentError_, QStringLiteral("color: #DC2626; font-size: 13px;"), true);
        err->setObjectName(QStringLiteral("commentError"));
        col->addWidget(err);
    }
    if (!comments_.isEmpty()) {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("commentsCard"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("#commentsCard { background: white; border: 1px solid #E2E8F0; border-radius: 12px; }"));
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(14, 6, 14, 6);
        rows->setSpacing(0);
        for (int i = 0; i < comments_.size(); ++i) {
            const TaskComment& c = comments_.at(i);
            // The dividing line goes before each row but the first, so three comments get two
            // lines and none at the outer edges.
            if (i > 0) {
                auto* line = new QFrame;
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: #F1F5F9;"));
                rows->addWidget(line);
            }
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("commentRow"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 10, 0, 10);
            h->setSpacing(10);
            AvatarSpec look;
            look.name = c.author;
            look.size = AvatarSize::sm;
            h->addWidget(new Avatar(look), 0, Qt::AlignTop);
            auto* text = new QVBoxLayout;
            text->setSpacing(3);
            QList<QWidget*> line{plainLabel(c.author.isEmpty() ? QStringLiteral("—") : c.author,
                                            QStringLiteral("font-weight: 700; color: #1E293B; font-size: 13px;"), true)};
            // The namespace is spelled out because inside a QObject class a bare tr would find
            // QObject::tr, which does not take one text per language.
            if (c.mine) line << new Pill({quilta::tr("você", "あなた", "you"), QColor(0x0A, 0x58, 0xCA), QColor(0xEF, 0xF6, 0xFF)});
            line << plainLabel(formatStamp(c.createdAt), QStringLiteral("color: #94A3B8; font-size: 12px;"), true);
            text->addWidget(tdsWrap(line));
            text->addWidget(selectableText(plainLabel(c.body, QStringLiteral("color: #1E293B; font-size: 14px;"), true)));
            h->addLayout(text, 1);
            rows->addWidget(row);
        }
        col->addWidget(card);
    }
    if (canWrite_) {
        col->addWidget(field_);
        if (sending_) {
            auto* spinner = new Spinner(18);
            spinner->setObjectName(QStringLiteral("sendingSpinner"));
            col->addWidget(spinner, 0, Qt::AlignRight);
            // While sending, the spinner takes the button's place in the layout. The button is
            // still given the box as its parent, so it has an owner until the next rebuild()
            // detaches it.
            sendBtn_->setParent(box);
            sendBtn_->hide();
        } else {
            sendBtn_->show();
            col->addWidget(sendBtn_, 0, Qt::AlignRight);
        }
        // Taking a widget from its parent hides it, so the field has to be shown again each time
        // it is put back.
        field_->show();
    }
    return box;
}

}  // namespace quilta
