/*
 * Reads calendar events out of JSON and does the day and time arithmetic that the layout code
 * builds on. An Ev keeps the parsed record beside its raw object, and accessors such as endDate()
 * read their field from raw on each call. Day keys are compared as text, which matches date order
 * because ymd() pads year, month and day with zeros. The label functions take the language from
 * L::code() unless a code is passed, and "today" comes from calNow().
 */
#include "mail/core/cal_dates.h"

#include "core/base/clock.h"
#include "core/text/format.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace lettra::cal {

namespace {

// Missing, null and unparsable values all give 0, so a caller cannot tell them from a stored 0.
int calIntOf(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return 0;
    bool ok = false;
    const int n = rd::text(v).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString calTextOf(const QJsonObject& o, const char* key) { return rd::text(o.value(QLatin1String(key))); }

}  // namespace

Ev Ev::fromJson(const QJsonObject& raw) { return Ev{CalEvent::fromJson(raw), raw}; }

bool Ev::isDorvex() const { return event.source == QLatin1String("dorvex"); }

QList<int> Ev::userIds() const {
    QList<int> out;
    const QJsonValue v = raw.value(QLatin1String("userIds"));
    if (!v.isArray()) return out;
    for (const QJsonValue& e : v.toArray()) {
        bool ok = false;
        const int n = rd::text(e).trimmed().toInt(&ok);
        // Entries that fail to parse or are 0 or less are dropped; reply order and duplicates are
        // kept.
        if (ok && n > 0) out.append(n);
    }
    return out;
}

int Ev::calendarId() const { return calIntOf(raw.value(QLatin1String("calendarId"))); }
int Ev::departmentId() const { return calIntOf(raw.value(QLatin1String("departmentId"))); }

QString Ev::audience() const {
    const QJsonValue v = raw.value(QLatin1String("audience"));
    // Only a missing key means "everyone"; a key that is present with null goes through rd::text()
    // instead.
    if (v.isUndefined()) return QStringLiteral("everyone");
    return rd::text(v);
}

QString Ev::endDate() const { return calTextOf(raw, "endDate"); }

QString Ev::last() const {
    const QString e = endDate();
    // An empty end date sorts before any start date, so a missing or earlier end falls back to the
    // start: 2025-03-05 with end 2025-03-01 gives 2025-03-05.
    return e > event.date ? e : event.date;
}

bool Ev::multi() const { return last() != event.date; }

// The -1 places untimed events ahead of one at 00:00, which gives 0.
int Ev::startMin() const { return untimed() ? -1 : toMin(event.start); }

bool Ev::readonly() const { return rd::boolean(raw.value(QLatin1String("readonly"))); }
QString Ev::calendarName() const { return calTextOf(raw, "calendarName"); }
QString Ev::url() const { return calTextOf(raw, "url"); }
QString Ev::calendarOwner() const { return calTextOf(raw, "calendarOwner"); }

QString ymd(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parseYmd(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only the number of digits, so 2025-02-30 gets this far and is turned away
    // here.
    if (!d.isValid()) return std::nullopt;
    return d;
}

// "09:30" gives 570 and "9" gives 540. A part that is no number counts as 0, text after a second
// colon is ignored, and there is no range check, so "25:00" gives 1500.
int toMin(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    int h = parts.value(0).trimmed().toInt(&ok);
    if (!ok) h = 0;
    int m = 0;
    if (parts.size() > 1) {
        m = parts.at(1).trimmed().toInt(&ok);
        if (!ok) m = 0;
    }
    return h * 60 + m;
}

QString fmtMin(int minutes) {
    // Hours wrap past midnight: 1500 minutes are 25 hours, shown as "01:00".
    const int h = ((minutes / 60) % 24 + 24) % 24;
    const int m = ((minutes % 60) + 60) % 60;
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

QString addDays(const QString& key, int days) {
    const QDate d = parseYmd(key).value_or(calNow().date());
    // The result is written padded even when the key was not ("2025-3-5"), so it can be compared
    // with other keys as text.
    return ymd(d.addDays(days));
}

QMap<QString, QList<Ev>> byDay(const QList<Ev>& events) {
    QMap<QString, QList<Ev>> out;
    for (const Ev& e : events) out[e.event.date].append(e);
    // The stable sort keeps list order among events with the same start.
    for (auto it = out.begin(); it != out.end(); ++it)
        std::stable_sort(it->begin(), it->end(), [](const Ev& a, const Ev& b) { return a.startMin() < b.startMin(); });
    return out;
}

QList<Ev> forDay(const QList<Ev>& events, const QString& key) {
    QList<Ev> out;
    for (const Ev& e : events)
        if (e.multi() && e.event.date <= key && e.last() >= key) out.append(e);
    // One-day events are sorted in a list of their own, so the multi-day events stay above them in
    // the order they came.
    QList<Ev> single;
    for (const Ev& e : events)
        if (e.event.date == key && !e.multi()) single.append(e);
    std::stable_sort(single.begin(), single.end(), [](const Ev& a, const Ev& b) { return a.startMin() < b.startMin(); });
    out.append(single);
    return out;
}

bool sortDay(const Ev& a, const Ev& b) {
    const bool ua = a.untimed(), ub = b.untimed();
    // Two untimed events fall through to the start text and then the title, so an all-day event
    // that still stores a start is compared by it.
    if (ua != ub) return ua;
    if (a.event.start != b.event.start) return a.event.start < b.event.start;
    return a.event.title < b.event.title;
}

QLocale calLocale() {
    const QLocale loc(mailIntlLocale(L::code()));
    // QLocale turns a name it does not know into the C locale; the default locale is used in that
    // case.
    if (loc.language() == QLocale::C || loc.language() == QLocale::AnyLanguage) return QLocale();
    return loc;
}

QString fmt(const QString& pattern, const QDate& date) {
    const QString out = quilta::formatDatePattern(date, pattern, calLocale());
    if (!out.isEmpty()) return out;
    return quilta::formatDatePattern(date, pattern, QLocale());
}

QString capFirst(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString kTime(const QString& code, const QString& text) {
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return text;
    bool ok = false;
    int h = text.left(colon).trimmed().toInt(&ok);
    if (!ok) h = 0;
    const QString mins = text.mid(colon + 1);
    if (code == QLatin1String("ja")) {
        // Hours 0 and 12 both show as 12 on the dial: "00:15" becomes 午前 12:15 and "13:05" becomes
        // 午後 1:05. The minutes are copied as text.
        const int dial = h % 12 == 0 ? 12 : h % 12;
        return (h < 12 ? QStringLiteral("午前") : QStringLiteral("午後")) + QLatin1Char(' ') + QString::number(dial) +
               QLatin1Char(':') + mins;
    }
    return QStringLiteral("%1:").arg(h, 2, 10, QLatin1Char('0')) + mins;
}

QString kTime(const QString& text) { return kTime(L::code(), text); }

QString kDow(const QString& code, int weekday) {
    // Wraps numbers outside 0 to 6, negative ones too: -1 becomes 6, Saturday.
    const int w = ((weekday % 7) + 7) % 7;
    if (code == QLatin1String("ja")) return QStringLiteral("日月火水木金土").mid(w, 1);
    const QLocale loc(mailIntlLocale(code));
    // 2024-01-07 was a Sunday, so adding w days lands on weekday w.
    QString s = quilta::formatDatePattern(QDate(2024, 1, 7).addDays(w), QStringLiteral("EEE"), loc);
    if (s.isEmpty()) s = quilta::formatDatePattern(QDate(2024, 1, 7).addDays(w), QStringLiteral("EEE"), QLocale());
    s.remove(QLatin1Char('.'));
    s = capFirst(s);
    // Cut only after the dots are gone, so that a dot does not use up one of the three characters.
    if (s.size() > 3) s = s.left(3);
    return s;
}

QString kDow(int weekday) { return kDow(L::code(), weekday); }

QDateTime calNow() { return QDateTime::fromMSecsSinceEpoch(quilta::Clock::I().nowMs()); }

}  // namespace lettra::cal
