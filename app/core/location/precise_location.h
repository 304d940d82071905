#pragma once
// One good position fix, and the permission flow that comes before the location is first read.
//
// PreciseLocation::best listens up to 12 s for the most accurate recent fix (ending early at
// 15 m or better), then falls back to one medium-accuracy fix within 10 s and finally to the last
// known position when it is at most 5 whole minutes old. LocationAccess::ensure explains once per
// purpose why the location is needed, lets the system ask, and points to the system settings when
// the location is off or refused; its dialogs come from LocationPrompts.
#include "app_export.h"
#include "platform/location_platform.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

// In this order; the name is part of a preference key.
enum class LocationPurpose { share, live, connection };
QUILTA_APP_EXPORT QString locationPurposeName(LocationPurpose purpose);

class QUILTA_APP_EXPORT PreciseLocation {
public:
    static constexpr int kSearchMs = 12000;
    static constexpr int kFallbackMs = 10000;
    static constexpr qint64 kFreshMs = 30000;
    static constexpr double kGoodEnoughM = 15;
    static constexpr int kLastKnownMaxMinutes = 5;

    static QCoro::Task<std::optional<PositionFix>> best();
    // The stream settings of `best`.
    static PositionSettings settings();
};

class QUILTA_APP_EXPORT LocationAccess {
public:
    // The preference key that remembers the explanation of a purpose was shown.
    static QString explainedKey(LocationPurpose purpose);

    // PreciseLocation::best().
    static QCoro::Task<std::optional<PositionFix>> current();
    // The permission is while in use or always; false on any failure. Asks nothing.
    static QCoro::Task<bool> granted();
    // True when the location may be read now; may ask the user on `context`'s window.
    static QCoro::Task<bool> ensure(QPointer<QObject> context, LocationPurpose purpose);
    // The explanation of a purpose.
    static QString why(LocationPurpose purpose);
    // Where to switch the location on when no settings panel could be opened.
    static QString settingsHint();
};

}  // namespace quilta
