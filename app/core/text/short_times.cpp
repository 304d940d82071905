/*
 * Turns optional timestamps into short local-time texts; whenText compares local dates and leaves
 * the hours and minutes to hmText.
 */
#include "core/text/short_times.h"

#include "core/base/clock.h"

namespace quilta {

namespace {

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

}  // namespace

QString hmText(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid()) return {};
    const QTime t = time->toLocalTime().time();
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

QString whenText(const std::optional<QDateTime>& time, const std::optional<QDateTime>& now) {
    if (!time || !time->isValid()) return {};
    const QDateTime local = time->toLocalTime();
    // Both dates are taken after the change to local time, because one instant can fall on
    // different days in UTC and locally. The year counts in the comparison but is not shown.
    const QDate today = (now ? *now : QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs())).toLocalTime().date();
    if (local.date() == today) return hmText(local);
    return QString::number(local.date().month()) + QLatin1Char('/') + QString::number(local.date().day()) +
           QLatin1Char(' ') + hmText(local);
}

}  // namespace quilta
