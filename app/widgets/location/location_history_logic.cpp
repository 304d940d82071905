/*
 * Prepares the location history for display: it joins loaded pages of days, derives map pins from
 * their groups, and turns groups, records and facets into labels. The data stays JSON throughout,
 * as days that hold groups and groups that hold items, so the functions share only key names and
 * keep no state. mergeDays() comes first in the flow; placePins() and the text functions then read
 * days or groups of the same shape.
 */
#include "widgets/location/location_history_logic.h"

#include "core/base/json.h"
#include "core/location/location_records.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"

#include <QtCore/QSet>

namespace quilta {

// Any id not listed here, an empty one included, is labelled as a browser; locPlatformIcon() falls
// back in the same way, so a new platform belongs in both.
QString locPlatformLabel(const QString& id) {
    if (id == QLatin1String("android")) return QStringLiteral("Android");
    if (id == QLatin1String("ios")) return QStringLiteral("iOS");
    if (id == QLatin1String("windows")) return QStringLiteral("Windows");
    if (id == QLatin1String("macos")) return QStringLiteral("macOS");
    if (id == QLatin1String("linux")) return QStringLiteral("Linux");
    return tr("Navegador", "ブラウザ", "Browser");
}

QString locPlatformIcon(const QString& id) {
    if (id == QLatin1String("android") || id == QLatin1String("ios")) return QStringLiteral("smartphone");
    if (id == QLatin1String("windows") || id == QLatin1String("macos") || id == QLatin1String("linux")) return QStringLiteral("computer");
    return QStringLiteral("language");
}

QString locAppLabel(const QString& id) {
    if (id == QLatin1String("quilta_app")) return tr("App QUILTA", "QUILTA アプリ", "QUILTA app");
    if (id == QLatin1String("quilta_web")) return tr("QUILTA web", "QUILTA（Web）", "QUILTA web");
    if (id == QLatin1String("dorvex_dock")) return tr("Chat do DORVEX", "DORVEX のチャット", "DORVEX chat");
    // An unknown app id is shown as it is, so the record still says where it came from.
    return id;
}

namespace lochistory {

QString recordCountText(qint64 count) {
    const QString n = QString::number(count);
    return tr(n + QStringLiteral(" registro(s)"), n + QStringLiteral("件"), n + QStringLiteral(" record(s)"));
}

namespace {

// Keeps only the objects, so that first() and last() in mergeDays() are real groups and never
// stray values.
QJsonArray locHistObjects(const QJsonValue& list) {
    QJsonArray out;
    for (const QJsonValue& v : asList(list))
        if (v.isObject()) out.append(v);
    return out;
}

// Joins two parts of one stay that a page break had split. "from" is taken from incoming while
// "to" stays with mine, so incoming must be the earlier part: 14:00 to 16:00 with 3 records and
// 11:00 to 13:00 with 2 become 11:00 to 16:00 with 5.
QJsonObject locHistFold(QJsonObject mine, const QJsonObject& incoming) {
    mine.insert(QStringLiteral("count"), asInt(mine.value(QStringLiteral("count"))) + asInt(incoming.value(QStringLiteral("count"))));
    mine.insert(QStringLiteral("from"), incoming.value(QStringLiteral("from")));
    QJsonArray items = asList(mine.value(QStringLiteral("items")));
    for (const QJsonValue& v : asList(incoming.value(QStringLiteral("items")))) items.append(v);
    mine.insert(QStringLiteral("items"), items);
    QJsonArray platforms;
    QSet<QString> seen;
    // Platforms keep the order of their first appearance, those of mine first, and each id is
    // listed once.
    const auto addAll = [&](const QJsonValue& list) {
        for (const QJsonValue& p : asList(list)) {
            const QString id = asStr(p);
            if (seen.contains(id)) continue;
            seen.insert(id);
            platforms.append(p);
        }
    };
    addAll(mine.value(QStringLiteral("platforms")));
    addAll(incoming.value(QStringLiteral("platforms")));
    mine.insert(QStringLiteral("platforms"), platforms);
    return mine;
}

}  // namespace

// Appends a further page to the days already loaded. Only the last day is compared by date, so
// pages must arrive in order, and each must be merged once, or its counts and groups are added
// again. If the last day has 5 records and the page opens with 3 more of the same date, that day
// becomes one entry with 8.
QJsonArray mergeDays(QJsonArray days, const QJsonArray& incoming) {
    for (const QJsonValue& value : incoming) {
        if (!value.isObject()) continue;
        const QJsonObject day = value.toObject();
        if (days.isEmpty() || days.last().toObject().value(QStringLiteral("date")) != day.value(QStringLiteral("date"))) {
            days.append(day);
            continue;
        }
        QJsonObject last = days.last().toObject();
        QJsonArray a = locHistObjects(last.value(QStringLiteral("groups")));
        QJsonArray b = locHistObjects(day.value(QStringLiteral("groups")));
        // Only the two groups that meet at the page break can be folded. Equal keys further apart
        // stay separate groups, as they are separate visits in the day's sequence.
        if (!a.isEmpty() && !b.isEmpty() &&
            asStr(a.last().toObject().value(QStringLiteral("key"))) == asStr(b.first().toObject().value(QStringLiteral("key")))) {
            a.replace(a.size() - 1, locHistFold(a.last().toObject(), b.first().toObject()));
            b.removeFirst();
        }
        for (const QJsonValue& g : b) a.append(g);
        last.insert(QStringLiteral("groups"), a);
        last.insert(QStringLiteral("count"), asInt(last.value(QStringLiteral("count"))) + asInt(day.value(QStringLiteral("count"))));
        // Qt's JSON types are values, so last is a copy and changes nothing in days until it is
        // written back.
        days.replace(days.size() - 1, last);
    }
    return days;
}

// A group known only by IP has no focus even if it carries coordinates, and a missing or null
// coordinate gives none instead of a point at 0, 0.
std::optional<LatLng> groupFocus(const QJsonObject& group) {
    if (asBool(group.value(QStringLiteral("ip_only")))) return std::nullopt;
    const QJsonValue lat = group.value(QStringLiteral("lat"));
    const QJsonValue lng = group.value(QStringLiteral("lng"));
    if (lat.isUndefined() || lat.isNull() || lng.isUndefined() || lng.isNull()) return std::nullopt;
    return LatLng{asStr(lat).toDouble(), asStr(lng).toDouble()};
}

// Gives one pin per place key, taken from the first group in the list that has a position. Groups
// without one are skipped before their key is recorded, so a later group with the same key can
// still supply the pin.
QList<MapPin> placePins(const QJsonArray& days) {
    QList<MapPin> pins;
    QSet<QString> keys;
    for (const QJsonValue& d : days) {
        for (const QJsonValue& g : locHistObjects(asMap(d).value(QStringLiteral("groups")))) {
            const QJsonObject group = g.toObject();
            const std::optional<LatLng> at = groupFocus(group);
            if (!at) continue;
            const QString key = asStr(group.value(QStringLiteral("key")));
            if (keys.contains(key)) continue;
            keys.insert(key);
            MapPin pin;
            pin.id = key;
            pin.point = *at;
            pin.name = asStr(group.value(QStringLiteral("place")));
            pin.active = true;
            pin.place = true;
            pins << pin;
        }
    }
    return pins;
}

// A single facet offers no choice, so its row is hidden, unless a filter is set: then the row must
// stay for the user to see and change it.
bool facetRowShown(const QJsonArray& facets, const QString& chosen) { return facets.size() > 1 || !chosen.isEmpty(); }

// The flag tells whether the code is in the drawn list; the text is its lower-case name then, and
// otherwise a label to show. " JP " gives true and "jp", "fr" gives false and "FR", and a blank
// code gives false and "?".
CountryMark countryMark(const QString& code) {
    const QString lower = code.trimmed().toLower();
    static const QStringList drawn{QStringLiteral("jp"), QStringLiteral("br"), QStringLiteral("us"), QStringLiteral("gb"),
                                   QStringLiteral("ph"), QStringLiteral("cn"), QStringLiteral("vn"), QStringLiteral("es"),
                                   QStringLiteral("mm"), QStringLiteral("bd")};
    if (drawn.contains(lower)) return CountryMark{true, lower};
    return CountryMark{false, lower.isEmpty() ? QStringLiteral("?") : lower.toUpper()};
}

// The index tells groups of one day apart, since a place can occur twice in it; index 2 adds "#2"
// to the date.
QString groupId(const QString& date, int index) { return date + QLatin1Char('#') + QString::number(index); }

QString groupTitle(const QJsonObject& group) {
    if (asBool(group.value(QStringLiteral("ip_only"))))
        return tr("Só pelo IP (sem posição aproximada)", "IP のみ（おおよその位置なし）", "IP only (no approximate position)");
    const QString place = asStr(group.value(QStringLiteral("place")));
    if (!place.isEmpty()) return place;
    return tr("local desconhecido", "不明な場所", "unknown place");
}

QString groupTime(const QJsonObject& group) {
    const QString from = hmText(locationDate(group.value(QStringLiteral("from"))));
    const QString to = hmText(locationDate(group.value(QStringLiteral("to"))));
    // The formatted texts are compared, not the instants, so two different times that read the
    // same are shown once instead of as a range.
    if (from == to) return from;
    return from + QStringLiteral("–") + to;
}

QString groupSubtitle(const QJsonObject& group) {
    QStringList parts{groupTime(group)};
    const QString country = asStr(group.value(QStringLiteral("country_name")));
    if (!country.isEmpty()) parts << country;
    parts << recordCountText(asInt(group.value(QStringLiteral("count"))));
    return parts.join(QStringLiteral(" · "));
}

QString recordLine(const QJsonObject& item) {
    QString line = locPlatformLabel(asStr(item.value(QStringLiteral("os")))) + QStringLiteral(" · ") +
                   locAppLabel(asStr(item.value(QStringLiteral("app"))));
    if (asStr(item.value(QStringLiteral("policy"))) == QLatin1String("company"))
        line += QStringLiteral(" · ") + tr("política da empresa", "会社のポリシー", "company policy");
    return line;
}

// Reads the first ten characters as an ISO date, so a time after them is ignored. Text that is
// shorter or no valid date is returned unchanged.
QString dayLabel(const QJsonObject& day) {
    const QString text = asStr(day.value(QStringLiteral("date")));
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid() || text.size() < 10) return text;
    // Noon keeps the local time clear of midnight, which some time zones skip when daylight saving
    // starts.
    return dayHeader(QDateTime(date, QTime(12, 0)));
}

QString retentionNote(int days) {
    const QString n = QString::number(days);
    return tr(QStringLiteral("Os registros são apagados sozinhos depois de ") + n + QStringLiteral(" dias."),
              QStringLiteral("記録は") + n + QStringLiteral("日後に自動で削除されます。"),
              QStringLiteral("Records are deleted automatically after ") + n + QStringLiteral(" days."));
}

}  // namespace lochistory
}  // namespace quilta
