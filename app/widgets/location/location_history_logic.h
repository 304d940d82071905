#pragma once
// What the location history shows, without widgets: the labels and icons of the platform and
// app ids the chat server reports, the joining of a next page onto the days already shown, the
// place pins of the wide layout, the filter rows, the country marks and the group lines.
#include "app_export.h"
#include "widgets/map/quilta_map.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

// "Android", "iOS", "Windows", "macOS", "Linux"; any other id (also empty) is the browser.
QUILTA_APP_EXPORT QString locPlatformLabel(const QString& id);
// The icon name: phones "smartphone", computers "computer", anything else "language" (browser).
QUILTA_APP_EXPORT QString locPlatformIcon(const QString& id);
// The three known apps by name; any other id as it is.
QUILTA_APP_EXPORT QString locAppLabel(const QString& id);

namespace lochistory {

// "3 record(s)" in the UI language.
QUILTA_APP_EXPORT QString recordCountText(qint64 count);
// The days of a next page joined onto `days`: a page boundary inside a day gives one day, and
// inside a group one group (summed counts, the older "from", the items appended, the platforms
// without repeats, own first).
QUILTA_APP_EXPORT QJsonArray mergeDays(QJsonArray days, const QJsonArray& incoming);
// One place pin per group key (the first, newest, wins); IP-only groups and groups without a
// position give none.
QUILTA_APP_EXPORT QList<MapPin> placePins(const QJsonArray& days);
// Whether the device or app row is shown: more than one facet, or a filter chosen.
QUILTA_APP_EXPORT bool facetRowShown(const QJsonArray& facets, const QString& chosen);

struct QUILTA_APP_EXPORT CountryMark {
    bool flag = false;  // a drawn flag of `code`
    QString code;       // lower-cased for a flag; the box text otherwise ("?" for none)
    bool operator==(const CountryMark&) const = default;
};
QUILTA_APP_EXPORT CountryMark countryMark(const QString& code);

// A group's id in its day: the day's "date" text, "#" and its position.
QUILTA_APP_EXPORT QString groupId(const QString& date, int index);
QUILTA_APP_EXPORT QString groupTitle(const QJsonObject& group);
// "09:05" when "from" and "to" show the same minute, else "09:05–10:40".
QUILTA_APP_EXPORT QString groupTime(const QJsonObject& group);
// The time, the country name (when given) and the record count, joined by " · ".
QUILTA_APP_EXPORT QString groupSubtitle(const QJsonObject& group);
// The line of one record of an open group, without its time.
QUILTA_APP_EXPORT QString recordLine(const QJsonObject& item);
// The day heading: dayHeader of "date", or the text itself when it does not parse.
QUILTA_APP_EXPORT QString dayLabel(const QJsonObject& day);
// A group's position when it has one (not IP-only, "lat" and "lng" given).
QUILTA_APP_EXPORT std::optional<LatLng> groupFocus(const QJsonObject& group);
// "Records are deleted automatically after N days."
QUILTA_APP_EXPORT QString retentionNote(int days);

}  // namespace lochistory
}  // namespace quilta
