/*
 * Checks the text helpers that show days, ages, clock times, sizes, initials, padded numbers and
 * date patterns. Their results can depend on three pieces of shared state: the process time zone,
 * set once before the tests; the clock behind FormatClock, frozen by fixNow; and the current
 * language, set by useLang. Clock and language are put back before every row, so a test may change
 * either without touching the next. Times given as JSON text are read as server times and shown in
 * local time, while QDateTime values are taken as the moments they are.
 */
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "core/text/text_catalog.h"
#include "lang_util.h"
#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

#include <ctime>

using namespace quilta;

using namespace quilta::test;

namespace {

QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));  // local time
}


void fixNow(const QDateTime& now) {
    // The lambda holds its own copy of the time, since the argument may be gone when the clock is
    // read later.
    FormatClock::set([now] { return now; });
}

}  // namespace

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A zone without daylight saving, away from the servers' Japan time.
        qputenv("TZ", "America/Sao_Paulo");
        // The C library may have read TZ already; tzset makes it take the new value.
        tzset();
        TextCatalog::resetForTest();
    }
    // Runs before each data row as well as each plain test, which undoes the clock moved by
    // relTimeAcrossMidnight.
    void init() {
        fixNow(at(2024, 5, 15, 12, 0));  // a Wednesday
        useLang("en");
    }
    void cleanupTestCase() {
        // The clock and the language live outside this object and would otherwise stay changed for
        // whatever runs after it in the process.
        FormatClock::reset();
        AppLang::resetForTest();
    }

    void dayHeader_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDateTime>("ts");
        QTest::addColumn<QString>("expected");
        const QDateTime today = at(2024, 5, 15, 0, 0);
        // Only twelve hours and a minute before the frozen noon, yet yesterday, because days are
        // compared by date and not by elapsed hours.
        const QDateTime yesterday = at(2024, 5, 14, 23, 59);
        const QDateTime sameYear = at(2024, 5, 13, 8, 0);  // a Monday
        const QDateTime otherYear = at(2023, 4, 3, 8, 0);
        QTest::newRow("en today") << "en" << today << "Today";
        QTest::newRow("pt today") << "pt" << today << "Hoje";
        QTest::newRow("ja today") << "ja" << today << "今日";
        QTest::newRow("es today") << "es" << today << "Hoy";
        QTest::newRow("en yesterday") << "en" << yesterday << "Yesterday";
        QTest::newRow("pt yesterday") << "pt" << yesterday << "Ontem";
        QTest::newRow("zh yesterday") << "zh" << yesterday << "昨天";
        QTest::newRow("tomorrow is a date") << "en" << at(2024, 5, 16, 1, 0) << "May 16";
        QTest::newRow("ja same year") << "ja" << sameYear << "5月13日(月)";
        QTest::newRow("pt same year") << "pt" << sameYear << "13 de maio";
        QTest::newRow("en same year") << "en" << sameYear << "May 13";
        QTest::newRow("es same year") << "es" << sameYear << "lunes, 13 de mayo";
        QTest::newRow("zh same year") << "zh" << sameYear << "5月13日星期一";
        QTest::newRow("vi same year") << "vi" << sameYear << "Thứ Hai, 13 tháng 5";
        QTest::newRow("tl same year") << "tl" << sameYear << "Lunes, Mayo 13";
        QTest::newRow("ja other year") << "ja" << otherYear << "2023年4月3日";
        QTest::newRow("pt other year") << "pt" << otherYear << "03/04/2023";
        QTest::newRow("en other year") << "en" << otherYear << "04/03/2023";
        QTest::newRow("es other year") << "es" << otherYear << "3 de abril de 2023";
        QTest::newRow("zh other year") << "zh" << otherYear << "2023年4月3日";
        QTest::newRow("vi other year") << "vi" << otherYear << "3 tháng 4, 2023";
        QTest::newRow("tl other year") << "tl" << otherYear << "Abril 3, 2023";
        // 02:00 UTC is 23:00 on 14 May at UTC-3, so the header must use the converted date and not
        // the date stored in the value.
        QTest::newRow("utc input is shown locally") << "en" << QDateTime(QDate(2024, 5, 15), QTime(2, 0), Qt::UTC)
                                                    << "Yesterday";
    }
    void dayHeader() {
        QFETCH(QString, code);
        QFETCH(QDateTime, ts);
        QFETCH(QString, expected);
        useLang(code);
        // The quilta:: prefix is needed here and in the tests below, where a slot named like the
        // function would hide it.
        QCOMPARE(quilta::dayHeader(ts), expected);
    }

    void dayHeaderReadsServerTimes() {
        // Zone-less server times are Japan time: 10:00 there is 22:00 of the day before here.
        QCOMPARE(quilta::dayHeader(QJsonValue("2024-05-15 10:00:00")), QStringLiteral("Yesterday"));
        QCOMPARE(quilta::dayHeader(QJsonValue("2024-05-15T15:00:00Z")), QStringLiteral("Today"));
        // Unreadable text, null, a list and an invalid QDateTime give an empty text rather than a
        // guess such as Today.
        QCOMPARE(quilta::dayHeader(QJsonValue("garbage")), QString());
        QCOMPARE(quilta::dayHeader(QJsonValue()), QString());
        QCOMPARE(quilta::dayHeader(QJsonValue(QJsonArray{1})), QString());
        QCOMPARE(quilta::dayHeader(QDateTime()), QString());
    }

    // The rows sit on both sides of each limit. Up to 44 s, and for future times, the text is now;
    // up to 59:59 whole minutes and below 6 h whole hours are shown, both cut down. Past that the
    // date decides: clock time for today, the word for yesterday, a weekday up to 6 days back, day
    // and month within the year, and a full date for other years.
    void relTime_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDateTime>("ts");
        QTest::addColumn<QString>("expected");
        const QDateTime now = at(2024, 5, 15, 12, 0);
        QTest::newRow("44 s") << "en" << now.addSecs(-44) << "now";
        QTest::newRow("44 s pt") << "pt" << now.addSecs(-44) << "agora";
        QTest::newRow("44 s ja") << "ja" << now.addSecs(-44) << "たった今";
        QTest::newRow("44 s vi") << "vi" << now.addSecs(-44) << "vừa xong";
        QTest::newRow("future") << "en" << now.addSecs(3600) << "now";
        // 45 s has left the now range but is less than a minute, and cutting down gives 0.
        QTest::newRow("45 s") << "en" << now.addSecs(-45) << "0 min";
        QTest::newRow("59:59") << "en" << now.addSecs(-3599) << "59 min";
        QTest::newRow("ja minutes") << "ja" << now.addSecs(-600) << "10分";
        QTest::newRow("zh minutes") << "zh" << now.addSecs(-600) << "10分钟";
        QTest::newRow("1 h") << "en" << now.addSecs(-3600) << "1 h";
        QTest::newRow("5:59") << "en" << now.addSecs(-(5 * 3600 + 59 * 60)) << "5 h";
        QTest::newRow("ja hours") << "ja" << now.addSecs(-7200) << "2時間";
        QTest::newRow("6 h same day") << "en" << now.addSecs(-6 * 3600) << "06:00";
        QTest::newRow("yesterday") << "en" << at(2024, 5, 14, 5, 0) << "yesterday";
        QTest::newRow("yesterday pt") << "pt" << at(2024, 5, 14, 5, 0) << "ontem";
        QTest::newRow("yesterday es") << "es" << at(2024, 5, 14, 5, 0) << "ayer";
        QTest::newRow("6 days: weekday") << "en" << at(2024, 5, 9, 12, 0) << "Thu";
        QTest::newRow("6 days: weekday pt") << "pt" << at(2024, 5, 9, 12, 0) << "qui.";
        QTest::newRow("6 days: weekday ja") << "ja" << at(2024, 5, 9, 12, 0) << "木";
        QTest::newRow("6 days: weekday es") << "es" << at(2024, 5, 9, 12, 0) << "jue";
        QTest::newRow("7 days: date") << "en" << at(2024, 5, 8, 12, 0) << "8 May";
        QTest::newRow("7 days: date pt") << "pt" << at(2024, 5, 8, 12, 0) << "8 mai.";
        QTest::newRow("same year ja") << "ja" << at(2024, 1, 2) << "1/2";
        QTest::newRow("same year es") << "es" << at(2024, 1, 2) << "2 ene";
        QTest::newRow("same year zh") << "zh" << at(2024, 1, 2) << "1月2日";
        QTest::newRow("same year vi") << "vi" << at(2024, 1, 2) << "2 thg 1";
        QTest::newRow("same year tl") << "tl" << at(2024, 1, 2) << "Ene 2";
        QTest::newRow("other year pt") << "pt" << at(2005, 4, 3) << "03/04/05";
        QTest::newRow("other year en") << "en" << at(2005, 4, 3) << "03/04/05";
        QTest::newRow("other year ja") << "ja" << at(2005, 4, 3) << "05/04/03";
        QTest::newRow("other year es") << "es" << at(2005, 4, 3) << "3/4/2005";
        QTest::newRow("other year zh") << "zh" << at(2005, 4, 3) << "2005/4/3";
        QTest::newRow("other year vi") << "vi" << at(2005, 4, 3) << "3/4/2005";
        QTest::newRow("other year tl") << "tl" << at(2005, 4, 3) << "4/3/2005";
        QTest::newRow("year 2000") << "en" << at(2000, 12, 31) << "31/12/00";
    }
    void relTime() {
        QFETCH(QString, code);
        QFETCH(QDateTime, ts);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(quilta::relTime(ts), expected);
    }

    void relTimeAcrossMidnight() {
        // Half an hour past midnight, 23:50 is 40 minutes ago. The age limits are tried before the
        // date, so relTime says 40 min while dayHeader, which looks at dates alone, says
        // Yesterday.
        fixNow(at(2024, 5, 15, 0, 30));
        const QDateTime ts = at(2024, 5, 14, 23, 50);
        QCOMPARE(quilta::relTime(ts), QStringLiteral("40 min"));
        QCOMPARE(quilta::dayHeader(ts), QStringLiteral("Yesterday"));
    }

    void relTimeReadsServerTimes() {
        QCOMPARE(quilta::relTime(QJsonValue("2024-05-15 23:00:00")), QStringLiteral("1 h"));  // 11:00 here
        QCOMPARE(quilta::relTime(QJsonValue("")), QString());
        QCOMPARE(quilta::relTime(QJsonValue("not a time")), QString());
        QCOMPARE(quilta::relTime(QJsonValue(true)), QString());
    }

    void formatTime_data() {
        QTest::addColumn<QJsonValue>("ts");
        QTest::addColumn<QString>("expected");
        // 09:05 in Japan, at UTC+9, is 00:05 UTC and 21:05 of the day before at UTC-3.
        QTest::newRow("japan time") << QJsonValue("2024-05-15 09:05:00") << "21:05";
        QTest::newRow("utc") << QJsonValue("2024-05-15T06:07:00Z") << "03:07";
        QTest::newRow("offset") << QJsonValue("2024-05-15T23:59:59-03:00") << "23:59";
        // A bare date is not shifted from Japan time; that would turn its midnight into 12:00.
        QTest::newRow("date only") << QJsonValue("2024-05-15") << "00:00";
        QTest::newRow("empty") << QJsonValue("") << "";
        QTest::newRow("null") << QJsonValue() << "";
        QTest::newRow("garbage") << QJsonValue("yesterday-ish") << "";
    }
    void formatTime() {
        QFETCH(QJsonValue, ts);
        QFETCH(QString, expected);
        QCOMPARE(quilta::formatTime(ts), expected);
    }

    void formatTimeOfDateTime() {
        QCOMPARE(quilta::formatTime(at(2024, 1, 1, 7, 3)), QStringLiteral("07:03"));
        QCOMPARE(quilta::formatTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)), QStringLiteral("21:00"));
        QCOMPARE(quilta::formatTime(QDateTime()), QString());
    }

    // Below 1024 the plain number is shown, negatives included. KB are rounded half up to a whole
    // number: 1536 / 1024 = 1.5 gives 2. MB is the largest unit, with one decimal, so 5 GB reads
    // 5120.0 MB.
    void formatBytes_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1535") << qint64(1535) << "1 KB";
        QTest::newRow("1536 half up") << qint64(1536) << "2 KB";
        // The unit is picked from the byte count before rounding: 1048575 is one byte short of a
        // MB, and its 1023.999 KB round up to 1024 KB.
        QTest::newRow("1048575") << qint64(1048575) << "1024 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.5 MB";
        QTest::newRow("huge") << qint64(5) * 1024 * 1024 * 1024 << "5120.0 MB";
        QTest::newRow("negative") << qint64(-5) << "-5 B";
    }
    void formatBytes() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(quilta::formatBytes(n), expected);
    }

    // The initials come from the first and the last word, in upper case. Rows whose first initial
    // is 山, É, 😀 or a digit expect that one alone. A number, phone number or price at the end
    // doesn't count as last word, so Room 4 gives R, and brackets or quotes around a word are
    // skipped. If nothing is left, the dot stands in.
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces") << "   " << "·";
        QTest::newRow("empty") << "" << "·";
        QTest::newRow("two words") << "joão silva" << "JS";
        QTest::newRow("four words") << "ana de souza lima" << "AL";
        QTest::newRow("japanese") << "山田 太郎" << "山";
        QTest::newRow("ideographic space") << "yamada\u3000taro" << "YT";
        QTest::newRow("single accented") << "éclair" << "É";
        QTest::newRow("digit first") << "1st place" << "1";
        QTest::newRow("accented first word") << "élodie martin" << "É";
        // This emoji takes two QChars, a surrogate pair; taking the first QChar alone would leave
        // half a character.
        QTest::newRow("emoji") << "😀 smile" << "😀";
        QTest::newRow("emoji last word") << "ana 😀" << "A😀";
        QTest::newRow("padded") << "  maria  " << "M";
        QTest::newRow("tabs and newlines") << "ana\t\nlima" << "AL";
        QTest::newRow("bracketed last word") << "Maria (Sales)" << "MS";
        QTest::newRow("bracketed first word") << "[Ops] Rafael" << "OR";
        QTest::newRow("number last") << "Room 4" << "R";
        QTest::newRow("phone number after the name") << "Reception (+55 11 4000-1234)" << "R";
        QTest::newRow("price after the name") << "Lunch $12" << "L";
        QTest::newRow("number in the middle") << "Relay 4 Norte" << "RN";
        QTest::newRow("quoted") << "\"Ana\" Lima" << "AL";
        QTest::newRow("punctuation only") << "( - )" << "·";
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(quilta::initials(name), expected);
    }

    void pad_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "00";
        QTest::newRow("7") << qint64(7) << "07";
        QTest::newRow("12") << qint64(12) << "12";
        QTest::newRow("123") << qint64(123) << "123";
        // Two is the least width, sign included, so -5 gets no zero.
        QTest::newRow("-5") << qint64(-5) << "-5";
    }
    void pad() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(quilta::pad(n), expected);
    }

    void datePatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted") << "d 'de' MMMM" << "pt_BR" << "3 de abril";
        // Two quotes in a row mean one quote character, both outside quoted text, as in d''MM, and
        // inside it, as in 'o''clock'.
        QTest::newRow("escaped quote") << "d''MM 'o''clock'" << "en_US" << "3'04 o'clock";
        QTest::newRow("years") << "y yy yyyy" << "en_US" << "2005 05 2005";
        QTest::newRow("weekdays") << "E EEEE" << "en_US" << "Sun Sunday";
        QTest::newRow("unknown letters kept") << "d Q" << "en_US" << "3 Q";
        // A quote that is never closed runs to the end of the pattern.
        QTest::newRow("open quote") << "d 'rest" << "en_US" << "3 rest";
    }
    void datePatterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(formatDatePattern(QDate(2005, 4, 3), pattern, QLocale(locale)), expected);
    }
};
QUILTA_TEST(TestFormat)

#include "test_format.moc"
