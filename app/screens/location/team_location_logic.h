#pragma once
// What the team location page makes of the chat server's "location_team" reply, without widgets:
// who is stale, which devices report right now, the team map's pins, each person's status line
// and the rules form's values.
#include "app_export.h"
#include "core/location/location_records.h"
#include "widgets/map/quilta_map.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace quilta::locteam {

// The person records of a reply (non-maps skipped).
QUILTA_APP_EXPORT QList<QJsonObject> people(const QJsonObject& reply);
// "active_s", 600 when absent or unreadable.
QUILTA_APP_EXPORT qint64 activeSeconds(const QJsonObject& person);
// Only the newer format (with "pin") can be stale: "stale" set, or "seen_at" more than
// "active_s" whole seconds ago.
QUILTA_APP_EXPORT bool isStale(const QJsonObject& person, qint64 nowMs);
// The devices with a position, not marked stale, seen (or created) at most "active_s" whole
// seconds ago, in their order.
QUILTA_APP_EXPORT QList<QJsonObject> liveDevices(const QJsonObject& person, qint64 nowMs);
// One pin per live device of a current person in the newer format ("<user_id>~<key>"); in the
// older format one pin from "last" unless it has no position.
QUILTA_APP_EXPORT QList<MapPin> pins(const QList<QJsonObject>& people, qint64 nowMs);
// The distinct platform icons of the live devices (none for a stale person), first seen first.
QUILTA_APP_EXPORT QStringList platformIcons(const QJsonObject& person, qint64 nowMs);
// The grey line under the person's name.
QUILTA_APP_EXPORT QString statusLine(const QJsonObject& person, qint64 nowMs);
// The people card's text without people: the status text, else the "nobody yet" text.
QUILTA_APP_EXPORT QString emptyText(const QString& status);

struct QUILTA_APP_EXPORT Rules {
    int intervalMin = 15;
    int retentionDays = 30;
    bool operator==(const Rules&) const = default;
};
// The form's fields as sent: a field that is not a whole number gives 15 and 30.
QUILTA_APP_EXPORT Rules parseRules(const QString& interval, const QString& retention);

}  // namespace quilta::locteam
