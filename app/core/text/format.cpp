/*
 * Turns timestamps, byte counts and names into short display texts, the dates in the current UI
 * language. Timestamps come as JSON or QDateTime; both are first read into local time and then
 * share one routine, which gives empty text for an unreadable value. Relative texts are measured
 * against FormatClock, whose source can be replaced. Date patterns come from fixed strings or from
 * the skeleton table, and formatDatePattern fills them in with month and day names from a QLocale.
 */
#include "core/text/format.h"

#include "core/base/clock.h"

#include "core/base/json.h"
#include "core/text/i18n.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace quilta {

namespace {

// An empty function means that no override is set.
std::function<QDateTime()>& clockSlot() {
    static std::function<QDateTime()> fn;
    return fn;
}

std::optional<QDateTime> readTs(const QDateTime& ts) {
    if (!ts.isValid()) return std::nullopt;
    return ts.toLocalTime();
}

std::optional<QDateTime> readTs(const QJsonValue& ts) {
    auto parsed = parseTs(ts);
    if (!parsed || !parsed->isValid()) return std::nullopt;
    return parsed->toLocalTime();
}

QLocale intlQLocale() { return QLocale(AppLang::intlLocale()); }

QString dayHeaderOf(const std::optional<QDateTime>& read) {
    if (!read) return {};
    // Converted again because an override may return a time in another zone, and the dates below
    // are compared as local days.
    const QDateTime now = FormatClock::now().toLocalTime();
    const QDate day = read->date();
    if (day == now.date()) return tr(QStringLiteral("Hoje"), QStringLiteral("今日"), QStringLiteral("Today"));
    if (day == now.addSecs(-86400).date()) return tr(QStringLiteral("Ontem"), QStringLiteral("昨日"), QStringLiteral("Yesterday"));
    // The year is shown only when it differs from the current one. During 2024, 5 March 2024 reads
    // "5 de março" in pt, "March 5" in en and "3月5日(火)" in ja; 5 March 2023 reads "05/03/2023",
    // "03/05/2023" and "2023年3月5日".
    const bool sameYear = day.year() == now.date().year();
    const QString code = AppLang::current();
    if (code == QLatin1String("ja")) {
        const QLocale ja(QStringLiteral("ja"));
        return formatDatePattern(day, sameYear ? QStringLiteral("M月d日(E)") : QStringLiteral("y年M月d日"), ja);
    }
    if (code == QLatin1String("pt")) {
        return sameYear ? formatDatePattern(day, QStringLiteral("d 'de' MMMM"), QLocale(QStringLiteral("pt_BR")))
                        : formatDatePattern(day, QStringLiteral("dd/MM/yyyy"), QLocale(QStringLiteral("pt_BR")));
    }
    if (code == QLatin1String("en")) {
        return sameYear ? formatDatePattern(day, QStringLiteral("MMMM d"), intlQLocale())
                        : formatDatePattern(day, QStringLiteral("MM/dd/yyyy"), intlQLocale());
    }
    // The other languages take their patterns from the table: for es in the same year, "EEEE, d
    // 'de' MMMM" gives "martes, 5 de marzo".
    const QString intl = AppLang::intlLocale();
    return formatDatePattern(day, skeletonPattern(intl, sameYear ? QStringLiteral("MMMMEEEEd") : QStringLiteral("yMMMMd")),
                             QLocale(intl));
}

// The tests run from the nearest time to the farthest, and each relies on the earlier ones having
// failed: now, minutes, hours, clock time, yesterday, weekday, date.
QString relTimeOf(const std::optional<QDateTime>& read) {
    if (!read) return {};
    const QDateTime now = FormatClock::now().toLocalTime();
    qint64 secs = (now.toMSecsSinceEpoch() - read->toMSecsSinceEpoch()) / 1000;
    // A timestamp ahead of the local clock counts as now instead of giving a negative age.
    if (secs < 0) secs = 0;
    if (secs < 45) return tr(QStringLiteral("agora"), QStringLiteral("たった今"), QStringLiteral("now"));
    const qint64 minutes = secs / 60;
    if (minutes < 60) return QString::number(minutes) + tr(QStringLiteral(" min"), QStringLiteral("分"), QStringLiteral(" min"));
    const qint64 hours = secs / 3600;
    // Comes before the day tests, so a recent time across midnight still shows hours: at 01:00, a
    // message from 22:00 reads "3 h", not "yesterday".
    if (hours < 6) return QString::number(hours) + tr(QStringLiteral(" h"), QStringLiteral("時間"), QStringLiteral(" h"));
    const QDate day = read->date();
    // Six hours old or more but still today: at 20:00, a message from 09:05 shows "09:05".
    if (day == now.date()) return formatTime(*read);
    if (day == now.addSecs(-86400).date()) return tr(QStringLiteral("ontem"), QStringLiteral("昨日"), QStringLiteral("yesterday"));
    if (secs < 7 * 86400) return formatDatePattern(day, QStringLiteral("E"), intlQLocale());
    const bool sameYear = day.year() == now.date().year();
    const QString code = AppLang::current();
    if (code == QLatin1String("ja")) {
        return formatDatePattern(day, sameYear ? QStringLiteral("M/d") : QStringLiteral("yy/MM/dd"), QLocale(QStringLiteral("ja")));
    }
    if (code == QLatin1String("pt") || code == QLatin1String("en")) {
        if (sameYear) return formatDatePattern(day, QStringLiteral("d MMM"), intlQLocale());
        // Day first in both languages, with a two-digit year: 5 March 2023 gives "05/03/23".
        return pad(day.day()) + QLatin1Char('/') + pad(day.month()) + QLatin1Char('/') + pad(((day.year() % 100) + 100) % 100);
    }
    const QString intl = AppLang::intlLocale();
    return formatDatePattern(day, skeletonPattern(intl, sameYear ? QStringLiteral("MMMd") : QStringLiteral("yMd")), QLocale(intl));
}

// Keeps a surrogate pair whole, so a name that starts with an emoji does not yield half a
// character.
QString firstCodePoint(const QString& text) {
    if (text.isEmpty()) return {};
    if (text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) return text.left(2);
    return text.left(1);
}

// The width counts digits only and the sign goes in front: -5 at width 2 gives "-05". Longer
// numbers are not cut.
QString padTo(qint64 value, int width) {
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < width) digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QDateTime FormatClock::now() {
    const auto& fn = clockSlot();
    // Without an override, "now" is the process-wide clock's, so a test clock moves texts too.
    return fn ? fn() : QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs()).toLocalTime();
}

