#pragma once
// The state of a paged back-office list (reports, cases, quotes, module records): the server's
// last page, the rows of every page loaded since the last first page, the search and the loads.
// Each list is a small subclass that names its query (`fetch`) and its filters.
//
// Every first-page load (opening, refresh, a filter, a search) is numbered and supersedes the
// earlier ones; it resets paging at once and no next page starts while it runs, so the rows of
// two different queries never mix. A next page only appends when no first-page load came after
// it, and its failure is silent (reaching the end again retries it). A failed first page keeps
// what is held and records the error; a stored copy of the first page paints only while no
// reply is held. A list without paging simply gets no "total_pages" and never asks for more.
//
// A list paged by numbers (a pager under the rows) shows one page at a time: going to a page is
// a first-page load of that page that replaces the rows, a refresh loads the page shown again,
// and a failed load keeps the page shown, its numbers and its rows.
#include "app_export.h"
#include "widgets/list_search.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <exception>
#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT PagedListState : public QObject {
    Q_OBJECT
public:
    // A stored copy of the first page, handed over before the live reply.
    using CachedCopy = std::function<void(const QJsonObject&)>;
    static constexpr int kDebounceMs = 450;

    // What a reply says of its place in the list.
    struct PageNumbers {
        qint64 page = 1;
        qint64 pages = 1;
        qint64 total = 0;
        bool more = false;  // a further page exists
    };

    // Loads nothing yet; a typed search runs `searchPauseMs` after the last keystroke.
    explicit PagedListState(QObject* parent = nullptr, int searchPauseMs = kDebounceMs);
    ~PagedListState() override;

    const std::optional<QJsonObject>& pageData() const { return pageData_; }
    const QList<QJsonObject>& rows() const { return rows_; }
    std::exception_ptr error() const { return error_; }
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    bool reloading() const { return reloading_; }
    qint64 page() const { return page_; }
    qint64 totalPages() const { return totalPages_; }
    // The server's count of rows (0 before any page).
    qint64 total() const { return total_; }
    int generation() const { return generation_; }
    const QString& searchText() const { return search_.text(); }
    bool searchOpen() const { return search_.isOpen(); }
    // A typed search is waiting for the pause after the last keystroke.
    bool searchWaiting() const { return search_.waiting(); }
    bool hasMore() const { return more_; }
    bool numberedPages() const { return numbered_; }
    // The failure of the last next page (cleared by the next load).
    std::exception_ptr nextPageError() const { return moreError_; }
    // The server's "labels" of the last page.
    QJsonObject labels() const;
    // Whether the saved-data warning shows: an error while a page is still held.
    bool showsSavedWarning() const { return error_ && pageData_.has_value(); }
    // Whether the error page shows instead of the rows.
    virtual bool showsErrorBody() const { return error_ && !pageData_; }
    // Whether the list may not be shown at all (its page says why instead of the rows).
    virtual bool forbidden() const { return false; }

    // The first page (paged by numbers: the page shown; with `more` the next one); returns when
    // the request has finished.
    QCoro::Task<void> load(bool more = false);
    // Paged by numbers: shows that page (a load nobody waits for).
    void goToPage(qint64 page);
    // A first-page load nobody waits for (errors end up in the state).
    void reload();
    // The next page when one is left and nothing blocks it.
    void loadMoreIfNeeded();
    // Typing: a search after the pause.
    void typeSearch(const QString& text);
    // The keyboard's search action: at once.
    void submitSearch(const QString& text);
    // Opens or closes the search; closing it while it holds text empties it and reloads.
    void toggleSearch();

signals:
    void changed();

protected:
    // One page of the list's current query. Runs to the end even when the state is gone, so it
    // takes its query by value.
    virtual QCoro::Task<QJsonObject> fetch(qint64 page, CachedCopy cached) = 0;
    // Whether a failure also drops the page and rows held (access lost, for instance).
    virtual bool dropsHeldPage(std::exception_ptr error) const;
    // A next page failed (by default nothing more than `nextPageError`; `changed` follows the call).
    virtual void nextPageFailed(std::exception_ptr error);
    // Where the reply stands in the list: by default its "page", "total_pages" and "total".
    virtual PageNumbers pageNumbers(const QJsonObject& reply) const;
    // A reply of the server (not a stored copy) was taken over; `changed` follows the call.
    virtual void pageApplied() {}
    // Pages go by numbers, one at a time (set by the list's constructor).
    void setNumberedPages(bool numbered) { numbered_ = numbered; }
    // What a search runs: by default a first-page load that keeps the rows on screen meanwhile.
    virtual void searchReload() { reload(); }
    // A first-page load of a new query that drops what is held first, so the list shows loading
    // until the new rows come.
    void reloadAfresh();
    // The loads in flight no longer touch the state (the list is going away).
    void abandon() { ++generation_; }

private:
    QCoro::Task<void> runFirst(qint64 page);
    QCoro::Task<void> runMore();
    void applyPage(const QJsonObject& reply, bool append);

    std::optional<QJsonObject> pageData_;
    QList<QJsonObject> rows_;
    std::exception_ptr error_;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool reloading_ = false;
    qint64 page_ = 1;
    qint64 totalPages_ = 1;
    qint64 total_ = 0;
    bool more_ = false;
    bool numbered_ = false;
    std::exception_ptr moreError_;
    ListSearch search_;
    int generation_ = 0;
};

}  // namespace quilta
