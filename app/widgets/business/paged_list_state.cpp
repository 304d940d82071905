/*
 * Runs the loads of a paged list as coroutines and turns each reply into state that listeners read
 * again after `changed`. First-page and next-page loads both call the subclass's `fetch` and hand
 * the reply to `applyPage`. What ties them together is `generation_`: a first-page load raises it,
 * a next page only notes it, and after the wait both compare their number before touching any
 * member.
 */
#include "widgets/business/paged_list_state.h"

#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"

#include <QtCore/QPointer>

namespace quilta {

PagedListState::PagedListState(QObject* parent, int searchPauseMs)
    : QObject(parent), search_(this, searchPauseMs, [this] { searchReload(); }, [this] { emit changed(); }) {}

PagedListState::~PagedListState() = default;

QJsonObject PagedListState::labels() const {
    return pageData_ ? asMap(pageData_->value(QStringLiteral("labels"))) : QJsonObject();
}

bool PagedListState::dropsHeldPage(std::exception_ptr) const { return false; }

void PagedListState::nextPageFailed(std::exception_ptr) {}

// Missing counts mean page 1 of 1, so such a reply has no further page. A reply with page 2 and
// total_pages 3 gives `more` = true, as 2 < 3.
PagedListState::PageNumbers PagedListState::pageNumbers(const QJsonObject& reply) const {
    PageNumbers n;
    n.page = asInt(reply.value(QString::fromLatin1("page")), 1);
    n.pages = asInt(reply.value(QString::fromLatin1("total_pages")), 1);
    n.total = asInt(reply.value(QString::fromLatin1("total")));
    n.more = n.page < n.pages;
    return n;
}

// The page must go before the reload: with `pageData_` empty, `runFirst` sets `loading_` and
// accepts a stored copy.
void PagedListState::reloadAfresh() {
    pageData_.reset();
    rows_.clear();
    reload();
}

QCoro::Task<void> PagedListState::load(bool more) {
    if (more) {
        co_await runMore();
    } else {
        co_await runFirst(numbered_ ? page_ : 1);
    }
}

void PagedListState::goToPage(qint64 page) {
    if (!numbered_ || page < 1) return;
    search_.stop();
    fireAndForget(runFirst(page));
}

void PagedListState::applyPage(const QJsonObject& reply, bool append) {
    // Replaced on an append too, so `labels()` follows the newest page while `rows_` spans
    // several.
    pageData_ = reply;
    const PageNumbers n = pageNumbers(reply);
    page_ = n.page;
    totalPages_ = n.pages;
    total_ = n.total;
    more_ = n.more;
    const QList<QJsonObject> items = gyList(reply.value(QString::fromLatin1("items")));
    if (append) {
        rows_.append(items);
    } else {
        rows_ = items;
    }
    loading_ = false;
}

QCoro::Task<void> PagedListState::runFirst(qint64 page) {
    // With loads 1 and 2 in flight, a late reply to load 1 finds 1 != 2 and leaves everything
    // alone, the flags included, since they now belong to load 2.
    const int gen = ++generation_;
    QPointer<PagedListState> self(this);
    // Paging starts over at once: a running next page no longer counts and none starts meanwhile
    // (pages by numbers keep the numbers of the page shown until another one comes).
    reloading_ = true;
    loadingMore_ = false;
    if (!numbered_) {
        page_ = 1;
        totalPages_ = 1;
        more_ = false;
    }
    if (!pageData_) loading_ = true;
    error_ = nullptr;
    moreError_ = nullptr;
    emit changed();
    CachedCopy onCached = [self, gen](const QJsonObject& copy) {
        // `self` is tested first because `generation_` may only be read while the object lives.
        if (!self || gen != self->generation_ || self->pageData_) return;
        self->applyPage(copy, false);
        emit self->changed();
    };
    try {
        const QJsonObject reply = co_await fetch(page, std::move(onCached));
        if (!self || gen != generation_) co_return;
        applyPage(reply, false);
        pageApplied();
    } catch (...) {
        if (!self || gen != generation_) co_return;
        // Stored before the hook is asked. If the page stays, error and page together make
        // `showsSavedWarning()` true.
        error_ = std::current_exception();
        if (dropsHeldPage(error_)) {
            pageData_.reset();
            rows_.clear();
        }
    }
    loading_ = false;
    reloading_ = false;
    emit changed();
}

QCoro::Task<void> PagedListState::runMore() {
    // Checked here as well as in `loadMoreIfNeeded`, because `load(true)` can be called directly.
    if (numbered_ || reloading_ || loadingMore_ || !hasMore()) co_return;
    const int gen = generation_;  // a next page never supersedes; a newer first page drops it
    QPointer<PagedListState> self(this);
    loadingMore_ = true;
    moreError_ = nullptr;
    emit changed();
    try {
        const CachedCopy noCache;  // named: GCC 12 destroys a braced temporary in a co_await twice
        // `page_` moves only when a reply is applied, so after a failure the next try asks for the
        // same page.
        const QJsonObject reply = co_await fetch(page_ + 1, noCache);
        if (!self || gen != generation_) co_return;
        applyPage(reply, true);
        pageApplied();
    } catch (...) {
        // A superseded load leaves `loadingMore_` alone: `runFirst` has cleared it, and a newer
        // next page may have set it again.
        if (!self || gen != generation_) co_return;
        // A failed next page changes nothing visible, unless the failure drops what is held.
        const std::exception_ptr error = std::current_exception();
        if (dropsHeldPage(error)) {
            pageData_.reset();
            rows_.clear();
        }
        moreError_ = error;
        nextPageFailed(error);
    }
    loadingMore_ = false;
    emit changed();
}

void PagedListState::reload() {
    search_.stop();
    fireAndForget(load(false));
}

void PagedListState::loadMoreIfNeeded() {
    if (numbered_ || reloading_ || loadingMore_ || !hasMore()) return;
    fireAndForget(load(true));
}

void PagedListState::typeSearch(const QString& text) { search_.type(text); }

void PagedListState::submitSearch(const QString& text) { search_.submit(text); }

void PagedListState::toggleSearch() { search_.toggle(); }

}  // namespace quilta
