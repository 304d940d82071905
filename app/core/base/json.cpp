/*
 * Reads loosely typed JSON values as text, numbers, flags, containers and local times, and derives
 * cache keys from image addresses. A value that does not fit yields a fallback, an empty container
 * or no time at all, rather than an error. Integer text goes through one strict parser, which
 * asInt and parseTs share. Times are worked out as UTC milliseconds where the zone is known and
 * turned into local time last, within a fixed range.
 */
#include "core/base/json.h"

#include "core/base/json_text.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <cmath>
#include <limits>

namespace quilta {
namespace {

// Whole numbers must not pass through a double: 9007199254740993 would come out as
// 9007199254740992.
bool isIntegerNumber(const QJsonValue& v) {
    // Qt keeps whole numbers written without a point or exponent as 64-bit integers.
    return v.isDouble() && v.toVariant().metaType().id() == QMetaType::LongLong;
}

// An integer literal: optional sign, then decimal digits or "0x" and hexadecimal digits;
// surrounding white space is ignored. Out-of-range values are not literals.
std::optional<qint64> parseIntLiteral(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    // At least one digit must follow the prefix for base 16. "0x1F" gives 31, while a bare "0x"
    // stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty()) return std::nullopt;
    for (QChar c : text) {
        // Characters beyond ASCII are replaced by 'g', which is no hexadecimal digit, because
        // isxdigit is defined only for values that fit an unsigned char. Checking each digit here
        // also refuses a second sign or an inner space.
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9')) : isxdigit(c.unicode() < 128 ? char(c.unicode()) : 'g');
        if (!ok) return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = text.toULongLong(&ok, base);
    if (!ok) return std::nullopt;
    constexpr quint64 maxPos = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > maxPos + 1) return std::nullopt;
        // The lowest 64-bit value has no positive counterpart, so it is returned directly;
        // negating its magnitude as a qint64 would overflow.
        return magnitude == maxPos + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > maxPos) return std::nullopt;
    return qint64(magnitude);
}

// Calendar arithmetic that rolls over out-of-range fields, as a UTC instant in milliseconds.
qint64 utcMillisRolled(int y, int mo, int d, int h, int mi, int s, int ms) {
    // Fields out of range roll over instead of failing: 2024-02-30 becomes 1 February plus 29
    // days, which is 1 March.
    const QDate date = QDate(y, 1, 1).addMonths(mo - 1).addDays(d - 1);
    const QDateTime base(date, QTime(0, 0), Qt::UTC);
    // The time of day is added as a plain amount, so hour 24 lands on midnight of the next day,
    // where a QTime would be invalid.
    return base.toMSecsSinceEpoch() + ((qint64(h) * 60 + mi) * 60 + s) * 1000 + ms;
}

// One hundred million days in milliseconds, allowed either side of 1970.
constexpr qint64 kMaxMillis = 100'000'000LL * 86'400'000LL;

std::optional<QDateTime> localFromMillis(qint64 ms) {
    if (ms > kMaxMillis || ms < -kMaxMillis) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

std::optional<QDateTime> parseIso(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    int ms = 0;
    if (m.hasCaptured(7)) {
        // Pads and cuts the fraction to three digits without rounding: "5" becomes 500 ms and
        // "123456" becomes 123 ms.
        const QString frac = QString(m.captured(7) + QStringLiteral("000")).left(3);
        ms = frac.toInt();
    }
    // Without a zone this parser takes the time as local, unlike the zone-less path in parseTs.
    if (!m.hasCaptured(8) || m.captured(8).isEmpty()) {
        const QDate date = QDate(y, 1, 1).addMonths(mo - 1).addDays(d - 1);
        QDateTime local(date, QTime(0, 0));
        return local.addMSecs(((qint64(h) * 60 + mi) * 60 + s) * 1000 + ms);
    }
    qint64 utc = utcMillisRolled(y, mo, d, h, mi, s, ms);
    if (m.hasCaptured(9) && !m.captured(9).isEmpty()) {
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const int offMin = m.captured(10).toInt() * 60 + m.captured(11).toInt();
        // An offset ahead of UTC is subtracted: 09:00 at +09:00 is 00:00 UTC.
        utc -= sign * qint64(offMin) * 60'000;
    }
    return localFromMillis(utc);
}

QString formEncode(const QString& s) {
    QString out;
    const QByteArray utf8 = s.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            // Only the second percent sign begins the placeholder, so byte 0xC3 gives "%c3" and
            // then "%C3". Characters beyond ASCII come out as one such group per UTF-8 byte.
            out += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

QString formDecode(QString s) {
    // Plus signs are replaced before the percent decoding; the other way round, an encoded plus,
    // "%2B", would end up as a space.
    s.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(s.toUtf8());
}

}  // namespace

QString asStr(const QJsonValue& v, const QString& fallback) {
    if (v.isNull() || v.isUndefined()) return fallback;
    QString text = jsonText(v);
    // A value whose text is the word null counts as missing too. Any other value gives a non-null
    // string, even when it is empty.
    if (text == QLatin1String("null")) return fallback;
    if (text.isNull()) text = QString(QLatin1String(""));
    return text;
}

qint64 asInt(const QJsonValue& v, qint64 fallback) {
    if (v.isNull() || v.isUndefined()) return fallback;
    if (v.isDouble()) {
        if (isIntegerNumber(v)) return v.toInteger();
        const double d = v.toDouble();
        if (!std::isfinite(d)) return fallback;
        const double t = std::trunc(d);
        // The bound is 2 to the power 63, since a double cannot hold the largest qint64 exactly.
        // Casting a value beyond the range would be undefined, so it is clamped. In range the
        // fraction is cut: 12.9 gives 12 and -12.9 gives -12.
        if (t >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
        if (t <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
        return qint64(t);
    }
    if (v.isBool() || v.isArray() || v.isObject()) return fallback;  // their text forms are never literals
    // Text has to be a whole literal, so the string "12.9" gives the fallback although the number
    // 12.9 gives 12.
    return parseIntLiteral(v.toString()).value_or(fallback);
}

bool asBool(const QJsonValue& v, bool fallback) {
    if (v.isNull() || v.isUndefined()) return fallback;
    if (v.isBool()) return v.toBool();
    // Any number other than zero is true, whereas text must match one of the forms below; an empty
    // text is false and an unknown one gives the fallback.
    if (v.isDouble()) return isIntegerNumber(v) ? v.toInteger() != 0 : v.toDouble() != 0.0;
    const QString t = jsonText(v).toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t.isEmpty()) return false;
    return fallback;
}

QJsonObject asMap(const QJsonValue& v) { return v.isObject() ? v.toObject() : QJsonObject(); }

QJsonArray asList(const QJsonValue& v) { return v.isArray() ? v.toArray() : QJsonArray(); }

std::optional<QDateTime> parseTs(const QJsonValue& v) {
    const QString text = asStr(v).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Numbers are tried before dates, so a run of digits such as "20240115" is read as seconds and
    // not as a compact date.
    if (const auto n = parseIntLiteral(text)) {
        // From ten thousand million upwards the number is milliseconds, below that seconds:
        // 1700000000 and 1700000000000 name the same moment. Negative numbers are seconds. One too
        // large to multiply becomes kMaxMillis + 1, which localFromMillis turns away.
        const qint64 ms = *n >= 10'000'000'000LL ? *n : (*n > kMaxMillis / 1000 || *n < -kMaxMillis / 1000 ? kMaxMillis + 1 : *n * 1000);
        return localFromMillis(ms);
    }
    static const QRegularExpression head(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?"));
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    const auto m = head.match(text);
    if (m.hasMatch()) {
        const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
        // A date without a time means midnight in the local zone, with no Japan time shift.
        if (!m.hasCaptured(4)) {
            const QDate date = QDate(y, 1, 1).addMonths(mo - 1).addDays(d - 1);
            return QDateTime(date, QTime(0, 0));
        }
        if (!zone.match(text).hasMatch()) {
            // "2024-01-15 09:00:00" becomes 00:00 UTC of that day before it is made local.
            // Fractions of a second are dropped on this path.
            const int h = m.captured(4).toInt(), mi = m.captured(5).toInt();
            const int s = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
            // Servers write zone-less times in Japan time (UTC+9, no daylight saving).
            return localFromMillis(utcMillisRolled(y, mo, d, h, mi, s, 0) - 32'400'000LL);
        }
    }
    return parseIso(text);
}

// Drops the parameters that change when an address is signed again, so the same picture keeps its
// key: "p?id=5&sig=ab&expires=9" gives "p?id=5".
QString stableImageCacheKey(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || !url.hasQuery()) return address;
    const qsizetype q = address.indexOf(QLatin1Char('?'));
    if (q < 0) return address;
    qsizetype hash = address.indexOf(QLatin1Char('#'), q);
    const QString before = address.left(q);
    const QString query = address.mid(q + 1, hash < 0 ? -1 : hash - q - 1);
    const QString fragment = hash < 0 ? QString() : address.mid(hash);

    QList<QPair<QString, QString>> params;
    bool signedAddress = false;
    for (const QString& part : query.split(QLatin1Char('&'))) {
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString name = formDecode(eq < 0 ? part : part.left(eq));
        const QString value = eq < 0 ? QString() : formDecode(part.mid(eq + 1));
        if (name.isEmpty()) continue;
        if (name == QLatin1String("sig") || name == QLatin1String("expires")) signedAddress = true;
        bool replaced = false;
        for (auto& p : params) {
            // A repeated name keeps its first position and takes the last value: "a=1&b=2&a=3" is
            // kept as a=3, b=2.
            if (p.first == name) { p.second = value; replaced = true; break; }
        }
        if (!replaced) params.append({name, value});
    }
    // An address without a signature is returned unchanged; only signed ones are decoded and
    // encoded anew.
    if (!signedAddress) return address;
    QStringList kept;
    for (const auto& p : params) {
        if (p.first == QLatin1String("sig") || p.first == QLatin1String("expires")) continue;
        // Encoding again gives one spelling for equal parameters; a name without an equals sign
        // gains one, so "a" becomes "a=".
        kept << formEncode(p.first) + QLatin1Char('=') + formEncode(p.second);
    }
    return kept.isEmpty() ? QString(before + fragment) : QString(before + QLatin1Char('?') + kept.join(QLatin1Char('&')) + fragment);
}

}  // namespace quilta
