/*
 * Turns an instant and the last world document into the light and weather of the office.
 * officeClockAt gives the time of day, and officeEnvAt derives daylight, glow, darkness and
 * progress from it with officeSmoothStep. The functions keep no state, so equal inputs give equal
 * results.
 */
#include "office/view/office_env.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {

double officeSmoothStep(double a, double b, double x) {
    const double t = (x - a) / (b - a);
    if (t < 0) return 0;
    if (t > 1) return 1;
    return t * t * (3 - 2 * t);
}

OfficeClockTime officeClockAt(const QDateTime& instant) {
    const qint64 secs = instant.toSecsSinceEpoch() + 32400;
    // The second modulo keeps instants before 1970 in range: -1 becomes 86399, which is 23:59:59.
    const qint64 day = ((secs % 86400) + 86400) % 86400;
    return {int(day / 3600), int(day / 60 % 60), int(day % 60)};
}

OfficeEnv officeEnvAt(OfficeClockTime time, const std::optional<QJsonObject>& worldDoc) {
    OfficeEnv e;
    e.hour = time.hour;
    e.minute = time.minute;
    e.second = time.second;
    const double h = time.hour + time.minute / 60.0 + time.second / 3600.0;
    e.daylight = officeSmoothStep(5.4, 6.9, h) * (1 - officeSmoothStep(16.5, 17.7, h));
    const double dusk = std::max(0.0, 1 - std::abs(h - 17) / 0.9);
    const double dawn = std::max(0.0, 1 - std::abs(h - 5.9) / 0.6);
    e.glow = dusk * 0.9 + dawn * 0.5;
    // Weather: anything but maps and numbers reads as clear weather.
    double cloud = 0, rain = 0;
    if (worldDoc) {
        const QJsonValue weather = worldDoc->value(QLatin1String("weather"));
        const QJsonValue scene = weather.isObject() ? weather.toObject().value(QLatin1String("scene")) : QJsonValue();
        if (scene.isObject()) {
            const QJsonObject s = scene.toObject();
            if (s.value(QLatin1String("cloud")).isDouble()) cloud = s.value(QLatin1String("cloud")).toDouble();
            if (s.value(QLatin1String("rain")).isDouble()) rain = s.value(QLatin1String("rain")).toDouble();
        }
    }
    double d = (1 - e.daylight) * 0.62;
    if (rain > 0) d += 0.1;
    if (cloud > 0.6) d += (cloud - 0.6) * 0.15;
    // A rainy night with cloud = 1 adds up to 0.62 + 0.1 + 0.06 = 0.78 and is held at 0.66.
    e.darkness = std::min(d, 0.66);
    e.progress = std::clamp((h - 6) / 11, 0.0, 1.0);
    return e;
}

}  // namespace quilta::office
