#include "screens/modules/module_controllers.h"

#include "api/modules/module_api.h"
#include "core/base/fire_and_forget.h"
#include "widgets/business/module_error_text.h"

#include <QtCore/QPointer>

namespace quilta {

ModuleListController::ModuleListController(ModuleKind kind, QObject* parent) : SafeNotifier(parent), kind_(kind) {}

void ModuleListController::reset() {
    items_.clear();
    page_ = 1;
    total_ = 0;
    hasMore_ = false;
    loading_ = true;
    loadingMore_ = false;
    error_.reset();
    forbidden_ = false;
    notify();
}

void ModuleListController::open(const QString& scope) {
    scope_ = scope;
    reset();
    fireAndForget(fetch(1, false));
}

void ModuleListController::search(const QString& text) {
    query_ = text.trimmed();
    reset();
    fireAndForget(fetch(1, false));
}

void ModuleListController::changeScope(const QString& scope) {
    if (scope == scope_ && !items_.isEmpty()) return;
    scope_ = scope;
    reset();
    fireAndForget(fetch(1, false));
}

void ModuleListController::loadMore() {
    if (!hasMore_ || loading_ || loadingMore_) return;
    loadingMore_ = true;
    error_.reset();
    notify();
    fireAndForget(fetch(page_ + 1, true));
}

QCoro::Task<void> ModuleListController::retry() {
    loading_ = items_.isEmpty();
    error_.reset();
    forbidden_ = false;
    notify();
    co_await fetch(1, false);
}

QCoro::Task<void> ModuleListController::fetch(qint64 pageNumber, bool append) {
    const int number = ++generation_;
    QPointer<ModuleListController> self(this);
    const ModuleKind kind = kind_;
    const QString query = query_;
    const QString scope = scope_;
    std::optional<ModuleListPage> reply;
    std::exception_ptr failure;
    try {
        reply = co_await ModuleApi::fetchList(kind, pageNumber, query, scope);
    } catch (...) {
        failure = std::current_exception();
    }
    // A closed list or a newer load: this one changes nothing at all.
    if (!self || isDisposed() || number != generation_) co_return;
    if (reply) {
        if (append) items_.append(reply->items);
        else items_ = reply->items;
        page_ = reply->page;
        total_ = reply->total;
        hasMore_ = reply->hasMore;
        canManageAll_ = reply->canManageAll;
        canCreate_ = reply->canCreate;
        error_.reset();
        forbidden_ = false;
        loaded_ = true;
    } else if (!isUnauthorizedError(failure)) {
        forbidden_ = isForbiddenError(failure);
        error_ = moduleErrorText(failure);
    }
    loading_ = false;
    loadingMore_ = false;
    notify();
}

ModuleDetailController::ModuleDetailController(ModuleKind kind, qint64 id, QObject* parent)
    : SafeNotifier(parent), kind_(kind), id_(id) {}

QCoro::Task<void> ModuleDetailController::open(bool silent) {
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
        fireAndForget(loadFiles());
        co_return;
    }
    if (!isUnauthorizedError(failure)) {
        forbidden_ = isForbiddenError(failure);
        notFound_ = apiStatusOf(failure) == 404;
        error_ = moduleErrorText(failure);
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
    if (list) files_ = *list;
    else if (!isUnauthorizedError(failure)) filesError_ = moduleErrorText(failure);
    filesLoading_ = false;
    notify();
}

QCoro::Task<bool> ModuleDetailController::postTicketComment(QString text) {
    const QString body = text.trimmed();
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
    if (!self || isDisposed()) co_return bool(posted);
    if (posted) {
        if (detail_) {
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
    busy_ = false;
    co_await open(true);
    if (!self || isDisposed()) co_return true;
    notify();
    co_return true;
}

}  // namespace quilta
