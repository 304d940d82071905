#pragma once
// The short texts and actions shared by the location views: relative times ("just now",
// "59s ago", "3 min ago", "1 h ago"), driving directions to a point, and the shared 5-s ticker
// that keeps relative times and expiries moving while a live card or the live map is shown.
#include "app_export.h"
#include "core/base/clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

namespace quilta {

// How long ago a time was (a time in the future counts as now); empty without a time.
QUILTA_APP_EXPORT QString agoText(const std::optional<QDateTime>& time);

// The driving-directions address of a point: "<host>/?daddr=<lat>,<lng>&dirflg=d", each with
// exactly 6 decimals.
QUILTA_APP_EXPORT QUrl directionsUrl(double lat, double lng);
// Opens driving directions to a point in the browser.
QUILTA_APP_EXPORT void openDirections(double lat, double lng);

// One 5-s tick for every location view that shows moving times; it runs (on the process clock)
// only while somebody holds a subscription.
class QUILTA_APP_EXPORT LocationTicker : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPeriodMs = 5000;
    static LocationTicker& I();

    class Subscription {
    public:
        ~Subscription();
    };
    // Hold the returned handle while ticks are wanted.
    [[nodiscard]] std::unique_ptr<Subscription> subscribe();
    int subscribers() const { return subscribers_; }

signals:
    void tick();

private:
    void arm();
    int subscribers_ = 0;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace quilta
