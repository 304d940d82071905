#pragma once
// The machine's geolocation service: the location switch, the permission, a stream of position
// fixes, one fix with a time limit, the last known fix, distances, and the system's location
// settings. The location services of core/location read it through LocationPlatform::I(); the
// QtPositioning implementation is installed by default and tests install a fake one.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace quilta {

// One position of the geolocation service, used as it comes.
struct QUILTA_APP_EXPORT PositionFix {
    double lat = 0;        // degrees
    double lng = 0;        // degrees
    qint64 timeMs = 0;     // when the fix was taken, ms since the epoch
    double accuracyM = 0;  // horizontal accuracy in metres; 0 or less when unknown
    double heading = -1;   // degrees; negative when unknown
    double speed = -1;     // metres per second; negative when unknown

    bool operator==(const PositionFix& other) const = default;
};

enum class LocationPermission {
    denied,             // not decided yet, or refused in a way that may be asked again
    deniedForever,      // refused; only the system settings can change it
    whileInUse,
    always,
    unableToDetermine,
};

enum class PositionAccuracy { lowest, low, medium, high, best, bestForNavigation };

// What a position stream or a single request asks for. The activity and background options are
// those of Apple's location manager; other platforms ignore them.
struct QUILTA_APP_EXPORT PositionSettings {
    PositionAccuracy accuracy = PositionAccuracy::bestForNavigation;
    int distanceFilterM = 0;              // 0: every fix
    std::optional<int> timeLimitMs;       // none: no limit
    enum class Activity { other, otherNavigation } activity = Activity::other;
    bool pauseAutomatically = false;
    bool showBackgroundIndicator = false;
    bool allowBackgroundUpdates = false;
};

// A running position stream; destroying it cancels it. `failed` is reported at most once, after
// which no more fixes come.
class QUILTA_APP_EXPORT PositionSubscription : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void position(const quilta::PositionFix& fix);
    void failed(const QString& reason);
};

// A failed single position request (no fix within the time limit, no source, no permission).
class QUILTA_APP_EXPORT PositionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QUILTA_APP_EXPORT LocationPlatform {
public:
    virtual ~LocationPlatform();

    // Whether the device's location service is on (a position source exists).
    virtual QCoro::Task<bool> isServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    // Asks the system; its answer is the permission from then on.
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // A new stream, or nullptr when none can be opened.
    virtual std::unique_ptr<PositionSubscription> positionStream(const PositionSettings& settings) = 0;
    // One current fix within `timeLimitMs`; throws PositionError otherwise.
    virtual QCoro::Task<PositionFix> currentPosition(PositionSettings settings, int timeLimitMs) = 0;
    // The last fix the service knows, if any.
    virtual QCoro::Task<std::optional<PositionFix>> lastKnownPosition() = 0;
    // Metres between two points on the earth (great circle).
    virtual double distanceBetween(double lat1, double lng1, double lat2, double lng2) const;
    // The system's location settings and the application's settings page; false when none could
    // be opened.
    virtual QCoro::Task<bool> openLocationSettings() = 0;
    virtual QCoro::Task<bool> openAppSettings() = 0;

    // The platform in use: the QtPositioning one unless another was installed.
    static LocationPlatform& I();
    // The same, kept alive by the caller across waits.
    static std::shared_ptr<LocationPlatform> shared();
    static void install(std::shared_ptr<LocationPlatform> platform);
    static void resetForTest();
};

// The QtPositioning implementation (qt_location_platform.cpp).
QUILTA_APP_EXPORT std::shared_ptr<LocationPlatform> makeQtLocationPlatform();

}  // namespace quilta

Q_DECLARE_METATYPE(quilta::PositionFix)
