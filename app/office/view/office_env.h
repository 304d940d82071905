#pragma once
// The office's time of day and weather, as every frame sees them. The office clock is always
// UTC+9 (no other time zone, no daylight saving), whatever the machine's zone.
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>

#include <optional>

namespace quilta::office {

struct OfficeEnv {
    double darkness = 0;  // 0 (full day) to 0.66
    double glow = 0;      // dawn and dusk colour, 0 to 0.9
    int hour = 12, minute = 0, second = 0;
    double daylight = 1;  // 1 day, 0 night
    double progress = 0;  // 06:00 → 0, 17:00 → 1
};

// Smooth step of x between a and b.
double officeSmoothStep(double a, double b, double x);
// Hour, minute and second of the office clock at an instant.
struct OfficeClockTime {
    int hour = 0, minute = 0, second = 0;
};
OfficeClockTime officeClockAt(const QDateTime& instant);
// The time-of-day record for an office time and the last world document (its weather scene).
OfficeEnv officeEnvAt(OfficeClockTime time, const std::optional<QJsonObject>& worldDoc);

}  // namespace quilta::office
