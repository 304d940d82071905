/*
 * Wraps server maps in two read-only views that convert a value each time it is asked for. The
 * accessors go through shared helpers that turn missing or unreadable numbers and dates into
 * "none", so callers can tell them from a real 0. Whether a share is active or belongs to the user
 * is worked out on each call from the clock and the session, so the answer can change while the
 * map stays the same. LiveShare::merge produces a new share and leaves the old one as it was.
 */
#include "core/location/location_records.h"

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QtCore/QRegularExpression>

namespace quilta {

namespace {

// A number as the server may send it: a number or its text; none for null, missing or garbage.
std::optional<double> locationNumber(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isDouble()) return v.toDouble();
    bool ok = false;
    // Text is trimmed first, so " 35.5 " reads as 35.5, while "abc" and an empty string give none.
    const double d = asStr(v).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

// Missing and null are sorted out before asInt, so an unknown accuracy stays distinct from one of
// 0 metres.
std::optional<qint64> locationWholeMetres(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return asInt(v);
}

// Gives 0 when nobody is signed in; isMine() relies on 0 not being a user id.
qint64 locationSignedInUserId() {
    const auto& user = Session::I().user();
    return user ? user->id() : 0;
}

}  // namespace

std::optional<QDateTime> locationDate(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    const QString text = asStr(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The second attempt accepts ISO text that the format with milliseconds refused.
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return at;
}

LiveShare LiveShare::fromJson(const QJsonValue& value) { return LiveShare(asMap(value)); }

qint64 LiveShare::id() const { return asInt(raw_.value(QLatin1String("share_id"))); }
qint64 LiveShare::conversationId() const { return asInt(raw_.value(QLatin1String("conversation_id"))); }
qint64 LiveShare::userId() const { return asInt(raw_.value(QLatin1String("user_id"))); }
QString LiveShare::kind() const { return asStr(raw_.value(QLatin1String("kind")), QStringLiteral("live")); }

// A share with no readable expiry stays active for as long as the server's flag is true. The
// comparison is strict: at the exact millisecond of expiry the share is already over.
bool LiveShare::active() const {
    if (!isLive() || !asBool(raw_.value(QLatin1String("active")))) return false;
    const auto until = expiresAt();
    return !until || until->toMSecsSinceEpoch() > Clock::I().nowMs();
}

std::optional<QDateTime> LiveShare::expiresAt() const { return locationDate(raw_.value(QLatin1String("expires_at"))); }
std::optional<QDateTime> LiveShare::positionAt() const { return locationDate(raw_.value(QLatin1String("position_at"))); }
std::optional<double> LiveShare::lat() const { return locationNumber(raw_.value(QLatin1String("lat"))); }
std::optional<double> LiveShare::lng() const { return locationNumber(raw_.value(QLatin1String("lng"))); }
std::optional<qint64> LiveShare::accuracyM() const { return locationWholeMetres(raw_.value(QLatin1String("accuracy_m"))); }
QString LiveShare::userName() const { return asStr(raw_.value(QLatin1String("user_name"))); }
QString LiveShare::userAvatarUrl() const { return asStr(raw_.value(QLatin1String("user_avatar_url"))); }

bool LiveShare::isMine() const {
    const qint64 uid = userId();
    // The check for a positive id keeps a share without a user from matching the 0 of a signed-out
    // session.
    return uid > 0 && uid == locationSignedInUserId();
}

// Merging {"lat": 3} into {"share_id": 7, "lat": 1, "lng": 2} gives share 7 at lat 3, lng 2. A
// null in the new map also overwrites the old value.
LiveShare LiveShare::merge(const QJsonObject& map) const {
    QJsonObject next = raw_;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) next.insert(it.key(), it.value());
    return LiveShare(std::move(next));
}

LocationLogItem LocationLogItem::fromJson(const QJsonValue& value) { return LocationLogItem(asMap(value)); }

double LocationLogItem::lat() const { return locationNumber(raw_.value(QLatin1String("lat"))).value_or(0); }
double LocationLogItem::lng() const { return locationNumber(raw_.value(QLatin1String("lng"))).value_or(0); }
std::optional<qint64> LocationLogItem::accuracyM() const { return locationWholeMetres(raw_.value(QLatin1String("accuracy_m"))); }
std::optional<QDateTime> LocationLogItem::createdAt() const { return locationDate(raw_.value(QLatin1String("created_at"))); }

// Looks at the raw value because lat() turns a missing latitude into 0, which is also a valid
// coordinate.
bool LocationLogItem::isIpOnly() const {
    const QJsonValue lat = raw_.value(QLatin1String("lat"));
    return asStr(raw_.value(QLatin1String("source"))) == QLatin1String("ip") || lat.isUndefined() || lat.isNull();
}

bool LocationLogItem::isCompany() const { return asStr(raw_.value(QLatin1String("policy"))) == QLatin1String("company"); }

QString LocationLogItem::place() const {
    const QString ja = asStr(raw_.value(QLatin1String("place_ja"))).trimmed();
    QString en = asStr(raw_.value(QLatin1String("place_en"))).trimmed();
    // These trim the English name: "Yokohama, Kanagawa Prefecture, Japan" becomes "Yokohama,
    // Kanagawa". The country is removed only after a comma at the end of the text, so a bare
    // "Japan" stays.
    static const QRegularExpression prefecture(QStringLiteral("\\s+Prefecture\\b"));
    static const QRegularExpression japan(QStringLiteral(",\\s*Japan$"));
    en.remove(prefecture);
    en.replace(japan, QString());
    const QString lang = AppLang::current();
    QString place;
    // Japanese and Chinese prefer the Japanese name and other languages the English one; each
    // falls back to the other name before "unknown place" is used.
    if (lang == QLatin1String("ja") || lang == QLatin1String("zh")) place = ja.isEmpty() ? en : ja;
    else place = en.isEmpty() ? ja : en;
    if (place.isEmpty()) place = tr("local desconhecido", "不明な場所", "unknown place");
    return place;
}

QString LocationLogItem::nearText() const {
    if (isIpOnly()) {
        const QString code = asStr(raw_.value(QLatin1String("country_code"))).trimmed();
        if (code.isEmpty())
            return tr("posição aproximada indisponível · IP", "おおよその位置なし · IP", "approximate position unavailable · IP");
        return tr(QStringLiteral("posição aproximada indisponível · IP · ") + code, QStringLiteral("おおよその位置なし · IP · ") + code,
                  QStringLiteral("approximate position unavailable · IP · ") + code);
    }
    const QString where = place();
    // Japanese puts its word for "near" after the place, the other two languages before it, so
    // each text is assembled separately.
    return tr(QStringLiteral("perto de ") + where, where + QStringLiteral("付近"), QStringLiteral("near ") + where);
}

}  // namespace quilta
