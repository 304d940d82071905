/*
 * Turns the module API's replies and failures into the state that record lists and record pages
 * show. The list controller supplies PagedListState with pages through fetch and rebuilds its
 * typed rows when that state changes. The record controller's coroutines raise a flag, notify,
 * await the API, then store a result or an error text and notify again. After an await they touch
 * members only if the controller still exists and isn't disposed.
 */
#include "screens/modules/module_controllers.h"

#include "api/modules/module_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "widgets/business/module_error_text.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

// Takes query and scope by value, so they live in the coroutine's own frame and a scope change
// during the request can't alter them.
QCoro::Task<QJsonObject> moduleListPage(ModuleKind kind, qint64 page, QString query, QString scope) {
    co_return co_await ModuleApi::fetchListReply(kind, page, query, scope);
}

}  // namespace

ModuleListController::ModuleListController(ModuleKind kind, QObject* parent) : PagedListState(parent), kind_(kind) {
    // First of the listeners: the typed rows are ready when the others hear of a change.
    connect(this, &PagedListState::changed, this, [this] { syncItems(); });
}

void ModuleListController::syncItems() {
    // Only ever raised: a later reload that empties the page data leaves it true.
    if (pageData()) loaded_ = true;
    QList<ModuleRow> next;
    next.reserve(rows().size());
    for (const QJsonObject& row : rows()) next.append(ModuleRow::fromJson(kind_, row));
    items_ = std::move(next);
}

bool ModuleListController::canManageAll() const {
    return pageData() && asBool(pageData()->value(QStringLiteral("can_manage_all")));
}

bool ModuleListController::canCreate() const { return pageData() && asBool(pageData()->value(QStringLiteral("can_create"))); }

// A 401 on the first page doesn't end the check: a failed next page can still supply the text.
std::optional<QString> ModuleListController::error() const {
    const std::exception_ptr failure = PagedListState::error();
    if (failure && !isUnauthorizedError(failure)) return moduleErrorText(failure);
    const std::exception_ptr more = nextPageError();
    if (more && !isUnauthorizedError(more)) return moduleErrorText(more);
    return std::nullopt;
}

bool ModuleListController::forbidden() const {
    const std::exception_ptr failure = PagedListState::error();
    return failure && isForbiddenError(failure);
}

QCoro::Task<QJsonObject> ModuleListController::fetch(qint64 page, CachedCopy) {
    return moduleListPage(kind_, page, query(), scope_);
}

void ModuleListController::searchReload() { reloadAfresh(); }

void ModuleListController::open(const QString& scope) {
    scope_ = scope;
    reloadAfresh();
}

void ModuleListController::search(const QString& text) { submitSearch(text); }

void ModuleListController::changeScope(const QString& scope) {
    // Choosing the current scope again while no rows are shown does reload, which gives an empty
    // or failed list another try.
    if (scope == scope_ && !items_.isEmpty()) return;
    scope_ = scope;
    reloadAfresh();
}

void ModuleListController::loadMore() {
    if (!hasMore() || loading() || loadingMore() || reloading()) return;
    loadMoreIfNeeded();
}

QCoro::Task<void> ModuleListController::retry() { return load(false); }

// Blocked signals also cut off the syncItems connection, so items_ keeps its last rows.
void ModuleListController::dispose() {
    abandon();
    blockSignals(true);
}

ModuleDetailController::ModuleDetailController(ModuleKind kind, qint64 id, QObject* parent)
    : SafeNotifier(parent), kind_(kind), id_(id) {}

