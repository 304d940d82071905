/*
 * Turns the tab's filter fields into a board query, runs it and publishes the outcome through
 * changed(). Filter edits go through set(), which signals at once and then reloads; complete() and
 * reassign() send their write first and reload afterwards. load() is the one place that fetches,
 * and a generation counter plus mounted_ decide whether a result may still touch the state.
 * Coroutines hold a QPointer to the state, since it can be destroyed while they wait.
 */
#include "screens/tasks/tasks_state.h"

#include "api/work/task_list_api.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api.h"
#include "core/net/error_report.h"
#include "core/text/i18n.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcTasksPerf, "quilta-perf")

namespace quilta {

namespace {

// The rules request of one load, run beside the board request. Its failure is kept for the
// load; when the load no longer waits for it, the failure goes to the error reporter.
class TasksRulesSlot : public QObject {
    Q_OBJECT
public:
    // True once the request has ended, by reply or by failure; exactly one of reply and failure is
    // then set.
    bool done = false;
    bool abandoned = false;
    std::optional<RecurringReply> reply;
    std::exception_ptr failure;
signals:
    void finished();
};

// Takes the slot by value, so it lives until the request ends even when the load that started it
// has already returned. Exceptions are stored here rather than thrown on, because nobody awaits
// this coroutine.
QCoro::Task<void> tasksFetchRulesInto(std::shared_ptr<TasksRulesSlot> slot) {
    try {
        RecurringReply r = co_await WorkApi::recurring();
        slot->reply = std::move(r);
    } catch (...) {
        slot->failure = std::current_exception();
        if (slot->abandoned) reportEscaped(slot->failure);
    }
    // Set before the signal: load() reads done to decide whether there is still a signal to wait
    // for.
    slot->done = true;
    emit slot->finished();
}

}  // namespace

DorvexTasksState::DorvexTasksState(QObject* parent) : QObject(parent) {}
DorvexTasksState::~DorvexTasksState() { mounted_ = false; }

// Clears the person and department picks along with the switch. It neither signals nor reloads, so
// run it inside set() when both are wanted.
void DorvexTasksState::setTab(const QString& key) {
    tab = key;
    teamUserId = 0;
    department.clear();
}

WorkParams DorvexTasksState::params() const {
    WorkParams p;
    // The recurring tab has no board query of its own: it asks for the "mine" board, and load()
    // fetches the rules separately.
    p.append({QStringLiteral("tab"), tab == QLatin1String("recurring") ? QStringLiteral("mine") : tab});
    p.append({QStringLiteral("period"), period});
    p.append({QStringLiteral("view"), view});
    p.append({QStringLiteral("status"), status});
    if (!priority.isEmpty()) p.append({QStringLiteral("priority"), priority});
    if (!dueBucket.isEmpty()) p.append({QStringLiteral("due_bucket"), dueBucket});
    p.append({QStringLiteral("archive"), archive});
    const QString q = search.trimmed();
    if (!q.isEmpty()) p.append({QStringLiteral("q"), q});
    if (tab == QLatin1String("team") && teamUserId > 0)
        p.append({QStringLiteral("assigned_user_id"), QString::number(teamUserId)});
    if (tab == QLatin1String("departments") && !department.isEmpty()) p.append({QStringLiteral("department"), department});
    if (!cronMonth.isEmpty()) p.append({QStringLiteral("cron_month"), cronMonth});
    return p;
}

QString DorvexTasksState::l(const QString& key, const char* pt, const char* ja, const char* en) const {
    const QString fallback = quilta::tr(pt, ja, en);
    return board ? board->l(key, fallback) : fallback;
}

// "hide" and "open" are the neutral values of archive and status. A search of only spaces does not
// count, matching params(), which trims it and leaves it out.
bool DorvexTasksState::filtersActive() const {
    return !priority.isEmpty() || !dueBucket.isEmpty() || archive != QLatin1String("hide") || !search.trimmed().isEmpty() ||
           status != QLatin1String("open");
}

TasksFilterDraft DorvexTasksState::draft() const { return {search, status, priority, dueBucket, archive}; }

// Copies all five fields inside one set(), so applying a draft costs one reload instead of five.
void DorvexTasksState::applyDraft(const TasksFilterDraft& d) {
    set([d](DorvexTasksState& s) {
        s.search = d.search;
        s.status = d.status;
        s.priority = d.priority;
        s.dueBucket = d.dueBucket;
        s.archive = d.archive;
    });
}

// Choosing the active bucket again clears it: with "x" set, toggling "x" gives an empty filter,
// while toggling "y" replaces it.
void DorvexTasksState::toggleBucket(const QString& bucket) {
    set([bucket](DorvexTasksState& s) { s.dueBucket = s.dueBucket == bucket ? QString() : bucket; });
}

void DorvexTasksState::set(const std::function<void(DorvexTasksState&)>& change) {
    change(*this);
    emit changed();
    reload();
}

void DorvexTasksState::reload() { fireAndForget(load()); }

// Running requests are not cancelled; their results are dropped when load() next checks mounted_.
void DorvexTasksState::dispose() { mounted_ = false; }

QCoro::Task<void> DorvexTasksState::load() {
    QPointer<DorvexTasksState> self(this);
    // Marks this load as the newest. If a filter change starts load 5 while load 4 waits, the
    // reply to 4 finds loadGeneration at 5 and is discarded, so a slow old answer cannot overwrite
    // a newer one.
    const int gen = ++loadGeneration;
    loading = true;
    error.reset();
    emit changed();
    QElapsedTimer watch;
    watch.start();
    // Copied because the log line below runs after the wait and before the current() check, when
    // the tab may have changed or this object may be gone.
    const QString tabNow = tab;
    std::shared_ptr<TasksRulesSlot> slot;
    if (tab == QLatin1String("recurring")) {
        slot = std::make_shared<TasksRulesSlot>();
        fireAndForget(tasksFetchRulesInto(slot));
    }
    const auto current = [self, gen] { return self && self->mounted_ && self->loadGeneration == gen; };
    // Shows a kept board while the live request goes on, so loading stays true and the rules are
    // left alone.
    const std::function<void(const TasksBoard&)> onCached = [self, current](const TasksBoard& kept) {
        if (!current()) return;
        self->board = kept;
        self->loading = true;
        emit self->changed();
    };
    const WorkParams query = params();
    try {
        TasksBoard live = co_await WorkApi::tasks(query, onCached);
        // The category prints the "quilta-perf: " tag in front of the line.
        qCInfo(lcTasksPerf).noquote() << QStringLiteral("tasks tab=%1 %2ms (%3 itens)")
                                             .arg(tabNow)
                                             .arg(watch.elapsed())
                                             .arg(live.tasks().size());
        std::optional<QList<RecurringRule>> newRules;
        if (slot) {
            // Waits only if the rules are still pending; a finished() emitted earlier would never
            // come again and the load would hang.
            if (!slot->done) co_await qCoro(slot.get(), &TasksRulesSlot::finished);
            // A failed rules request fails the whole load: the live board just received is not
            // stored, and the handlers below show the error.
            if (slot->failure) std::rethrow_exception(slot->failure);
            newRules = slot->reply->rules;
        }
        // Must come before any member is touched, as the object may have been destroyed during the
        // waits.
        if (!current()) co_return;
        board = std::move(live);
        // Becomes empty on tabs other than recurring, which drops rules left from an earlier load.
        rules = std::move(newRules);
        loading = false;
        if (view == QLatin1String("kanban") && !board->canKanban()) view = QStringLiteral("list");
        // Adopts the board's month only when none is chosen; later queries then send it as
        // cron_month.
        if (cronMonth.isEmpty()) cronMonth = board->cronMonth();
        emit changed();
    } catch (const ApiException& e) {
        // Done before the current() check, so an outdated load also hands over a rules failure
        // that arrives later.
        if (slot && !slot->done) slot->abandoned = true;
        if (!current()) co_return;
        // Without access the old data must not stay on screen. Other errors keep the last board
        // and show the message with it.
        if (e.status() == 401 || e.status() == 403) {
            board.reset();
            rules.reset();
        }
        loading = false;
        error = e.message();
        emit changed();
    } catch (const std::exception& e) {
        if (slot && !slot->done) slot->abandoned = true;
        if (!current()) co_return;
        loading = false;
        error = QString::fromUtf8(e.what());
        emit changed();
    }
}

// A server refusal gives a notice and still reloads; any other failure is only reported, without a
// reload.
QCoro::Task<void> DorvexTasksState::complete(WorkTask task) {
    QPointer<DorvexTasksState> self(this);
    const QString id = QString::number(task.id());
    const QString done = QStringLiteral("done");
    try {
        co_await TaskListApi::setStatus(id, done);
        if (self) emit self->notice(quilta::tr("Tarefa concluída", "タスクを完了しました", "Task completed"));
    } catch (const ApiException& e) {
        if (self) emit self->notice(e.message());
    } catch (...) {
        reportEscaped(std::current_exception());
        co_return;
    }
    if (self && self->mounted_) co_await self->load();
}

QCoro::Task<void> DorvexTasksState::reassign(qint64 taskId, KanbanColumn column) {
    QPointer<DorvexTasksState> self(this);
    if (!board) co_return;
    const std::optional<WorkTask> task = board->byId(taskId);
    // Dropping a card on the column of its current assignee sends nothing.
    if (!task || task->assignedId() == column.userId()) co_return;
    const qint64 userId = column.userId();
    try {
        const QString message = co_await WorkApi::reassign(taskId, userId);
        if (self)
            emit self->notice(message.isEmpty() ? quilta::tr("Tarefa reatribuída", "タスクを再割り当てしました", "Task reassigned") : message);
    } catch (const ApiException& e) {
        if (self) emit self->notice(e.message());
    } catch (const std::exception& e) {
        // Not a refusal of the server: still said and the board reloaded, so the card shows where it is.
        reportEscaped(std::current_exception());
        if (self) emit self->notice(quilta::tr("Não foi possível reatribuir: ", "再割り当てできませんでした: ", "Could not reassign: ") +
                                    QString::fromUtf8(e.what()));
    }
    if (self && self->mounted_) co_await self->load();
}

QList<TaskMenuItem> DorvexTasksState::menuItems(const WorkTask& task) const {
    QList<TaskMenuItem> items{{QStringLiteral("open"), quilta::tr("Abrir", "開く", "Open")}};
    if (board && board->canEdit()) items.append({QStringLiteral("edit"), quilta::tr("Editar", "編集", "Edit")});
    if (task.canComplete() && task.status() != QLatin1String("done"))
        items.append({QStringLiteral("done"), quilta::tr("Concluir", "完了にする", "Complete")});
    if (!task.sourceUrl().isEmpty())
        items.append({QStringLiteral("source"),
                      l(QStringLiteral("tasks_source_label"), "Origem", "元", "Source") + QStringLiteral(": ") + task.sourceLabel()});
    items.append({QStringLiteral("web"), quilta::tr("Abrir no DORVEX", "DORVEXで開く", "Open in DORVEX")});
    return items;
}

// Falls back to the raw key while no board is loaded or when its catalog lacks the status.
QString DorvexTasksState::statusFilterLabel() const {
    if (status == QLatin1String("open")) return l(QStringLiteral("tasks_filter_open"), "Abertas", "未完了", "Open");
    if (status == QLatin1String("all")) return l(QStringLiteral("all"), "Todos", "すべて", "All");
    if (board)
        for (const CatalogEntry& e : board->statuses())
            if (e.key == status) return e.label;
    return status;
}

}  // namespace quilta

#include "tasks_state.moc"
