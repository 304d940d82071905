/*
 * Turns the JSON records of the team reply into what the page draws: map pins, platform icons and
 * the grey line under a name. The functions keep no state and take the current time as nowMs, so
 * calls made with one value agree with each other. Two record shapes are told apart by the "pin"
 * key: the newer one is judged by age and by device, the older one rests on its "last" record.
 * isStale() and liveDevices() make those judgements, and pins(), platformIcons() and statusLine()
 * build on them.
 */
#include "screens/location/team_location_logic.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "widgets/location/location_history_logic.h"
#include "widgets/location/location_texts.h"

namespace quilta::locteam {

namespace {

// Integer division drops the rest of a second: 600,900 ms give 600, still inside a limit of 600,
// while 601,000 ms give 601 and fall outside. A time ahead of nowMs gives zero or a negative age,
// which passes as recent. Without a date there is no age, and the callers decide what that means.
std::optional<qint64> locTeamAgeS(const QJsonValue& time, qint64 nowMs) {
    const std::optional<QDateTime> at = locationDate(time);
    if (!at) return std::nullopt;
    return (nowMs - at->toMSecsSinceEpoch()) / 1000;
}

// The key alone marks the newer format; its value is not looked at, so a null "pin" counts too.
bool locTeamHasPin(const QJsonObject& person) { return person.contains(QLatin1String("pin")); }

}  // namespace

QList<QJsonObject> people(const QJsonObject& reply) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : asList(reply.value(QLatin1String("items"))))
        if (v.isObject()) out << v.toObject();
    return out;
}

qint64 activeSeconds(const QJsonObject& person) { return asInt(person.value(QLatin1String("active_s")), 600); }

bool isStale(const QJsonObject& person, qint64 nowMs) {
    if (!locTeamHasPin(person)) return false;
    // The flag in the record wins over the age, so a person seen a second ago can still be stale.
    if (asBool(person.value(QLatin1String("stale")))) return true;
    const std::optional<qint64> age = locTeamAgeS(person.value(QLatin1String("seen_at")), nowMs);
    // With no usable "seen_at" the person stays current, whereas a device without an age is left
    // out by liveDevices().
    return age && *age > activeSeconds(person);
}

QList<QJsonObject> liveDevices(const QJsonObject& person, qint64 nowMs) {
    QList<QJsonObject> out;
    const qint64 active = activeSeconds(person);
    for (const QJsonValue& v : asList(person.value(QLatin1String("devices")))) {
        if (!v.isObject()) continue;
        const QJsonObject d = v.toObject();
        if (!d.contains(QLatin1String("lat")) || asBool(d.value(QLatin1String("stale")))) continue;
        // "created_at" is used only when the "seen_at" key is absent. A "seen_at" that is there
        // but gives no date leaves the device without an age, and so out of the list.
        const QJsonValue seen = d.contains(QLatin1String("seen_at")) ? d.value(QLatin1String("seen_at")) : d.value(QLatin1String("created_at"));
        const std::optional<qint64> age = locTeamAgeS(seen, nowMs);
        if (age && *age <= active) out << d;
    }
    return out;
}

QList<MapPin> pins(const QList<QJsonObject>& list, qint64 nowMs) {
    QList<MapPin> out;
    for (const QJsonObject& person : list) {
        const qint64 userId = asInt(person.value(QLatin1String("user_id")));
        const QString name = asStr(person.value(QLatin1String("name")));
        const QString avatar = asStr(person.value(QLatin1String("avatar_url")));
        // A person in the newer format ends in this branch even when no device is live; "last" is
        // then not drawn as a pin.
        if (locTeamHasPin(person)) {
            if (isStale(person, nowMs)) continue;
            for (const QJsonObject& d : liveDevices(person, nowMs)) {
                MapPin pin;
                // The device key keeps several pins of one person apart: user 7 with the keys "a"
                // and "b" gives "7~a" and "7~b".
                pin.id = QString(QString::number(userId) + QLatin1Char('~') + asStr(d.value(QLatin1String("key"))));
                pin.point = LatLng{asStr(d.value(QLatin1String("lat"))).toDouble(), asStr(d.value(QLatin1String("lng"))).toDouble()};
                if (d.contains(QLatin1String("accuracy_m"))) pin.accuracyM = asInt(d.value(QLatin1String("accuracy_m")));
                pin.name = name;
                pin.avatarUrl = avatar;
                pin.icon = locPlatformIcon(asStr(d.value(QLatin1String("platform"))));
                pin.userId = userId;
                pin.active = true;
                out << pin;
            }
            continue;
        }
        const QJsonValue lastValue = person.value(QLatin1String("last"));
        if (!lastValue.isObject()) continue;
        const LocationLogItem last(lastValue.toObject());
        if (last.isIpOnly()) continue;
        MapPin pin;
        pin.id = userId;
        pin.point = LatLng{last.lat(), last.lng()};
        pin.accuracyM = last.accuracyM();
        pin.name = name;
        pin.avatarUrl = avatar;
        pin.userId = userId;
        // An older record is drawn whether or not recording is on; only this mark differs.
        pin.active = asBool(person.value(QLatin1String("enabled"))) || last.isCompany();
        out << pin;
    }
    return out;
}

