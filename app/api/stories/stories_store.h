#pragma once
// The stories store: the feed grouped by author, the feature switch, the push choice and the
// limits the chat server sends, the audience choice, and the send queue of the user's new
// stories with their progress and failures. Queued stories are kept on disk (StoryOutbox) from
// before their upload until the server has them: start() takes up those an earlier run left,
// and a story that failed because the server did not answer is sent again once it answers. One instance for the whole run (StoriesStore::I());
// it emits changed() whenever its state changes and toastRequested() for the three outcomes of
// an upload run, which the shell shows.
//
// Time and timers come from Clock::I(): the feed refresh every 120 s from start(), and the
// processing poll while the user's new media is processed (every 1.5 s for its first 60 s, then
// every 5 s, none after 360 s).
#include "api/stories/story_records.h"
#include "app_export.h"
#include "core/base/clock.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT StoriesStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 120000;
    static constexpr qint64 kPollFastMs = 1500;
    static constexpr qint64 kPollSlowMs = 5000;
    static constexpr qint64 kPollFastForMs = 60000;
    static constexpr qint64 kPollLimitMs = 360000;
    static constexpr qint64 kProgressEveryMs = 250;
    // How much earlier than its queueing a story in the feed may be dated (the server's clock).
    static constexpr qint64 kSettleSlackMs = 120000;

    static StoriesStore& I();
    static void resetForTest();

    // ---- State ----
    bool enabled() const { return enabled_; }
    bool pushEnabled() const { return pushEnabled_; }
    bool loaded() const { return loaded_; }
    int maxVideoS() const { return maxVideoS_; }
    int textMax() const { return textMax_; }
    int maxUploadImageMb() const { return maxUploadImageMb_; }
    int maxUploadVideoMb() const { return maxUploadVideoMb_; }
    const QString& audience() const { return audience_; }
    const QList<qint64>& audienceIds() const { return audienceIds_; }
    const QList<StoryAuthorPtr>& authors() const { return authors_; }
    const QList<StoryItemPtr>& queue() const { return queue_; }
    const QHash<qint64, QString>& localPaths() const { return localPaths_; }
    bool refreshing() const { return refreshing_; }
    bool pumping() const { return pumping_; }
    bool polling() const { return polling_; }
    bool pollScheduled() const { return pollTimer_ && pollTimer_->isActive(); }
    std::optional<qint64> pollStartMs() const { return pollStart_; }
    // Rises with every change; derived views are cached per revision.
    quint64 revision() const { return revision_; }

    // ---- Derived views ----
    StoryAuthorPtr me() const;
    QList<StoryAuthorPtr> others() const;
    QList<StoryAuthorPtr> recent() const;
    QList<StoryAuthorPtr> viewed() const;
    QList<StoryAuthorPtr> viewerOrder() const;
    QList<StoryAuthorPtr> unseenAuthors() const;
    // Another person with at least one story, or none.
    StoryAuthorPtr authorOf(qint64 userId) const;

    // ---- Operations ----
    void start();
    void stop();
    void clear();
    QCoro::Task<void> refresh();
    QCoro::Task<void> markSeen(StoryItemPtr item);
    StoryItemPtr live(const StoryItemPtr& item) const;
    void enqueue(QList<StoryDraft> drafts);
    void retry(const StoryItemPtr& item);
    void discard(const StoryItemPtr& item);
    void removeMine(qint64 id);
    QCoro::Task<void> setAudience(QString mode, QList<qint64> ids);
    void setPushEnabledQuietly(bool on) { pushEnabled_ = on; }
    // Applies a feed answer as a refresh does (tests and benchmarks).
    void loadFeed(const QJsonObject& answer);
    // Notifies listeners (after a change made in place, such as a report dropping a story).
    void notify();

signals:
    void changed();
    void toastRequested(const QString& text);

private:
    StoriesStore() = default;
    struct Derived;
    const Derived& derived() const;
    void armRefresh();
    void attachLocal();
    // An own story the server sent without "audience_count" gets the size it was sent with.
    void fillAudienceCount(const StoryItemPtr& item);
    StoryAuthorPtr myAuthor() const;
    QList<StoryItemPtr> myProcessing() const;
    void ensurePolling();
    void scheduleNextPoll();
    QCoro::Task<void> pollOnce();
    QCoro::Task<void> pump();
    QCoro::Task<bool> uploadOne(StoryItemPtr item);
    void applyFeed(const QJsonObject& answer);
    void startPrune();
    // A queue item for `draft`, its record as the server will know it, with the next local key.
    StoryItemPtr queuedItem(const StoryDraft& draft, const QString& createdAt, const QString& expiresAt);
    // Writes the item to the outbox when it is not kept yet.
    void keep(const StoryItemPtr& item);
    void takeUpOutbox();
    void retryWhenBack();
    // My feed holds a story like `item`, made from its queueing on (a cut-off upload that the
    // server took).
    bool feedHas(const StoryItemPtr& item) const;

    bool enabled_ = false;
    bool pushEnabled_ = true;
    bool loaded_ = false;
    int maxVideoS_ = 15;
    int textMax_ = 700;
    int maxUploadImageMb_ = 8;
    int maxUploadVideoMb_ = 40;
    QString audience_ = QStringLiteral("all");
    QList<qint64> audienceIds_;
    QList<StoryAuthorPtr> authors_;
    QList<StoryItemPtr> queue_;
    QHash<qint64, QString> localPaths_;
    // The audience size each own story was sent with (id → people).
    QHash<qint64, qint64> sentAudienceCounts_;
    std::unique_ptr<ClockTimer> refreshTimer_;
    std::unique_ptr<ClockTimer> pollTimer_;
    std::optional<qint64> pollStart_;
    bool polling_ = false;
    bool refreshing_ = false;
    bool pumping_ = false;
    int localSeq_ = 0;
    int generation_ = 0;
    quint64 revision_ = 0;
    mutable std::shared_ptr<Derived> derived_;
};

}  // namespace quilta