void FormatClock::set(std::function<QDateTime()> now) { clockSlot() = std::move(now); }

void FormatClock::reset() { clockSlot() = nullptr; }

QString dayHeader(const QDateTime& ts) { return dayHeaderOf(readTs(ts)); }
QString dayHeader(const QJsonValue& ts) { return dayHeaderOf(readTs(ts)); }

QString relTime(const QJsonValue& ts) { return relTimeOf(readTs(ts)); }
QString relTime(const QDateTime& ts) { return relTimeOf(readTs(ts)); }

// Uses 24-hour time with two digits each in every language, such as "09:05".
QString formatTime(const QDateTime& ts) {
    const auto read = readTs(ts);
    if (!read) return {};
    const QTime t = read->time();
    return pad(t.hour()) + QLatin1Char(':') + pad(t.minute());
}

QString formatTime(const QJsonValue& ts) {
    const auto read = readTs(ts);
    return read ? formatTime(*read) : QString();
}

QString formatBytes(qint64 n) {
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    // Whole kilobytes, with halves rounded up: 1536 bytes is 1.5 and shows "2 KB".
    if (n < 1024 * 1024) return QString::number(std::llround(double(n) / 1024.0)) + QStringLiteral(" KB");
    // Megabytes are the largest unit. 1572864 bytes shows "1.5 MB", with a point as decimal sign
    // in any language.
    return QString::number(double(n) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString initials(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("·");
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Brackets, quotes and dashes in front of a word are no initials: "Maria (Sales)" is MS.
    QStringList words;
    for (const QString& word : trimmed.split(spaces, Qt::SkipEmptyParts)) {
        qsizetype i = 0;
        while (i < word.size() && word.at(i).isPunct()) ++i;
        // A word made only of punctuation is dropped, so "Ana - Lima" counts as two words and
        // gives AL. It also means that a kept word has a first character, which the at(0) calls
        // below depend on.
        if (i < word.size()) words.append(word.mid(i));
    }
    if (words.isEmpty()) return QStringLiteral("·");
    if (words.size() >= 2) {
        const char16_t c = words.first().at(0).unicode();
        // Two letters are used only when the first word begins with a plain Latin letter; "山田 太郎"
        // gives "山" alone.
        const bool latin = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        // The second letter comes from the last word that begins with neither a digit nor a sign
        // (+, $, ^…): "Room 4" is R, not R4, and "Reception (+55 11 4000-1234)" is R, not R+.
        const auto sign = [](QChar c) {
            const QChar::Category k = c.category();
            return c.isDigit() || k == QChar::Symbol_Math || k == QChar::Symbol_Currency || k == QChar::Symbol_Modifier;
        };
        // Walks back from the last word and stops before the first: in "Ana Lima 2" the "2" is
        // skipped and "Lima" gives AL. When no word fits, the single initial below is used.
        for (qsizetype j = words.size() - 1; latin && j >= 1; --j) {
            if (!sign(words.at(j).at(0))) return (firstCodePoint(words.first()) + firstCodePoint(words.at(j))).toUpper();
        }
    }
    return firstCodePoint(words.first()).toUpper();
}

// Counts characters, not digits, so 7 becomes "07" while -5 already has two and stays as it is.
QString pad(qint64 n) {
    const QString text = QString::number(n);
    return text.size() >= 2 ? text : QLatin1Char('0') + text;
}

// Reads the pattern from left to right; a run of the same letter is one field, and its length
// picks the form. For 5 March in Portuguese, "d 'de' MMMM" gives "5", then the quoted "de", then
// "março". Only date letters are fields: "HH:mm" would come out unchanged.
QString formatDatePattern(const QDate& date, const QString& pattern, const QLocale& locale) {
    QString out;
    const qsizetype size = pattern.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // '' is a quote; '…' is literal text in which '' is a quote.
            if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            // Steps past the opening quote. If no closing quote follows, the rest of the pattern
            // is literal text.
            ++i;
            while (i < size) {
                if (pattern.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern.at(i++);
            }
            continue;
        }
        // Only ASCII letters can be fields, so characters such as 年 and 月 stand in patterns
        // without quotes.
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < size && pattern.at(i + run) == c) ++run;
        i += run;
        switch (c.unicode()) {
        case u'y':
            // Two letters mean the last two digits: 2024 gives "24". Adding 100 before the second
            // remainder keeps a negative year within 0 to 99. Any other run length is a minimum
            // width for the whole year.
            if (run == 2) out += padTo(((date.year() % 100) + 100) % 100, 2);
            else out += padTo(date.year(), int(run));
            break;
        case u'M':
        case u'L':
            // Four or more letters give the full name, three the short name and fewer the number,
            // so "MM" in March is "03". M takes the form used inside a date and L the form for a
            // month standing alone, which differ in some languages.
            if (run >= 4) out += c == QLatin1Char('M') ? locale.monthName(date.month(), QLocale::LongFormat)
                                                       : locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            else if (run == 3) out += c == QLatin1Char('M') ? locale.monthName(date.month(), QLocale::ShortFormat)
                                                            : locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
            else out += padTo(date.month(), int(run));
            break;
        case u'd':
            out += padTo(date.day(), int(run));
            break;
        case u'E':
            out += locale.dayName(date.dayOfWeek(), run >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case u'c':
            out += locale.standaloneDayName(date.dayOfWeek(), run >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        // A letter with no meaning here is copied as often as it occurred.
        default:
            out += QString(run, c);
            break;
        }
    }
    return out;
}

// Looks up the pattern for a locale name as AppLang::intlLocale() spells it, such as "pt_BR". The
// match is exact.
QString skeletonPattern(const QString& intlLocale, const QString& skeleton) {
    struct Patterns {
        const char* locale;
        const char* monthWeekdayDay;  // MMMMEEEEd
        const char* yearMonthDay;     // yMMMMd
        const char* abbrMonthDay;     // MMMd
        const char* yearNumMonthDay;  // yMd
        const char* yearAbbrWeekday;  // yMMMEd
        const char* hourMinute;       // Hm
        const char* numMonthDay;      // Md
        const char* yearAbbrMonthDay;  // yMMMd
        const char* yearFullWeekday;   // yMMMMEEEEd
    };
    // Values are assigned by position, so their order must follow the fields of Patterns. The
    // en_US row has to stay first, since it serves as the fallback for an unlisted locale.
    static const Patterns table[] = {
        {"en_US", "EEEE, MMMM d", "MMMM d, y", "MMM d", "M/d/y", "EEE, MMM d, y", "HH:mm", "M/d", "MMM d, y", "EEEE, MMMM d, y"},
        {"fil", "EEEE, MMMM d", "MMMM d, y", "MMM d", "M/d/y", "EEE, MMM d, y", "HH:mm", "M/d", "MMM d, y", "EEEE, MMMM d, y"},
        {"zh_CN", "M月d日EEEE", "y年M月d日", "M月d日", "y/M/d", "y年M月d日E", "HH:mm", "M/d", "y年M月d日", "y年M月d日EEEE"},
        {"vi", "EEEE, d MMMM", "d MMMM, y", "d MMM", "d/M/y", "EEE, d MMM, y", "HH:mm", "d/M", "d MMM, y", "EEEE, d MMMM, y"},
        {"es", "EEEE, d 'de' MMMM", "d 'de' MMMM 'de' y", "d MMM", "d/M/y", "EEE, d MMM y", "H:mm", "d/M", "d MMM y", "EEEE, d 'de' MMMM 'de' y"},
        {"pt_BR", "EEEE, d 'de' MMMM", "d 'de' MMMM 'de' y", "d 'de' MMM", "dd/MM/y", "EEE, d 'de' MMM 'de' y", "HH:mm", "dd/MM", "d 'de' MMM 'de' y", "EEEE, d 'de' MMMM 'de' y"},
        {"ja", "M月d日EEEE", "y年M月d日", "M月d日", "y/M/d", "y年M月d日(E)", "H:mm", "M/d", "y年M月d日", "y年M月d日EEEE"},
    };
    const Patterns* row = &table[0];
    for (const Patterns& p : table) {
        if (intlLocale == QLatin1String(p.locale)) {
            row = &p;
            break;
        }
    }
    // The table holds UTF-8 bytes, and fromUtf8 is needed to keep the Chinese and Japanese
    // characters intact.
    if (skeleton == QLatin1String("MMMMEEEEd")) return QString::fromUtf8(row->monthWeekdayDay);
    if (skeleton == QLatin1String("yMMMMd")) return QString::fromUtf8(row->yearMonthDay);
    if (skeleton == QLatin1String("MMMd")) return QString::fromUtf8(row->abbrMonthDay);
    if (skeleton == QLatin1String("yMd")) return QString::fromUtf8(row->yearNumMonthDay);
    if (skeleton == QLatin1String("yMMMEd")) return QString::fromUtf8(row->yearAbbrWeekday);
    if (skeleton == QLatin1String("Hm")) return QString::fromUtf8(row->hourMinute);
    if (skeleton == QLatin1String("Md")) return QString::fromUtf8(row->numMonthDay);
    if (skeleton == QLatin1String("yMMMd")) return QString::fromUtf8(row->yearAbbrMonthDay);
    // The long form of the event page in the extra languages.
    if (skeleton == QLatin1String("yMMMMEEEEd")) return QString::fromUtf8(row->yearFullWeekday);
    // An unknown skeleton is returned unchanged, so formatDatePattern then treats it as a pattern
    // itself.
    return skeleton;
}

}  // namespace quilta
