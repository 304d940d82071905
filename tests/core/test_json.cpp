/*
 * Checks the readers that turn loosely typed JSON into text, numbers, flags, containers and times,
 * plus the function that strips signing parameters from image addresses. Slots ending in _data
 * fill a table, and Qt Test then runs the slot of the same base name once per row, which fetches
 * the columns and compares the result of the call. Columns are fetched by name and type, so a
 * table and its slot must change together. The time checks also rest on the zone set in
 * initTestCase, which Qt Test runs before the other slots.
 */
#include "core/base/json.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

using namespace quilta::test;

class TestJsonReaders : public QObject {
    Q_OBJECT
private slots:
    // The zone differs from both UTC and Japan, so a wrong reading shows: "2024-05-01 09:00" taken
    // as local time would give 12:00 UTC instead of the expected 00:00. tzset makes the C library
    // pick up the changed variable.
    void initTestCase() { qputenv("TZ", "America/Sao_Paulo"); tzset(); }

    void asStr_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QJsonValue() << QString() << QString();
        QTest::newRow("undefined with fallback") << QJsonValue(QJsonValue::Undefined) << "fb" << "fb";
        // The word null as text counts as missing and yields the fallback. The match is
        // case-sensitive, so NULL two rows below stays ordinary text.
        QTest::newRow("text null") << J("\"null\"") << QString() << QString();
        QTest::newRow("text null fallback") << J("\"null\"") << "x" << "x";
        QTest::newRow("NULL kept") << J("\"NULL\"") << "x" << "NULL";
        QTest::newRow("untrimmed") << J("\" a \"") << QString() << " a ";
        // Text that is present but empty is a value of its own; "x" here would mean it was
        // mistaken for a missing one.
        QTest::newRow("empty text is not fallback") << J("\"\"") << "x" << "";
        QTest::newRow("int") << J("12") << QString() << "12";
        QTest::newRow("negative int") << J("-7") << QString() << "-7";
        // This is 2^53 + 1, which a double cannot hold. A detour through double would print
        // 9007199254740992.
        QTest::newRow("big int") << J("9007199254740993") << QString() << "9007199254740993";
        // Qt keeps every whole number as an integer, so 1.0 from a reply reads as "1".
        QTest::newRow("whole double") << QJsonValue(1.0) << QString() << "1";
        QTest::newRow("half") << J("0.5") << QString() << "0.5";
        // 1e21 is beyond the 64-bit integer range, so it cannot be kept as a whole number and
        // prints with an exponent.
        QTest::newRow("exponent") << QJsonValue(1e21) << QString() << "1e+21";
        QTest::newRow("tiny") << J("1.5e-7") << QString() << "1.5e-7";
        QTest::newRow("true") << J("true") << QString() << "true";
        QTest::newRow("false") << J("false") << QString() << "false";
    }
    void asStr() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QCOMPARE(quilta::asStr(value, fallback), expected);
    }
    // Asks just for some text; the exact compact form, such as [1,2], is compared in
    // junkReadsAsFallbacks.
    void asStrOfContainersNeverFails() {
        QVERIFY(!quilta::asStr(J("[1,2]")).isEmpty());
        QVERIFY(!quilta::asStr(J("{\"a\":1}")).isEmpty());
    }

    void asInt_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("fallback");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text") << J("\"42\"") << qint64(0) << qint64(42);
        QTest::newRow("padded text") << J("\" 42 \"") << qint64(0) << qint64(42);
        QTest::newRow("plus") << J("\"+7\"") << qint64(0) << qint64(7);
        QTest::newRow("minus") << J("\"-7\"") << qint64(0) << qint64(-7);
        // The digits after 0x are read in base 16: 1 * 16 + 10 = 26. A sign goes before the
        // prefix, as the next row has it.
        QTest::newRow("hex") << J("\"0x1A\"") << qint64(0) << qint64(26);
        QTest::newRow("negative hex") << J("\"-0x1a\"") << qint64(0) << qint64(-26);
        // Text must be a whole integer, so "4.2" gives the fallback -1 instead of 4. A JSON number
        // is treated differently: 4.9 and -4.9 below are cut towards zero.
        QTest::newRow("decimal text") << J("\"4.2\"") << qint64(-1) << qint64(-1);
        QTest::newRow("exponent text") << J("\"1e3\"") << qint64(-1) << qint64(-1);
        QTest::newRow("double truncates") << J("4.9") << qint64(0) << qint64(4);
        QTest::newRow("negative double truncates") << J("-4.9") << qint64(0) << qint64(-4);
        // The fallback is 3 so that a boolean converted to 1 would be noticed.
        QTest::newRow("bool") << J("true") << qint64(3) << qint64(3);
        QTest::newRow("junk") << J("\"abc\"") << qint64(7) << qint64(7);
        QTest::newRow("empty") << J("\"\"") << qint64(7) << qint64(7);
        QTest::newRow("none") << QJsonValue() << qint64(5) << qint64(5);
        // Text too large for 64 bits is refused and gives the fallback, whereas the number 1e300
        // two rows below is clamped to the maximum.
        QTest::newRow("overflowing text") << J("\"99999999999999999999\"") << qint64(1) << qint64(1);
        QTest::newRow("int64 max") << J("\"9223372036854775807\"") << qint64(1) << std::numeric_limits<qint64>::max();
        QTest::newRow("huge double clamps") << J("1e300") << qint64(0) << std::numeric_limits<qint64>::max();
        QTest::newRow("list") << J("[1]") << qint64(9) << qint64(9);
        QTest::newRow("bare sign") << J("\"-\"") << qint64(9) << qint64(9);
        QTest::newRow("bare 0x") << J("\"0x\"") << qint64(9) << qint64(9);
    }
    void asInt() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, fallback);
        QFETCH(qint64, expected);
        QCOMPARE(quilta::asInt(value, fallback), expected);
    }

    void asBool_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("TRUE") << J("\"TRUE\"") << false << true;
        // An unknown word is tried with both fallbacks, since one row alone could not tell
        // "returns the fallback" from a fixed answer.
        QTest::newRow("yes gives fallback") << J("\"yes\"") << true << true;
        QTest::newRow("yes gives fallback false") << J("\"yes\"") << false << false;
        // Empty text means false even when the fallback is true, unlike in asInt, where it gives
        // the fallback.
        QTest::newRow("empty is false") << J("\"\"") << true << false;
        QTest::newRow("two") << J("2") << false << true;
        QTest::newRow("zero double") << J("0.0") << true << false;
        QTest::newRow("text zero") << J("\"0\"") << true << false;
        QTest::newRow("text one") << J("\"1\"") << false << true;
        // Spaces are not trimmed here, though asInt trims them: " true" is an unknown word and
        // gives the fallback false.
        QTest::newRow("padded true") << J("\" true\"") << false << false;
        QTest::newRow("none") << QJsonValue() << true << true;
        QTest::newRow("bool") << J("false") << true << false;
        QTest::newRow("map") << J("{}") << true << true;
    }
    void asBool() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QCOMPARE(quilta::asBool(value, fallback), expected);
    }

    // A value of the wrong kind reads as an empty container, so callers can look up or loop
    // without checking the kind first.
    void asMapAndList() {
        QVERIFY(quilta::asMap(J("[1]")).isEmpty());
        QVERIFY(quilta::asMap(J("\"x\"")).isEmpty());
        QCOMPARE(quilta::asMap(J("{\"a\":1}")).value(QStringLiteral("a")).toInt(), 1);
        QVERIFY(quilta::asList(J("{\"a\":1}")).isEmpty());
        QCOMPARE(quilta::asList(J("[1,2,3]")).size(), 3);
    }

    void parseTs_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("utc");  // ISO UTC text, empty for none
        QTest::newRow("seconds") << J("1700000000") << "2023-11-14T22:13:20.000Z";
        QTest::newRow("millis text") << J("\"1700000000000\"") << "2023-11-14T22:13:20.000Z";
        // The largest number read as seconds. One more, in the next row, is read as milliseconds:
        // 10,000,000 seconds after the epoch, on 26 April 1970.
        QTest::newRow("max seconds") << J("9999999999") << "2286-11-20T17:46:39.000Z";
        QTest::newRow("min millis") << J("10000000000") << "1970-04-26T17:46:40.000Z";
        QTest::newRow("negative seconds") << J("-60") << "1969-12-31T23:59:00.000Z";
        // Text without a zone is Japan time, nine hours ahead of UTC, so 09:00 becomes 00:00Z
        // whatever the local zone is.
        QTest::newRow("japan minutes") << J("\"2024-05-01 09:00\"") << "2024-05-01T00:00:00.000Z";
        // The fraction is dropped from text without a zone, while the "zulu fraction" row keeps
        // its .250.
        QTest::newRow("japan with fraction") << J("\"2024-05-01T09:00:00.123\"") << "2024-05-01T00:00:00.000Z";
        QTest::newRow("zulu") << J("\"2024-05-01T09:00:00Z\"") << "2024-05-01T09:00:00.000Z";
        QTest::newRow("offset") << J("\"2024-05-01T09:00:00+09:00\"") << "2024-05-01T00:00:00.000Z";
        QTest::newRow("offset no colon") << J("\"2024-05-01T09:00:00-0300\"") << "2024-05-01T12:00:00.000Z";
        QTest::newRow("zulu fraction") << J("\"2024-05-01T09:00:00.250Z\"") << "2024-05-01T09:00:00.250Z";
        // February 2024 has 29 days, so day 30 runs on to 1 March instead of being refused.
        QTest::newRow("rolls over") << J("\"2024-02-30 09:00\"") << "2024-03-01T00:00:00.000Z";
        QTest::newRow("padded") << J("\"  2024-05-01 09:00:30  \"") << "2024-05-01T00:00:30.000Z";
        QTest::newRow("empty") << J("\"\"") << "";
        QTest::newRow("none") << QJsonValue() << "";
        QTest::newRow("words") << J("\"yesterday\"") << "";
        // The Z at the end does not rescue text with junk before it, and the readable start is not
        // used on its own.
        QTest::newRow("zone but junk") << J("\"2024-05-01T09:00:00 junk Z\"") << "";
        QTest::newRow("out of range") << J("\"9223372036854775807\"") << "";
        QTest::newRow("bool") << J("true") << "";
    }
    void parseTs() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, utc);
        const auto got = quilta::parseTs(value);
        if (utc.isEmpty()) {
            QVERIFY2(!got, qPrintable(got ? got->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(got.has_value());
        // The caller gets local time, while the next line compares the instant in UTC. Both are
        // needed, because a right instant could still carry the wrong time spec.
        QCOMPARE(got->timeSpec(), Qt::LocalTime);
        QCOMPARE(got->toUTC().toString(Qt::ISODateWithMs), utc);
    }
    // A lone date keeps its calendar day, with or without Z. Read as UTC midnight, 1 May would
    // show as 21:00 on 30 April in the test zone. Day 32 and month 13 run over into the next month
    // and year.
    void parseTsDateOnlyIsLocalMidnight() {
        for (const char* text : {"\"2024-05-01\"", "\"2024-05-01Z\""}) {
            const auto got = quilta::parseTs(J(text));
            QVERIFY(got);
            QCOMPARE(got->date(), QDate(2024, 5, 1));
            QCOMPARE(got->time(), QTime(0, 0));
        }
        QCOMPARE(quilta::parseTs(J("\"2024-01-32\""))->date(), QDate(2024, 2, 1));
        QCOMPARE(quilta::parseTs(J("\"2024-13-01\""))->date(), QDate(2025, 1, 1));
    }

    void stableImageCacheKey_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Dropping sig and expires leaves the same key that the "unsigned" row gives, so a newly
        // signed address still finds the cached image.
        QTest::newRow("keeps other params") << "/media/a.jpg?sig=1&expires=2&w=3" << "/media/a.jpg?w=3";
        QTest::newRow("drops query") << "/media/a.jpg?sig=1&expires=2" << "/media/a.jpg";
        QTest::newRow("unsigned") << "/media/a.jpg?w=3" << "/media/a.jpg?w=3";
        QTest::newRow("no query") << "/media/a.jpg" << "/media/a.jpg";
        // The query is written anew, which turns %20 into +, but b stays ahead of a: parameters
        // are not sorted.
        QTest::newRow("absolute with fragment") << "https://h.example/x.png?expires=9&b=a%20b&a=1#f" << "https://h.example/x.png?b=a+b&a=1#f";
        // The later a=3 takes the place of a=1, ahead of b, and sig vanishes from between them.
        QTest::newRow("last repeat wins, first place kept") << "/x?a=1&sig=2&b=2&a=3" << "/x?a=3&b=2";
        QTest::newRow("encodes utf8") << "/x?n=%C3%A9&sig=1" << "/x?n=%C3%A9";
        // A parameter without a name is dropped, while a name without a value stays and gains an
        // equals sign.
        QTest::newRow("empty names dropped") << "/x?=1&sig=1&k" << "/x?k=";
        QTest::newRow("unparsable") << "http://[::1" << "http://[::1";
    }
    void stableImageCacheKey() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(quilta::stableImageCacheKey(in), out);
    }

    // Broken documents and odd values read as their fallbacks; nothing throws or crashes.
    void junkReadsAsFallbacks_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("str");
        QTest::addColumn<qint64>("integer");  // asInt(v, 1)
        QTest::addColumn<bool>("boolean");     // asBool(v, true)
        QTest::addColumn<int>("mapSize");
        QTest::addColumn<int>("listSize");
        QTest::newRow("open list") << QByteArray("[") << QString() << qint64(1) << true << 0 << 0;
        QTest::newRow("half a map") << QByteArray("{\"a\":") << QString() << qint64(1) << true << 0 << 0;
        QTest::newRow("deep open lists") << QByteArray("[[[[[[[[[[") << QString() << qint64(1) << true << 0 << 0;
        // The text is one character long, not empty, so it must not be cut at the nul or replaced
        // by the fallback.
        QTest::newRow("nul character") << QByteArray("\"\\u0000\"") << QString(QChar(0)) << qint64(1) << true << 0 << 0;
        QTest::newRow("empty map") << QByteArray("{}") << QStringLiteral("{}") << qint64(1) << true << 0 << 0;
        QTest::newRow("empty list") << QByteArray("[]") << QStringLiteral("[]") << qint64(1) << true << 0 << 0;
        QTest::newRow("null") << QByteArray("null") << QString() << qint64(1) << true << 0 << 0;
        QTest::newRow("list of two") << QByteArray("[1,2]") << QStringLiteral("[1,2]") << qint64(1) << true << 0 << 2;
    }
    void junkReadsAsFallbacks() {
        QFETCH(QByteArray, json);
        QFETCH(QString, str);
        QFETCH(qint64, integer);
        QFETCH(bool, boolean);
        QFETCH(int, mapSize);
        QFETCH(int, listSize);
        // The brackets let a lone value such as null parse as a list element. Broken input gives
        // an empty document, and at(0) of its empty array is an undefined value, which the readers
        // must then accept.
        const QJsonValue v = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        QCOMPARE(quilta::asStr(v), str);
        QCOMPARE(quilta::asInt(v, 1), integer);
        QCOMPARE(quilta::asBool(v, true), boolean);
        QCOMPARE(quilta::asMap(v).size(), mapSize);
        QCOMPARE(quilta::asList(v).size(), listSize);
        QVERIFY(!quilta::parseTs(v).has_value());
    }
};
QUILTA_TEST(TestJsonReaders)

#include "test_json.moc"
