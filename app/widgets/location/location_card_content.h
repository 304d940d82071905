#pragma once
// What a location message's card shows, worked out from the message, the location store and
// this device's live shares: the share, the point, the live / active / own flags, the title and
// detail lines, the device line and which buttons show.
#include "app_export.h"
#include "core/location/location_records.h"
#include "core/models/message.h"
#include "widgets/map/quilta_map.h"

#include <optional>

namespace quilta {

// "query=<lat>,<lng>" in a message body; none when absent or unreadable.
QUILTA_APP_EXPORT std::optional<LatLng> locationPointFromBody(const QString& body);
// The card's share id: "share_id" of the location map when above 0, else the digits of the
// media id, else 0.
QUILTA_APP_EXPORT qint64 locationCardShareId(const Message& message);

struct QUILTA_APP_EXPORT LocationCardContent {
    qint64 shareId = 0;
    std::optional<LiveShare> share;
    std::optional<LatLng> point;
    bool live = false;
    bool active = false;
    bool mine = false;
    bool runningHere = false;
    QString who;
    QString title;
    QString detail;
    QString deviceLine;  // own live, active share: from this device or another one
    bool showDirections = false;
    bool showStop = false;
    std::optional<MapPin> pin;  // the preview's pin (none without a point)
};

QUILTA_APP_EXPORT LocationCardContent locationCardContent(const Message& message);

}  // namespace quilta
