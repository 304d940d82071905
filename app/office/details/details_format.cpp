// Durations, clock times and hour series of the details dialog, the bars of its hour charts and
// the display elements' constructors.
#include "office/details/details_model.h"

#include <QtCore/QTimeZone>

#include <algorithm>
#include <cmath>

namespace quilta::office {

QString detStr(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return {};
}

QString detFirstStr(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return detStr(o, key);
    }
    return {};
}

QJsonObject detMap(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

QJsonArray detList(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isArray() ? v.toArray() : QJsonArray();
}

std::vector<QJsonObject> detMaps(const QJsonObject& o, const char* key) {
    std::vector<QJsonObject> out;
    for (const QJsonValue& e : detList(o, key))
        if (e.isObject()) out.push_back(e.toObject());
    return out;
}

double detNum(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0;
}

qint64 detSecs(const QJsonObject& o, const char* key) { return qint64(detNum(o, key)); }

QString officeDuration(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    const qint64 h = s / 3600, m = (s % 3600) / 60;
    if (h == 0) return QString::number(m) + QStringLiteral("min");
    return QString::number(h) + u'h' + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
}

QString officeClockTime(qint64 epochSeconds) {
    if (epochSeconds < 1) return {};
    return QDateTime::fromSecsSinceEpoch(epochSeconds, QTimeZone(9 * 3600)).toString(QStringLiteral("HH:mm"));
}

std::vector<int> officeHourSeries(const QJsonValue& value) {
    if (!value.isArray()) return {};
    const QJsonArray list = value.toArray();
    if (list.size() != 24) return {};
    std::vector<int> out;
    out.reserve(24);
    for (const QJsonValue& v : list) {
        if (!v.isDouble()) {
            out.push_back(0);
            continue;
        }
        const double d = v.toDouble();
        out.push_back(std::isfinite(d) && std::abs(d) < 1e9 ? int(std::trunc(d)) : 0);
    }
    return out;
}

namespace {

bool officeIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<int> officeClockHour(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype colon = 1; colon + 2 < n; ++colon) {
        if (text[colon] != u':' || !officeIsDigit(text[colon + 1]) || !officeIsDigit(text[colon + 2])) continue;
        // One or two digits right before the colon, not the tail of a longer number.
        qsizetype start = colon;
        while (start > 0 && officeIsDigit(text[start - 1])) --start;
        const qsizetype digits = colon - start;
        if (digits < 1 || digits > 2) continue;
        // Nor the head of a longer number after the minutes ("9:155").
        if (colon + 3 < n && officeIsDigit(text[colon + 3])) continue;
        int hour = text.mid(start, digits).toInt();
        if (hour > 23) continue;
        // "am"/"pm" after the minutes (an optional seconds part and blanks between).
        qsizetype i = colon + 3;
        if (i + 2 < n && text[i] == u':' && officeIsDigit(text[i + 1]) && officeIsDigit(text[i + 2])) i += 3;
        while (i < n && text[i] == u' ') ++i;
        const QString tail = text.mid(i, 2).toLower();
        if (hour >= 1 && hour <= 12) {
            if (tail == u"pm" && hour < 12) hour += 12;
            else if (tail == u"am" && hour == 12) hour = 0;
        }
        return hour;
    }
    return std::nullopt;
}

std::optional<int> officeStampHour(const QString& stamp) {
    if (stamp.size() < 13 || !officeIsDigit(stamp[11]) || !officeIsDigit(stamp[12])) return std::nullopt;
    if (stamp.size() > 13 && officeIsDigit(stamp[13])) return std::nullopt;
    const int hour = stamp.mid(11, 2).toInt();
    if (hour > 23) return std::nullopt;
    return hour;
}

int officeHourJst(const QDateTime& now) { return now.toOffsetFromUtc(9 * 3600).time().hour(); }

std::vector<int> officeAgentEventHours(const QJsonObject& live, qint64 uid, const QDateTime& now) {
    std::vector<int> counts(24, 0);
    const QString today = now.toOffsetFromUtc(9 * 3600).toString(Qt::ISODate).left(10);
    for (const QJsonValue& v : live.value(QLatin1String("events")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject e = v.toObject();
        const QJsonValue who = e.value(QLatin1String("agent_uid"));
        if (!who.isDouble() || qint64(who.toDouble()) != uid) continue;
        const QJsonValue at = e.value(QLatin1String("created_at"));
        const QString stamp = at.isString() ? at.toString() : QString();
        if (stamp.size() < 13 || stamp.left(10) != today) continue;
        if (const std::optional<int> hour = officeStampHour(stamp)) ++counts[size_t(*hour)];
    }
    return counts;
}

std::vector<int> officeRoomEventHours(const QJsonObject& worldDoc, const QString& roomKey) {
    std::vector<int> counts(24, 0);
    for (const QJsonValue& v : worldDoc.value(QLatin1String("events")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject e = v.toObject();
        const QJsonValue focus = e.value(QLatin1String("focus"));
        if (!focus.isString() || focus.toString() != roomKey) continue;
        const QJsonValue time = e.value(QLatin1String("time"));
        if (const std::optional<int> hour = officeClockHour(time.isString() ? time.toString() : QString()))
            ++counts[size_t(*hour)];
    }
    return counts;
}

// ---- charts

std::vector<OHourSeries> OHoursChart::kept() const {
    std::vector<OHourSeries> out;
    for (const OHourSeries& s : series)
        if (s.second.size() == 24) out.push_back(s);
    return out;
}

int OHoursChart::total() const {
    int sum = 0;
    for (const OHourSeries& s : kept())
        for (int v : s.second) sum += v;
    return sum;
}

QString OHoursChart::description() const {
    QStringList parts;
    for (const OHourSeries& s : kept()) {
        int sum = 0;
        for (int v : s.second) sum += v;
        parts << s.first + QStringLiteral(": ") + QString::number(sum);
    }
    return parts.join(QStringLiteral(" · "));
}

QColor hourSeriesColor(int j) {
    static const QRgb kColors[3] = {0xFF3987E5, 0xFFD95926, 0xFF199E70};
    return QColor::fromRgba(kColors[((j % 3) + 3) % 3]);
}

std::vector<OHourBar> hourBars(const std::vector<OHourSeries>& kept, int hour, double width) {
    std::vector<OHourBar> bars;
    const double c = width / 24, b = std::max(c - 6, 2.0);
    int m = 1;
    for (const OHourSeries& s : kept)
        for (int v : s.second) m = std::max(m, v);
    for (size_t j = 0; j < kept.size(); ++j) {
        const double base = 54.0 * double(j) + 48;
        const std::vector<int>& counts = kept[j].second;
        for (int k = 0; k < 24 && k < int(counts.size()); ++k) {
            const int v = counts[size_t(k)];
            if (v <= 0) continue;
            const double h = std::max(double(v) / m * 30, 3.0);
            bars.push_back({int(j), k, QRectF(k * c + 3, base - h, b, h), k > hour});
        }
    }
    return bars;
}

// ---- elements

OElem OElem::line(QString text, QColor c, bool dim) {
    OElem e;
    e.kind = Kind::Line;
    e.text = std::move(text);
    e.color = c;
    e.dim = dim;
    return e;
}

OElem OElem::section(QString heading, std::vector<OElem> children) {
    OElem e;
    e.kind = Kind::Section;
    e.text = std::move(heading);
    e.children = std::move(children);
    return e;
}

OElem OElem::kpiTiles(std::vector<std::pair<QString, QString>> pairs) {
    OElem e;
    e.kind = Kind::Kpis;
    e.kpis = std::move(pairs);
    return e;
}

OElem OElem::hours(OHoursChart chart) {
    OElem e;
    e.kind = Kind::Chart;
    e.chart = std::make_shared<OHoursChart>(std::move(chart));
    return e;
}

OElem OElem::rowOf(ORowElem row) {
    OElem e;
    e.kind = Kind::Row;
    e.row = std::make_shared<ORowElem>(std::move(row));
    return e;
}

QStringList OElem::texts() const {
    QStringList out;
    switch (kind) {
    case Kind::Line:
        out << text;
        break;
    case Kind::Section:
        out << text.toUpper();
        for (const OElem& c : children) out << c.texts();
        break;
    case Kind::Kpis:
        for (const auto& [value, label] : kpis) out << value + u' ' + label;
        break;
    case Kind::Chart:
        if (chart) out << (chart->kept().empty() || chart->total() == 0 ? chart->emptyText : chart->description());
        if (chart && !chart->note.isEmpty()) out << chart->note;
        break;
    case Kind::Row:
        if (row) {
            QString t = row->lead == ORowElem::Lead::Marker ? row->marker + u' ' + row->title : row->title;
            if (!row->right.isEmpty()) t += QStringLiteral(" | ") + row->right;
            out << t;
            for (const ORowElem::Sub& s : row->subs) out << s.text;
        }
        break;
    case Kind::Control:
        out << QStringLiteral("[control]");
        break;
    }
    return out;
}

}  // namespace quilta::office
