#pragma once
// What the calls page knows, without pixels: the loaded history (newest first, no duplicate
// ids), its paging, the search text, the selected entry with the history of calls with that
// party, and whether a call can be started. Each kind of request (list loads, selections,
// contact-history loads, refreshes) has its own generation counter: a reply applies only while
// its generation is the newest and the page is open; a page that is not visible sends nothing.
#include "app_export.h"
#include "calls/call_history.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class CallController;

class QUILTA_APP_EXPORT CallsPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    static constexpr int kContactPageSize = 50;
    static constexpr int kSearchDelayMs = 300;
    static constexpr int kAfterCallFirstMs = 800;
    static constexpr int kAfterCallSecondMs = 2500;

    explicit CallsPageState(QObject* parent = nullptr);
    ~CallsPageState() override;

    // Whether the page is on screen now (the screen answers; true until set).
    void setVisibilityProbe(std::function<bool()> probe) { visibleProbe_ = std::move(probe); }
    bool isVisible() const;
    // The page closed: late replies are dropped, timers stop, nothing more is sent.
    void close();
    bool isClosed() const { return closed_; }

    // ---- State ----
    const QList<CallRecord>& records() const { return records_; }
    QList<QList<CallRecord>> groups() const { return groupConsecutiveCalls(records_); }
    qint64 cursor() const { return cursor_; }
    bool hasMore() const { return hasMore_; }
    bool isLoading() const { return loading_; }
    const QString& error() const { return error_; }
    bool canStartCalls() const { return canStart_; }
    const QString& searchText() const { return search_; }
    const std::optional<CallRecord>& selected() const { return selected_; }
    qint64 contactConversation() const { return contactConversation_; }
    const QList<CallRecord>& contactRecords() const { return contactRecords_; }
    bool contactHasMore() const { return contactHasMore_; }
    bool contactLoading() const { return contactLoading_; }
    bool contactLoaded() const { return contactLoaded_; }
    // Raised at every change that the detail shows.
    Observable<int> detailRevision{0};

    // The calls the detail lists for `entry` (see the page's rules): the contact history of its
    // conversation once there is one, with the entry in its own place, else its run in the list.
    QList<CallRecord> detailHistory(const CallRecord& entry) const;
    // Whether the contact history shown belongs to the entry's conversation.
    bool contactHistoryFor(const CallRecord& entry) const;

    // ---- Operations ----
    // The search field's text; reloads the first page 300 ms after the last change.
    void setSearchText(const QString& text);
    // Loads the first page (more: the next page).
    QCoro::Task<void> load(bool more = false);
    // Asks for the entry ("detail" by id, else "contact" by conversation) and selects the reply's
    // item; true when it was selected (a failure toasts).
    QCoro::Task<bool> select(CallRecord entry);
    // Nothing selected any more (a selection on its way is dropped); false when nothing was.
    bool clearSelection();
    QCoro::Task<void> loadContactHistory(CallRecord entry, bool more = false);
    // Reloads the list and then the selected entry.
    QCoro::Task<void> refreshVisible();
    // A call ended: refresh now, after 800 ms and after 2.5 s.
    void afterCallEnded();
    // Follows the controller's calls: a new outcome, or a ringing call that stops while no call
    // runs, counts as the end of a call.
    void watchCalls(CallController& controller);
    bool afterCallPending() const;

signals:
    // The list part changed (records, loading, error, paging, can start calls).
    void changed();
    void toastRequested(const QString& text);

private:
    bool stale(int gen, int current) const { return closed_ || gen != current; }
    bool refreshStale(int refreshGen, int selectGen) const {
        return !isVisible() || refreshGen != refreshGen_ || selectGen != selectGen_;
    }
    void bumpDetail() { detailRevision.set(detailRevision.value() + 1); }
    void onCallsChanged();
    void startSearchTimer();

    std::function<bool()> visibleProbe_;
    bool closed_ = false;

    QList<CallRecord> records_;
    qint64 cursor_ = 0;
    bool hasMore_ = false;
    bool loading_ = false;
    QString error_;
    bool canStart_ = false;
    QString search_;

    std::optional<CallRecord> selected_;
    qint64 contactConversation_ = 0;
    QList<CallRecord> contactRecords_;
    qint64 contactCursor_ = 0;
    bool contactHasMore_ = false;
    bool contactLoading_ = false;
    bool contactLoaded_ = false;

    int listGen_ = 0;
    int selectGen_ = 0;
    int contactGen_ = 0;
    int refreshGen_ = 0;

    QPointer<CallController> controller_;
    bool ringingSeen_ = false;
    const void* lastOutcome_ = nullptr;

    std::unique_ptr<ClockTimer> searchTimer_;
    std::unique_ptr<ClockTimer> afterCallFirst_;
    std::unique_ptr<ClockTimer> afterCallSecond_;
};

}  // namespace quilta
