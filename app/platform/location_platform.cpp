/*
 * Keeps the location service of the process in one shared slot and computes distances. The slot is
 * filled on first use, and install() replaces what it holds.
 */
#include "platform/location_platform.h"

#include <QtCore/QtMath>

#include <cmath>

namespace quilta {

namespace {
std::shared_ptr<LocationPlatform>& locationPlatformSlot() {
    static std::shared_ptr<LocationPlatform> slot;
    return slot;
}
}  // namespace

LocationPlatform::~LocationPlatform() = default;

double LocationPlatform::distanceBetween(double lat1, double lng1, double lat2, double lng2) const {
    constexpr double kEarthRadiusM = 6371008.8;
    const double p1 = qDegreesToRadians(lat1);
    const double p2 = qDegreesToRadians(lat2);
    const double dp = p2 - p1;
    const double dl = qDegreesToRadians(lng2 - lng1);
    // Haversine formula, which stays accurate for points close together. One degree of latitude
    // gives about 111,195 m.
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * kEarthRadiusM * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// The reference lasts only while something owns the platform; code that waits should hold shared()
// instead.
LocationPlatform& LocationPlatform::I() {
    auto& slot = locationPlatformSlot();
    if (!slot) slot = makeQtLocationPlatform();
    return *slot;
}

std::shared_ptr<LocationPlatform> LocationPlatform::shared() {
    // Fills the slot first, so the returned pointer is not an empty one.
    I();
    return locationPlatformSlot();
}

void LocationPlatform::install(std::shared_ptr<LocationPlatform> platform) { locationPlatformSlot() = std::move(platform); }

void LocationPlatform::resetForTest() { locationPlatformSlot().reset(); }

}  // namespace quilta
