#pragma once
// The shared ways of showing times, dates, file sizes and avatar initials. Texts follow the UI
// language (AppLang); times are shown in the local time zone, "now" comes from FormatClock.
#include "app_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <functional>

namespace quilta {

// The clock of the formatting rules; tests fix it.
class QUILTA_APP_EXPORT FormatClock {
public:
    static QDateTime now();
    static void set(std::function<QDateTime()> now);
    static void reset();
};

// Day label: "Today", "Yesterday", or the date by language; "" when unreadable.
QUILTA_APP_EXPORT QString dayHeader(const QDateTime& ts);
QUILTA_APP_EXPORT QString dayHeader(const QJsonValue& ts);

// Short relative age ("now", "5 min", "2 h", a time, "yesterday", a weekday or a date).
QUILTA_APP_EXPORT QString relTime(const QJsonValue& ts);
QUILTA_APP_EXPORT QString relTime(const QDateTime& ts);

// "HH:mm" in local time; "" when unreadable.
QUILTA_APP_EXPORT QString formatTime(const QDateTime& ts);
QUILTA_APP_EXPORT QString formatTime(const QJsonValue& ts);

// "1023 B", "2 KB", "1.5 MB".
QUILTA_APP_EXPORT QString formatBytes(qint64 n);

// One or two upper-case letters for an avatar without a photo; "·" for an empty name.
QUILTA_APP_EXPORT QString initials(const QString& name);

// The decimal text of n padded on the left with "0" to at least two characters.
QUILTA_APP_EXPORT QString pad(qint64 n);

// Formats a date with a CLDR-style pattern ("d 'de' MMMM", "M月d日(E)", "EEEE, MMMM d", "y/M/d").
// Supported fields: y, M, L, d, E, c; quoted text is literal; other letters are kept as they are.
QUILTA_APP_EXPORT QString formatDatePattern(const QDate& date, const QString& pattern, const QLocale& locale);

// The CLDR pattern of a skeleton ("MMMMEEEEd", "yMMMMd", "MMMd", "yMMMd", "yMd") for a date-format
// locale ("fil", "zh_CN", "vi", "es"; anything else gets the "en_US" pattern).
QUILTA_APP_EXPORT QString skeletonPattern(const QString& intlLocale, const QString& skeleton);

}  // namespace quilta