QStringList platformIcons(const QJsonObject& person, qint64 nowMs) {
    QStringList icons;
    if (isStale(person, nowMs)) return icons;
    for (const QJsonObject& d : liveDevices(person, nowMs)) {
        const QString icon = locPlatformIcon(asStr(d.value(QLatin1String("platform"))));
        if (!icons.contains(icon)) icons << icon;
    }
    return icons;
}

QString statusLine(const QJsonObject& person, qint64 nowMs) {
    const LocationLogItem last(asMap(person.value(QLatin1String("last"))));
    // A missing "last" becomes an empty record, so emptiness has to be tested before its time is
    // quoted.
    const bool hasLast = !last.raw().isEmpty() && !last.isIpOnly();
    if (isStale(person, nowMs)) {
        QString line = tr("Sem posição atual", "現在の位置なし", "No current position");
        if (hasLast) {
            const QString w = whenText(last.createdAt());
            const QString a = agoText(last.createdAt());
            line += QStringLiteral(" · ") + tr(QStringLiteral("última posição às ") + w + QStringLiteral(" (") + a + QStringLiteral(")"),
                                               QStringLiteral("最終位置 ") + w + QStringLiteral("（") + a + QStringLiteral("）"),
                                               QStringLiteral("last position at ") + w + QStringLiteral(" (") + a + QStringLiteral(")"));
        }
        return line;
    }
    const QList<QJsonObject> devices = liveDevices(person, nowMs);
    // The first live device speaks for the person, and "last" steps in when there is none.
    const LocationLogItem current = devices.isEmpty() ? last : LocationLogItem(devices.first());
    QString line = asStr(current.raw().value(QLatin1String("net"))) == QLatin1String("office")
                       ? tr("no escritório (rede da empresa)", "社内（会社のネットワーク）", "at the office (company network)")
                       : current.nearText();
    // The person's own "seen_at" goes first; if neither it nor the last record has a time, this
    // part is left out.
    std::optional<QDateTime> seen = locationDate(person.value(QLatin1String("seen_at")));
    if (!seen) seen = last.createdAt();
    if (seen) {
        const QString a = agoText(seen);
        line += QStringLiteral(" · ") + tr(QStringLiteral("visto ") + a, a + QStringLiteral("に確認"), QStringLiteral("seen ") + a);
    }
    if (devices.size() >= 2) {
        const QString n = QString::number(devices.size());
        line += QStringLiteral(" · ") + tr(n + QStringLiteral(" aparelhos"), n + QStringLiteral("台"), n + QStringLiteral(" devices"));
    }
    // "off" needs both: recording not enabled and a last record that is not a company one.
    if (!asBool(person.value(QLatin1String("enabled"))) && !last.isCompany()) line += QStringLiteral(" · ") + tr("desligado", "オフ", "off");
    return line;
}

QString emptyText(const QString& status) {
    if (!status.isEmpty()) return status;
    return tr("Ninguém da equipe ligou a localização de conexão ainda.", "まだ接続位置の記録をオンにしたメンバーはいません。",
              "Nobody on the team has turned on connection location yet.");
}

Rules parseRules(const QString& interval, const QString& retention) {
    Rules r;
    bool ok = false;
    // toInt() returns 0 on failure, so ok decides whether the default stays. " 20 " and "x" give
    // 20 and 30; a number too large for int also keeps the default.
    const int i = interval.trimmed().toInt(&ok);
    if (ok) r.intervalMin = i;
    const int d = retention.trimmed().toInt(&ok);
    if (ok) r.retentionDays = d;
    return r;
}

}  // namespace quilta::locteam
