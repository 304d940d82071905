/*
 * Builds a map from day key to holiday id for one year and translates ids into names. holCompute()
 * works in three passes whose order matters: the named holidays, then the days enclosed by two
 * holidays, then the substitutes for Sundays, each pass reading what the earlier ones inserted.
 * jpHolidays() keeps the finished maps, and holName() goes from a key through that map to
 * holidayName().
 */
#include "mail/core/jp_holidays.h"

#include "mail/core/cal_dates.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

#include <cmath>
#include <memory>

namespace lettra::cal {

namespace {

struct HolNames {
    const char* id;
    const char* ja;
    const char* pt;
    const char* en;
    const char* fil;
};

// The id is what the maps store; the texts are UTF-8, hence fromUtf8 when they are read.
constexpr HolNames kHolNames[] = {
    {"ganjitsu", "元日", "Ano-Novo", "New Year's Day", "Bagong Taon"},
    {"seijin", "成人の日", "Dia da Maioridade", "Coming of Age Day", "Araw ng Pagtanda"},
    {"kenkoku", "建国記念の日", "Dia da Fundação Nacional", "National Foundation Day", "Araw ng Pagkakatatag ng Bansa"},
    {"tenno", "天皇誕生日", "Aniversário do Imperador", "Emperor's Birthday", "Kaarawan ng Emperador"},
    {"shunbun", "春分の日", "Equinócio da Primavera", "Vernal Equinox Day", "Araw ng Vernal Equinox"},
    {"showa", "昭和の日", "Dia de Showa", "Showa Day", "Araw ng Showa"},
    {"kenpo", "憲法記念日", "Dia da Constituição", "Constitution Day", "Araw ng Konstitusyon"},
    {"midori", "みどりの日", "Dia do Verde", "Greenery Day", "Araw ng Kalikasan"},
    {"kodomo", "こどもの日", "Dia das Crianças", "Children's Day", "Araw ng mga Bata"},
    {"umi", "海の日", "Dia do Mar", "Marine Day", "Araw ng Dagat"},
    {"yama", "山の日", "Dia da Montanha", "Mountain Day", "Araw ng Bundok"},
    {"keiro", "敬老の日", "Dia do Respeito aos Idosos", "Respect for the Aged Day", "Araw ng Paggalang sa Matatanda"},
    {"shubun", "秋分の日", "Equinócio de Outono", "Autumnal Equinox Day", "Araw ng Autumnal Equinox"},
    {"sports", "スポーツの日", "Dia do Esporte", "Sports Day", "Araw ng Palakasan"},
    {"taiiku", "体育の日", "Dia da Educação Física", "Health and Sports Day", "Araw ng Kalusugan at Palakasan"},
    {"bunka", "文化の日", "Dia da Cultura", "Culture Day", "Araw ng Kultura"},
    {"kinro", "勤労感謝の日", "Dia de Ação de Graças ao Trabalho", "Labor Thanksgiving Day", "Araw ng Pasasalamat sa Paggawa"},
    {"sokui", "即位の日", "Dia da Entronização", "Enthronement Day", "Araw ng Pagluklok"},
    {"sokuirei", "即位礼正殿の儀", "Cerimônia de Entronização", "Enthronement Ceremony", "Seremonya ng Pagluklok"},
    {"kokumin", "国民の休日", "Feriado nacional", "Citizens' Holiday", "Pambansang Holiday"},
    {"furikae", "振替休日", "Feriado compensatório", "Substitute Holiday", "Kapalit na Holiday"},
};

// The n-th Monday of a month.
int holNthMonday(int year, int month, int n) {
    const int w = QDate(year, month, 1).dayOfWeek();  // 1 = Monday … 7 = Sunday
    // The bracket is the distance from the 1st to the first Monday. January 2024 starts on a
    // Monday: w = 1, distance 0, so n = 2 gives 1 + 0 + 7 = 8.
    return 1 + ((8 - w) % 7) + 7 * (n - 1);
}

// Approximates the day from a yearly drift, minus one day for each leap year since 1980. For March
// 2024: h = 44, q = 11, v = 10.6565 + 20.8431 = 31.4996, less 11 is 20.4996, so the 20th.
int holEquinox(int year, double base) {
    const int h = year - 1980;
    const int q = h / 4;
    const double v = double(h) * 0.242194 + base;
    return int(std::floor(v - double(q)));
}

QMap<QString, QString> holCompute(int y) {
    QMap<QString, QString> m;
    if (y < 2000 || y > 2099) return m;
    auto put = [&](int month, int day, const char* id) { m.insert(ymd(QDate(y, month, day)), QString::fromLatin1(id)); };
    put(1, 1, "ganjitsu");
    put(1, holNthMonday(y, 1, 2), "seijin");
    put(2, 11, "kenkoku");
    // 2019 matches neither branch and so has no such day.
    if (y >= 2020) put(2, 23, "tenno");
    else if (y <= 2018) put(12, 23, "tenno");
    put(3, holEquinox(y, 20.8431), "shunbun");
    put(4, 29, "showa");
    put(5, 3, "kenpo");
    put(5, 4, "midori");
    put(5, 5, "kodomo");
    if (y == 2020) put(7, 23, "umi");
    else if (y == 2021) put(7, 22, "umi");
    else if (y < 2003) put(7, 20, "umi");
    else put(7, holNthMonday(y, 7, 3), "umi");
    if (y == 2020) put(8, 10, "yama");
    else if (y == 2021) put(8, 8, "yama");
    else if (y >= 2016) put(8, 11, "yama");
    if (y < 2003) put(9, 15, "keiro");
    else put(9, holNthMonday(y, 9, 3), "keiro");
    put(9, holEquinox(y, 23.2488), "shubun");
    if (y == 2020) put(7, 24, "sports");
    else if (y == 2021) put(7, 23, "sports");
    else put(10, holNthMonday(y, 10, 2), y < 2020 ? "taiiku" : "sports");
    put(11, 3, "bunka");
    put(11, 23, "kinro");
    if (y == 2019) {
        put(5, 1, "sokui");
        put(10, 22, "sokuirei");
    }
    // Citizens' holidays: a weekday between two holidays.
    const QString kokumin = QStringLiteral("kokumin");
    // Runs from 2 January to 30 December so that both neighbours lie in the year. In 2019 it adds
    // 30 April and 2 May, on either side of 1 May. The last condition keeps a day inserted by this
    // loop from serving as the left neighbour of the next.
    for (QDate d(y, 1, 2); d <= QDate(y, 12, 30); d = d.addDays(1)) {
        const QString key = ymd(d);
        if (m.contains(key) || d.dayOfWeek() == 7) continue;
        const QString before = ymd(d.addDays(-1));
        if (m.contains(before) && m.contains(ymd(d.addDays(1))) && m.value(before) != kokumin) m.insert(key, kokumin);
    }
    // Substitute holidays: the first free day after a Sunday holiday, inside the year only.
    const QStringList keys = m.keys();  // sorted
    const QString prefix = QString::number(y);
    for (const QString& key : keys) {
        const QDate d = *parseYmd(key);
        if (d.dayOfWeek() != 7) continue;
        // Steps over further holidays: 3 May 2020 is a Sunday, the 4th and 5th are taken, so the
        // 6th becomes the substitute.
        QDate n = d.addDays(1);
        while (m.contains(ymd(n))) n = n.addDays(1);
        const QString nk = ymd(n);
        if (nk.startsWith(prefix)) m.insert(nk, QStringLiteral("furikae"));
    }
    return m;
}

}  // namespace

const QMap<QString, QString>& jpHolidays(int year) {
    // Entries are never removed and the maps sit behind shared pointers, so a returned reference
    // stays valid even when the hash grows. There is no lock; calls belong on one thread.
    static QHash<int, std::shared_ptr<const QMap<QString, QString>>> cache;
    auto it = cache.constFind(year);
    if (it != cache.constEnd()) return **it;
    auto made = std::make_shared<const QMap<QString, QString>>(holCompute(year));
    cache.insert(year, made);
    return *made;
}

QString holidayName(const QString& id, const QString& code) {
    for (const HolNames& n : kHolNames) {
        if (id != QLatin1String(n.id)) continue;
        if (code == QLatin1String("ja")) return QString::fromUtf8(n.ja);
        if (code == QLatin1String("en")) return QString::fromUtf8(n.en);
        if (code == QLatin1String("fil")) return QString::fromUtf8(n.fil);
        return QString::fromUtf8(n.pt);
    }
    return {};
}

QString holName(const QString& key, const QString& code) {
    bool ok = false;
    const int year = key.left(4).toInt(&ok);
    // A key that doesn't start with a four-digit number asks for year 0, whose map is empty, and
    // so ends as no holiday.
    const QString id = jpHolidays(ok ? year : 0).value(key);
    if (id.isEmpty()) return {};
    return holidayName(id, code);
}

}  // namespace lettra::cal
