#pragma once
// The user's text size: one of four steps, kept process-wide, stored device-wide and per
// signed-in user. The root view multiplies the system's text scale by it.
#include "app_export.h"
#include "core/base/observable.h"

#include <QtCore/QString>

#include <array>
#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT TextScale {
public:
    static constexpr std::array<double, 4> kSteps{0.9, 1.0, 1.15, 1.3};
    static constexpr int kDefaultIndex = 1;

    // The published step; 1.0 at start.
    static Observable<double>& value();

    // Index of the step nearest to x (ties keep 1.0, else the smaller step; NaN gives 1).
    static int indexOf(double x);
    // Label of the step nearest to x ("Small", "Default", "Large", "Extra large").
    static QString label(double x);

    // Snaps x to the nearest step, publishes it and stores it ("text_scale", and the signed-in
    // user's key when a user with an id above 0 is signed in). Store failures are ignored.
    static void set(double x);
    static void bigger();
    static void smaller();
    static void reset();
    // Publishes the nearest step of the stored value: the user's own, else the device-wide,
    // else 1.0. Failures leave the value unchanged.
    static void load();

    static QString deviceKey() { return QStringLiteral("text_scale"); }
    static QString userKey(qint64 userId);

    // Where the signed-in user's id comes from (0 or less: nobody signed in). The start-up
    // points it at the session.
    static void setUserIdSource(std::function<qint64()> source);

    // The factor applied to all text: the system's text scale unchanged at exactly 1.0, else the
    // product clamped to 0.8 … 2.2.
    static double effectiveFactor(double systemScale, double value);

    static void resetForTest();
};

}  // namespace quilta
