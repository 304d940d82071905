/*
 * Turns dates, times and counts into display text in one of four languages. of() maps a language
 * code to a shared, immutable set, and a set carries nothing but its index lang_, which selects
 * the table entry and the branch of every switch. Plain words come straight from kFixed, while
 * formats that depend on word order are coded in the methods.
 */
#include "kits/calendar/kcal_labels.h"

#include "kits/calendar/l10n/kcal_label_tables.h"

namespace quilta {

using namespace kcal_tables;

namespace {
QString kcalU(const char* s) { return QString::fromUtf8(s); }
QString kcalTwo(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
// These values index the tables and names[] in language(), and ja() in the header compares with a
// literal 3, so the order can only change in all of them together.
enum { kPt = 0, kEn = 1, kTl = 2, kJa = 3 };
}  // namespace

// A function-local static is built once, on first use, and lives until the program ends, so a
// stored pointer such as KCalInput::labels stays valid.
const KCalLabels& KCalLabels::pt() { static const KCalLabels s(kPt); return s; }
const KCalLabels& KCalLabels::en() { static const KCalLabels s(kEn); return s; }
const KCalLabels& KCalLabels::tl() { static const KCalLabels s(kTl); return s; }
const KCalLabels& KCalLabels::jaSet() { static const KCalLabels s(kJa); return s; }

const KCalLabels& KCalLabels::of(const QString& code) {
    // Matching is by prefix after lower-casing: "PT-BR" gives pt() and "fil-PH" gives tl().
    const QString c = code.toLower();
    if (c.startsWith(QLatin1String("pt"))) return pt();
    if (c.startsWith(QLatin1String("en"))) return en();
    if (c.startsWith(QLatin1String("tl")) || c.startsWith(QLatin1String("fil"))) return tl();
    return jaSet();
}

QString KCalLabels::language() const {
    static const char* const names[] = {"pt", "en", "tl", "ja"};
    return QString::fromLatin1(names[lang_]);
}

// kFixed is indexed by text first and language second, whereas kWeekdays and kMonths take the
// language first.
QString KCalLabels::today() const { return kcalU(kFixed[Today][lang_]); }
QString KCalLabels::prev() const { return kcalU(kFixed[Prev][lang_]); }
QString KCalLabels::next() const { return kcalU(kFixed[Next][lang_]); }
QString KCalLabels::day() const { return kcalU(kFixed[Day][lang_]); }
QString KCalLabels::week() const { return kcalU(kFixed[Week][lang_]); }
QString KCalLabels::month() const { return kcalU(kFixed[Month][lang_]); }
QString KCalLabels::list() const { return kcalU(kFixed[List][lang_]); }
QString KCalLabels::year() const { return kcalU(kFixed[Year][lang_]); }
QString KCalLabels::weekdays() const { return kcalU(kFixed[Weekdays][lang_]); }
QString KCalLabels::workday() const { return kcalU(kFixed[Workday][lang_]); }
QString KCalLabels::emptyMonth() const { return kcalU(kFixed[EmptyMonth][lang_]); }
QString KCalLabels::holidayLegend() const { return kcalU(kFixed[HolidayLegend][lang_]); }
QString KCalLabels::itemsLegend() const { return kcalU(kFixed[ItemsLegend][lang_]); }
QString KCalLabels::allDay() const { return kcalU(kFixed[AllDay][lang_]); }

// The double modulo also brings negative input into 0 … 6: -1 becomes (-1 + 7) % 7 = 6, Saturday,
// and 7 becomes 0.
QString KCalLabels::weekdayShort(int n) const { return kcalU(kWeekdays[lang_][((n % 7) + 7) % 7]); }

QString KCalLabels::monthName(int m) const {
    if (m < 1 || m > 12) return QString();
    if (lang_ == kJa) return QString::number(m) + QStringLiteral("月");
    const QString name = kcalU(kMonths[lang_][m - 1]);
    return lang_ == kPt ? cap(name) : name;
}

QString KCalLabels::cap(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString KCalLabels::title(const QString& kind, const QDate& date, std::optional<QDate> weekStart) const {
    if (kind == QLatin1String("year"))
        return lang_ == kJa ? QString::number(date.year()) + QStringLiteral("年") : QString::number(date.year());
    if (kind == QLatin1String("week")) {
        // Without weekStart the given date itself counts as the first day; it is not moved back to
        // a Sunday. A first day of 30 March gives "03.30 - 04.05".
        const QDate first = weekStart.value_or(date);
        const QDate last = first.addDays(6);
        return kcalTwo(first.month()) + u'.' + kcalTwo(first.day()) + QStringLiteral(" - ") + kcalTwo(last.month())
               + u'.' + kcalTwo(last.day());
    }
    // The date must be valid from here on, as m - 1 indexes the month table directly.
    const int y = date.year(), m = date.month(), d = date.day();
    if (kind == QLatin1String("day")) {
        switch (lang_) {
        case kPt:
            return QStringLiteral("%1 de %2 de %3").arg(d).arg(kcalU(kMonths[kPt][m - 1])).arg(y);
        case kEn:
        case kTl:
            return QStringLiteral("%1 %2, %3").arg(kcalU(kMonths[lang_][m - 1])).arg(d).arg(y);
        default:
            // Qt numbers weekdays 1 to 7 from Monday, and % 7 turns its Sunday into 0. 5 March
            // 2025 gives 2025.03.05 and the weekday in brackets.
            return QStringLiteral("%1.%2.%3 (%4)").arg(y).arg(kcalTwo(m), kcalTwo(d), weekdayShort(date.dayOfWeek() % 7));
        }
    }
    switch (lang_) {
    case kPt:
        return QStringLiteral("%1 de %2").arg(cap(monthName(m))).arg(y);
    case kEn:
    case kTl:
        return monthName(m) + u' ' + QString::number(y);
    default:
        return QString::number(y) + u'.' + kcalTwo(m);
    }
}

QString KCalLabels::time(const QTime& t) const {
    const int h = t.hour();
    if (lang_ != kJa) return kcalTwo(h) + u':' + kcalTwo(t.minute());
    // Noon needs its own case, since 12 % 12 is 0: 12:05 keeps its 12, while 15:05 becomes 3:05.
    const int h12 = h == 12 ? 12 : h % 12;
    return (h < 12 ? QStringLiteral("午前 ") : QStringLiteral("午後 ")) + QString::number(h12) + u':'
           + kcalTwo(t.minute());
}

QString KCalLabels::hour(int h) const {
    if (lang_ != kJa) return kcalTwo(h) + QStringLiteral(":00");
    if (h == 0) return QStringLiteral("午前 12時");
    if (h < 12) return QStringLiteral("午前 ") + QString::number(h) + QStringLiteral("時");
    if (h == 12) return QStringLiteral("午後 12時");
    return QStringLiteral("午後 ") + QString::number(h - 12) + QStringLiteral("時");
}

QString KCalLabels::items(int n) const {
    switch (lang_) {
    case kPt:
        return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" itens"));
    case kEn:
        return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    case kTl:
        // One form serves both one and many, so n is not tested.
        return QString::number(n) + QStringLiteral(" item");
    default:
        return QString::number(n) + QStringLiteral("件");
    }
}

// Reads only the month of date; the 1 is fixed text, so any day in March gives the label of 1
// March.
QString KCalLabels::firstOfMonth(const QDate& date) const {
    const int m = date.month();
    switch (lang_) {
    case kPt:
        return QStringLiteral("1 ") + kcalU(kMonths[kPt][m - 1]).left(3) + u'.';
    case kEn:
    case kTl:
        return kcalU(kMonths[lang_][m - 1]).left(3) + QStringLiteral(" 1");
    default:
        return QString::number(m) + QStringLiteral("月1日");
    }
}

QString KCalLabelsEn::month(const QDate& date) {
    return kcalU(kMonths[kEn][date.month() - 1]) + u' ' + QString::number(date.year());
}

}  // namespace quilta
