#pragma once
// Live locations: the store of every share this client has heard of, and the engine of the live
// shares started on this device.
//
// LocationStore keeps shares by id in order of first arrival and merges each new copy into the
// stored one; an older position of a share that still runs never replaces a newer one. Entries
// stay for the life of the process.
//
// LiveShareService sends this device's live shares: while at least one runs it listens to the
// position stream (5-m filter) and sends a fix when it is accurate enough (1 to 2,000 m), at least
// 5 s after the last update and either 15 m away or 30 s later; a 15-s heartbeat resends the last
// fix every 30 s and ends expired runs. The server's "share_ended" and "share_not_found" end a
// run here without a stop request. The running shares are kept under "quilta_live_shares_v1" and
// resumed at the next session of the same user.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/location/location_records.h"
#include "platform/location_platform.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT LocationStore : public QObject {
    Q_OBJECT
public:
    static LocationStore& I();
    static void resetForTest();

    // Merges one share map (see the class comment); a map without a positive "share_id" is ignored.
    void apply(const QJsonObject& map);
    std::optional<LiveShare> byId(qint64 shareId) const;
    // Asks the server for the conversation's shares (at most once a minute per conversation) and
    // merges them: a card that knows a live share only from its message learns whether it still
    // runs.
    void refreshConversation(qint64 conversationId);
    static constexpr qint64 kRefreshGapMs = 60000;
    // The stored shares of a conversation, in store order.
    QList<LiveShare> forConversation(qint64 conversationId) const;
    // Every stored share, in order of first arrival.
    QList<LiveShare> shares() const;

signals:
    void changed();

private:
    QList<qint64> order_;
    QHash<qint64, LiveShare> shares_;
    QHash<qint64, qint64> refreshedAtMs_;
};

class QUILTA_APP_EXPORT LiveShareService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPrefsKey = "quilta_live_shares_v1";
    static constexpr int kHeartbeatMs = 15000;
    static constexpr int kStreamRetryMs = 20000;
    static constexpr qint64 kDefaultLifeMs = 3600 * 1000LL;
    static constexpr double kMaxAccuracyM = 2000;
    static constexpr qint64 kMinGapS = 5;
    static constexpr qint64 kKeepAliveS = 30;
    static constexpr double kSmallMoveM = 15;
    static constexpr int kStreamFilterM = 5;

    static LiveShareService& I();
    static void resetForTest();
    ~LiveShareService() override;

    // Begins sending positions for a live share created on this device.
    QCoro::Task<void> start(LiveShare share);
    // Ends this device's run of a share; with `remote` also on the server. False only when the
    // server call failed.
    QCoro::Task<bool> stop(qint64 shareId, bool remote = true);
    // Ends every run at the end of a session; the runs are gone before the first wait.
    QCoro::Task<void> stopAll();
    // Restores the persisted runs of the signed-in user at the start of a session.
    QCoro::Task<void> resume();
    bool isRunning(qint64 shareId) const;
    QList<qint64> runningIds() const;
    // The last fix that passed the accuracy rule.
    std::optional<PositionFix> lastPosition() const { return lastPosition_; }
    bool streaming() const { return stream_ != nullptr; }
    bool heartbeatRunning() const { return heartbeat_ != nullptr; }

    // The live stream settings.
    static PositionSettings streamSettings();

    // How often resume and stopAll were called (diagnostics of the session wiring).
    int resumeCount() const { return resumeCount_; }
    int stopAllCount() const { return stopAllCount_; }

signals:
    void changed();

private:
    struct Run {
        qint64 id = 0;
        QDateTime exp;
        qint64 lastSentAtMs = 0;
        std::optional<PositionFix> lastPosition;
        bool sending = false;
    };
    using RunPtr = std::shared_ptr<Run>;

    RunPtr findRun(qint64 id) const;
    void persist();
    void ensureStream();
    void maybeStopStream();
    void stopStreamAndHeartbeat();
    void armHeartbeat();
    void onHeartbeat();
    void onPosition(const PositionFix& fix);
    void onStreamFailed();
    QCoro::Task<void> send(RunPtr run, PositionFix fix, bool force);

    QList<RunPtr> runs_;
    std::unique_ptr<PositionSubscription> stream_;
    std::unique_ptr<ClockTimer> heartbeat_;
    std::unique_ptr<ClockTimer> streamRetry_;
    std::optional<PositionFix> lastPosition_;
    int resumeCount_ = 0;
    int stopAllCount_ = 0;
};

// The text stored for an expiry: ISO 8601 with a trailing "Z" for UTC, without zone for local time.
QUILTA_APP_EXPORT QString liveShareExpiryText(const QDateTime& at);

}  // namespace quilta
