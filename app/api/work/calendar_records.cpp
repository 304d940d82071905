/*
 * Reads the calendar reply and does the business platform's date arithmetic. CalendarRange takes
 * the whole reply, wraps each map of its "events" and "sources" lists in a CalItem or CalSource,
 * and copies the labels out. Those wrappers keep their JSON and look a field up again at each
 * call, so a reader costs a lookup but holds no second copy of the data. Item times go through
 * dorvexWall, which like dorvexNow returns a plain wall-clock reading, so the two can be compared
 * directly.
 */
#include "api/work/calendar_records.h"

#include "core/base/clock.h"
#include "core/base/json.h"

#include <QtCore/QRegularExpression>

namespace quilta {

namespace {

QString calStr(const QJsonObject& raw, const char* key) { return asStr(raw.value(QLatin1String(key))); }

}  // namespace

// Shifts the instant by 32400 seconds while it is still in UTC, then takes date and time from that
// same shifted value, so the day is right across midnight: 20:30 UTC on 31 March reads as 05:30 on
// 1 April.
QDateTime dorvexNow() {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs(), Qt::UTC).addSecs(9 * 3600);
    const QTime t = utc.time();
    return QDateTime(utc.date(), QTime(t.hour(), t.minute(), t.second()));
}

std::optional<QDateTime> dorvexWall(const QString& text) {
    // Compiled once and shared by later calls. There is no end anchor, so
    // "2024-05-01T09:30:00+09:00" matches and its offset plays no part in the result.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2}))?)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // The pattern checks digits, not ranges, so month 13 or hour 24 gets this far and is carried
    // over below. For "2024-01-31 24:30" secs is 88200: one full day goes to the date, giving 1
    // February, and the remaining 1800 seconds give 00:30.
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const qint64 secs = m.captured(4).toLongLong() * 3600 + m.captured(5).toLongLong() * 60 +
                        (m.hasCaptured(6) ? m.captured(6).toLongLong() : 0);
    // Calendar arithmetic on the date (no zone involved), then the time of day on top.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1 + secs / 86400);
    // Below 86400 by construction, so the hour, minute and second made from it are in the range
    // QTime accepts.
    const qint64 rest = secs % 86400;
    return QDateTime(date, QTime(int(rest / 3600), int(rest / 60 % 60), int(rest % 60)));
}

QString CalSource::type() const { return calStr(raw_, "type"); }
QString CalSource::label() const { return calStr(raw_, "label"); }
QRgb CalSource::accent() const { return hexColor(calStr(raw_, "accent"), 0xFF64748B); }

QString CalItem::id() const { return calStr(raw_, "id"); }
QString CalItem::title() const { return calStr(raw_, "title"); }
QString CalItem::subtitle() const { return calStr(raw_, "subtitle"); }
QString CalItem::description() const { return calStr(raw_, "description"); }
// The inner read is the default of the outer one, which sets the order of preference between the
// two keys.
QString CalItem::type() const {
    return asStr(raw_.value(QLatin1String("calendarType")),
                 asStr(raw_.value(QLatin1String("type")), QStringLiteral("event")));
}
QString CalItem::typeLabel() const { return calStr(raw_, "typeLabel"); }
QString CalItem::source() const { return calStr(raw_, "source"); }
qint64 CalItem::sourceId() const { return asInt(raw_.value(QLatin1String("sourceId"))); }
QString CalItem::dateKey() const { return calStr(raw_, "dateKey"); }
QString CalItem::assignedName() const { return calStr(raw_, "assignedUserName"); }
bool CalItem::closed() const { return asBool(raw_.value(QLatin1String("isClosed"))); }
QRgb CalItem::accent() const { return hexColor(calStr(raw_, "accent"), 0xFF1D4ED8); }
bool CalItem::hasTime() const { return !calStr(raw_, "timeLabel").isEmpty(); }
// Compares the text itself, not the start and end times; a range written without the spaces around
// the dash does not count as all day.
bool CalItem::allDay() const { return calStr(raw_, "time").trimmed() == QLatin1String("00:00 - 23:59"); }
// Empty when the text does not match the form dorvexWall reads, so callers must check before using
// the value.
std::optional<QDateTime> CalItem::start() const { return dorvexWall(calStr(raw_, "startAt")); }
std::optional<QDateTime> CalItem::end() const { return dorvexWall(calStr(raw_, "endAt")); }
// A key that is missing reads as undefined, one sent as null reads as null; both lead to
// "site_url". A "view_url" that is present but empty is still the answer.
QString CalItem::webUrl() const {
    const QJsonValue view = raw_.value(QLatin1String("view_url"));
    if (!view.isUndefined() && !view.isNull()) return asStr(view);
    return calStr(raw_, "site_url");
}
QString CalItem::location() const { return calStr(raw_, "location"); }
QString CalItem::statusLabel() const { return calStr(raw_, "statusLabel"); }
QRgb CalItem::statusFg() const { return hexColor(calStr(raw_, "statusText"), 0xFF475569); }
// The default's alpha is 0x1F, about 12 percent, so it is a faint tint behind the opaque statusFg
// default of the same colour.
QRgb CalItem::statusBg() const { return rgbaColor(calStr(raw_, "statusBg"), 0x1F475569); }
QRgb CalItem::surface() const { return rgbaColor(calStr(raw_, "surface"), 0x1F1D4ED8); }

// The loops read raw_, not the parameter, which has been moved from by then. The three containers
// derive from raw_ alone, which is why comparing raw_ is enough for equality.
CalendarRange::CalendarRange(QJsonObject raw) : raw_(std::move(raw)) {
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("events")))) events_.append(CalItem(m));
    for (const QJsonObject& m : workMapsOf(raw_.value(QLatin1String("sources")))) sources_.append(CalSource(m));
    const QJsonObject labels = asMap(raw_.value(QLatin1String("labels")));
    for (auto it = labels.begin(); it != labels.end(); ++it) labels_.insert(it.key(), asStr(it.value()));
}

// A missing key yields an empty string from the hash, so missing and empty labels take the same
// path to the fallback.
QString CalendarRange::l(const QString& key, const QString& fallback) const {
    const QString v = labels_.value(key);
    return v.isEmpty() ? fallback : v;
}

bool CalendarRange::canCreate() const {
    return asBool(asMap(raw_.value(QLatin1String("caps"))).value(QLatin1String("create")));
}

QString CalendarRange::webUrl() const { return calStr(raw_, "web_url"); }

QSet<int> CalendarRange::openWeekdays() const {
    QSet<int> out;
    const QJsonValue v = raw_.value(QLatin1String("open_weekdays"));
    if (v.isArray())
        for (const QJsonValue& e : v.toArray()) {
            // The default of -1 lies outside 0 to 6, so an unreadable entry is skipped instead of
            // counting as 0, Sunday.
            const qint64 n = asInt(e, -1);
            if (n >= 0 && n <= 6) out.insert(int(n));
        }
    // Applies to a missing list, an empty one and one with nothing in range: [0, 6, 9] gives 0 and
    // 6, while [9] gives Monday to Friday.
    if (out.isEmpty()) out = {1, 2, 3, 4, 5};
    return out;
}

QHash<QString, QJsonObject> CalendarRange::holidays() const {
    QHash<QString, QJsonObject> out;
    const QJsonObject m = asMap(raw_.value(QLatin1String("holidays")));
    for (auto it = m.begin(); it != m.end(); ++it) out.insert(it.key(), asMap(it.value()));
    return out;
}

}  // namespace quilta
