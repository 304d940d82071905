#pragma once
// The counters that menu entries show as badges, polled from the business server every 30 s
// while the rail is shown. A 403 or 404 means the server has no counters for this user: the poll
// then stays off until clear() (sign-out).
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

namespace quilta {


using BadgeCounters = QMap<QString, qint64>;

class QUILTA_APP_EXPORT MenuBadges : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 30000;
    static constexpr int kTimeoutMs = 20000;

    static MenuBadges& I();
    static void resetForTest();

    Observable<BadgeCounters>& counters() { return counters_; }
    // 0 for an empty key or a key without a counter.
    qint64 of(const QString& badgeKey) const;

    // Starts the poll (refresh now, then every 30 s) unless stopped for good.
    void start();
    // Pauses the poll (application in the background); start() resumes it.
    void stop();
    // One request for the counters; nothing while one runs or when stopped. Never throws.
    QCoro::Task<void> refresh();
    // Cancels the poll, lifts a stop for good and empties the counters.
    void clear();
    // After a sign-in: the poll starts again as at a first start when a rail had it running
    // (start() without a stop() since).
    void resume();

    bool isPolling() const { return timer_ != nullptr; }
    bool isStopped() const { return stopped_; }
    bool isInFlight() const { return inFlight_; }

private:
    MenuBadges() = default;
    void arm();

    Observable<BadgeCounters> counters_;
    std::unique_ptr<ClockTimer> timer_;
    bool inFlight_ = false;
    bool stopped_ = false;
    bool wanted_ = false;
    int generation_ = 0;
};

}  // namespace quilta
