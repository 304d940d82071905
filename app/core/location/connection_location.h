#pragma once
// Connection-location reporting: while a session runs, a location ping at sign-in and then at the
// interval the company sets. Under the company's policy it runs also in the background, falls
// back to the connection's address when no position comes within 45 s, and waits until the user
// acknowledged the company notice; under the personal policy it runs only in the foreground, with
// the location permission, once the user switched it on.
#include "app_export.h"
#include "core/base/clock.h"
#include "platform/location_platform.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ConnectionLocation : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 60000;
    static constexpr int kCompanyFixMs = 45000;
    static constexpr qint64 kRetryMs = 300000;
    static constexpr int kNoticeRetryMs = 3000;

    static ConnectionLocation& I();
    static void resetForTest();
    ~ConnectionLocation() override;

    // Called by the chat engine when a session begins; nothing when already started.
    void start();
    // Called when the session ends; nothing when not started.
    void stop();
    bool isRunning() const { return started_; }

    // Reads the preferences and pings when due.
    QCoro::Task<void> refresh(bool opening = false);
    // Pings when due.
    QCoro::Task<void> tick(QString reason = QStringLiteral("interval"));
    // The user's choice, accepted by the server.
    void setEnabledLocally(bool on);
    // The application came to the foreground (true) or left it.
    void setForeground(bool resumed);

    // State, for the settings screens and tests.
    bool enabled() const { return enabled_; }
    bool company() const { return company_; }
    bool noticeAcked() const { return noticeAcked_; }
    bool noticeShowing() const { return noticeShowing_; }
    bool loaded() const { return loaded_; }
    // A read of the preferences is under way (a tick meanwhile asks nothing).
    bool refreshing() const { return refreshing_; }
    bool foreground() const { return foreground_; }
    int intervalMin() const { return intervalMin_; }
    int retentionDays() const { return retentionDays_; }
    // Earliest time of the next ping, ms since the epoch.
    qint64 nextMs() const { return nextMs_; }

private:
    void armTimer();
    QCoro::Task<void> showNotice();
    QCoro::Task<std::optional<PositionFix>> companyPosition();

    bool started_ = false;
    bool enabled_ = false;
    bool foreground_ = true;
    bool busy_ = false;
    bool company_ = false;
    bool noticeAcked_ = true;
    bool noticeShowing_ = false;
    bool loaded_ = false;
    bool refreshing_ = false;
    int intervalMin_ = 15;
    int retentionDays_ = 30;
    qint64 nextMs_ = 0;
    int generation_ = 0;
    std::unique_ptr<ClockTimer> timer_;
    std::unique_ptr<ClockTimer> noticeRetry_;
    QMetaObject::Connection lifecycle_;
};

// The name of the system's location service, as the notice and the settings screen use it.
QUILTA_APP_EXPORT QString systemLocationName();

}  // namespace quilta