QCoro::Task<void> ModuleDetailController::open(bool silent) {
    // Lives in the coroutine frame, so it can be read after the controller is destroyed during the
    // await. It must be tested before isDisposed(), which needs a living object.
    QPointer<ModuleDetailController> self(this);
    if (!silent) {
        loading_ = true;
        error_.reset();
        forbidden_ = false;
        notFound_ = false;
        notify();
    }
    const ModuleKind kind = kind_;
    const qint64 id = id_;
    std::optional<ModuleDetail> record;
    std::exception_ptr failure;
    try {
        record = co_await ModuleApi::fetchDetail(kind, id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) co_return;
    loading_ = false;
    if (record) {
        detail_ = std::move(record);
        error_.reset();
        forbidden_ = false;
        notFound_ = false;
        notify();
        // Not awaited, so open finishes while the attachments are still loading. Silent reloads
        // fetch them again too.
        fireAndForget(loadFiles());
        co_return;
    }
    if (!isUnauthorizedError(failure)) {
        forbidden_ = isForbiddenError(failure);
        notFound_ = apiStatusOf(failure) == 404;
        error_ = moduleErrorText(failure);
        // A 404 sets notFound_ and the error text in both modes, but only a non-silent open drops
        // the record. After a silent one, detail_ and notFound_ can both be set.
        if (!silent) detail_.reset();
    }
    notify();
}

QCoro::Task<void> ModuleDetailController::loadFiles() {
    QPointer<ModuleDetailController> self(this);
    filesLoading_ = true;
    filesError_.reset();
    notify();
    const ModuleKind kind = kind_;
    const qint64 id = id_;
    std::optional<QList<AttachmentEntry>> list;
    std::exception_ptr failure;
    try {
        list = co_await ModuleApi::fetchFiles(kind, id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) co_return;
    // After a failure files_ keeps the previous list, so old attachments can stand beside
    // filesError_.
    if (list) files_ = *list;
    else if (!isUnauthorizedError(failure)) filesError_ = moduleErrorText(failure);
    filesLoading_ = false;
    notify();
}

QCoro::Task<bool> ModuleDetailController::postTicketComment(QString text) {
    const QString body = text.trimmed();
    // No co_await lies between this test and setting busy_, so two calls on one thread can't both
    // pass.
    if (body.isEmpty() || busy_) co_return false;
    QPointer<ModuleDetailController> self(this);
    busy_ = true;
    actionError_.reset();
    notify();
    const qint64 id = id_;
    std::optional<ModuleComment> posted;
    std::exception_ptr failure;
    try {
        posted = co_await ModuleApi::postTicketComment(id, body);
    } catch (...) {
        failure = std::current_exception();
    }
    // The result still tells the caller whether the server took the comment, even when the
    // controller is gone.
    if (!self || isDisposed()) co_return bool(posted);
    if (posted) {
        if (detail_) {
            // The reply is appended to a copy of the comments, so the new one shows without
            // fetching the record again.
            QList<ModuleComment> comments = detail_->comments;
            comments.append(*posted);
            detail_ = detail_->copyWith(comments);
        }
        changed_ = true;
    } else if (!isUnauthorizedError(failure)) {
        actionError_ = moduleErrorText(failure);
    }
    busy_ = false;
    notify();
    co_return bool(posted);
}

QCoro::Task<bool> ModuleDetailController::confirmReport(QString reason, bool reopen) {
    // Only reopening needs a reason: confirming with an empty one is sent.
    if (busy_ || (reopen && reason.trimmed().isEmpty())) co_return false;
    QPointer<ModuleDetailController> self(this);
    busy_ = true;
    actionError_.reset();
    notify();
    const qint64 id = id_;
    std::exception_ptr failure;
    try {
        co_await ModuleApi::confirmReport(id, reason, reopen);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) co_return !failure;
    if (failure) {
        if (!isUnauthorizedError(failure)) actionError_ = moduleErrorText(failure);
        busy_ = false;
        notify();
        co_return false;
    }
    changed_ = true;
    // Cleared before the reload, so the buttons needn't wait for it and another action may start
    // meanwhile. open handles its own failures, so a failed reload still returns true here: the
    // report itself went through.
    busy_ = false;
    co_await open(true);
    if (!self || isDisposed()) co_return true;
    notify();
    co_return true;
}

}  // namespace quilta
