// The shared base on its own (this program links nothing else of the app): the text forms of JSON
// values under each reader's rules, the stable hashes, and the loopback-host test measured against
// QtNetwork's own reading of addresses.
#include "core/base/json_text.h"
#include "core/base/loopback_host.h"
#include "core/base/stable_hash.h"
#include "support/test_registry.h"

#include <QtNetwork/QHostAddress>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace quilta;

namespace {

// Checks three small helpers by tables of inputs and expected results. JSON values go through
// jsonText once for each set of reader rules, and the expected texts are matched to the rules by
// position, so the two lists must keep the same order and length. The hash tests feed one text in
// several encodings and compare the results with fixed values and with each other. The loopback
// tests compare isLoopbackHost with the table and then the table with QHostAddress, so a failure
// shows which of the two has moved.
QJsonValue parsed(const char* json) {
    // A value as the servers' JSON arrives: through Qt's reader, which keeps "12" as an integer
    // and "2.0" as a double.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    // The brackets make a bare value into a document Qt can read at its top level: "12" is read as
    // [12] and its first element returned. Text that does not parse leaves an empty array and so
    // gives Undefined, whereas "null" gives a real Null.
    return doc.array().isEmpty() ? QJsonValue(QJsonValue::Undefined) : doc.array().first();
}

// The rules each family of readers keeps.
const QList<QPair<const char*, JsonTextRules>>& readerRules() {
    // The first number is the count of significant digits for reals, with 0 for the shortest form
    // that reads back the same. The second is the text for null and missing values, the third
    // whether lists and objects are written as JSON or give no text. The lenient defaults act like
    // 0, a null string and true. A new entry needs one more expected text in every row below.
    static const QList<QPair<const char*, JsonTextRules>> rules{
        {"lenient", JsonTextRules{}},
        {"office", JsonTextRules{0, QStringLiteral("null"), true}},
        {"profile", JsonTextRules{17, QStringLiteral("null"), true}},
        {"mail", JsonTextRules{17, QString(), false}},
        {"office details", JsonTextRules{15, QString(), false}},
        {"office revision", JsonTextRules{6, QString(), false}},
        {"contact rule", JsonTextRules{6, QString(), true}},
    };
    return rules;
}

}  // namespace

class JsonTextTest : public QObject {
    Q_OBJECT
private slots:
    // One row a value; one expected text for each reader's rules, in the order of readerRules.
    void textUnderEachReadersRules_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("expected");
        const QString null = QStringLiteral("null");
        QTest::newRow("text") << parsed("\"a b\"") << QStringList(7, QStringLiteral("a b"));
        QTest::newRow("true") << parsed("true") << QStringList(7, QStringLiteral("true"));
        QTest::newRow("false") << parsed("false") << QStringList(7, QStringLiteral("false"));
        QTest::newRow("integer") << parsed("12") << QStringList(7, QStringLiteral("12"));
        QTest::newRow("negative") << parsed("-7") << QStringList(7, QStringLiteral("-7"));
        // Qt keeps a whole number that fits 64 bits as an integer, however it was written.
        QTest::newRow("read 2.0") << parsed("2.0") << QStringList(7, QStringLiteral("2"));
        // Whole numbers lose their fraction under all rules, even for a value built as a double.
        // shortestRealText alone would write 2.0 here, so jsonText has to settle whole numbers
        // before it formats reals.
        QTest::newRow("whole double") << QJsonValue(2.0) << QStringList(7, QStringLiteral("2"));
        // 17 digits show the stored binary value, hence the final 31; 15 and 6 digits cut it
        // shorter. The shortest form stops at the 16 digits needed to read the same double again.
        QTest::newRow("a third") << parsed("0.3333333333333333")
                                 << QStringList{"0.3333333333333333", "0.3333333333333333", "0.33333333333333331",
                                                "0.33333333333333331", "0.333333333333333", "0.333333", "0.333333"};
        // 1e20 is whole but beyond the 64-bit range, which ends near 9.2e18, so it is formatted as
        // a real. The shortest form still writes it out in full; the digit rules use an exponent.
        QTest::newRow("large") << parsed("1e20")
                               << QStringList{"100000000000000000000.0", "100000000000000000000.0", "1e+20", "1e+20", "1e+20",
                                              "1e+20", "1e+20"};
        QTest::newRow("huge") << parsed("1e21") << QStringList{"1e+21", "1e+21", "1e+21", "1e+21", "1e+21", "1e+21", "1e+21"};
        // The shortest form writes the exponent as e-7, the digit rules pad it to e-07. With 17
        // digits 1.5e-7 shows as 1.4999999999999999e-07, the nearest double.
        QTest::newRow("tiny") << parsed("1.5e-7") << QStringList{"1.5e-7", "1.5e-7", "1.4999999999999999e-07", "1.4999999999999999e-07",
                                                               "1.5e-07", "1.5e-07", "1.5e-07"};
        QTest::newRow("null") << parsed("null") << QStringList{QString(), null, null, QString(), QString(), QString(), QString()};
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined)
                                 << QStringList{QString(), null, null, QString(), QString(), QString(), QString()};
        const QString list = QStringLiteral("[1,\"x\",null]");
        // Lists come out compact, without the space after the comma, and a null inside stays null
        // whatever the rule says about a null on its own.
        QTest::newRow("list") << parsed("[1, \"x\", null]") << QStringList{list, list, list, QString(), QString(), QString(), list};
        const QString object = QStringLiteral("{\"a\":{\"b\":2.5},\"z\":true}");
        // The keys come out as a, z although z was written first, because QJsonObject keeps its
        // keys sorted.
        QTest::newRow("object") << parsed("{\"z\": true, \"a\": {\"b\": 2.5}}")
                                << QStringList{object, object, object, QString(), QString(), QString(), object};
    }
    void textUnderEachReadersRules() {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, expected);
        // A row with too few or too many texts fails here, before the loop could index past the
        // rules or leave some of them untested.
        QCOMPARE(expected.size(), readerRules().size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QString text = jsonText(value, readerRules().at(i).second);
            // QString's == treats a null and an empty string as equal, so this check alone would
            // let "" pass for a null text; the isNull comparison after it tells them apart.
            QVERIFY2(text == expected.at(i), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(readerRules().at(i).first), text)));
            // A reader that gives no text gives a null one, as each always has.
            QCOMPARE(text.isNull(), expected.at(i).isNull());
        }
    }

    void shortestReals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << QStringLiteral("2.0");
        QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
        // The sign of negative zero is dropped.
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0.0");
        // This row and the next fix the switch to exponent form: below 1e21 all digits are
        // written, with .0 at the end, and from 1e21 on the exponent is used.
        QTest::newRow("below 1e21") << 1e20 << QStringLiteral("100000000000000000000.0");
        QTest::newRow("1e21") << 1e21 << QStringLiteral("1e+21");
        QTest::newRow("tiny") << 1.5e-7 << QStringLiteral("1.5e-7");
        QTest::newRow("NaN") << std::nan("") << QStringLiteral("NaN");
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << QStringLiteral("-Infinity");
    }
    void shortestReals() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(shortestRealText(value), text);
    }

    // Null and Undefined both count as none; an empty string and 0 are values. Only the boolean
    // true counts as true, so 1 and the text "true" do not.
    void noneAndTrue() {
        QVERIFY(jsonIsNone(QJsonValue()));
        QVERIFY(jsonIsNone(QJsonValue(QJsonValue::Undefined)));
        QVERIFY(!jsonIsNone(QJsonValue(QString())));
        QVERIFY(!jsonIsNone(QJsonValue(0)));
        QVERIFY(jsonIsTrue(QJsonValue(true)));
        for (const QJsonValue& v : {QJsonValue(false), QJsonValue(QStringLiteral("true")), QJsonValue(1), QJsonValue()})
            QVERIFY(!jsonIsTrue(v));
    }
};

class StableHashTest : public QObject {
    Q_OBJECT
private slots:
    // Empty input returns the starting value untouched. For "a", 0x811C9DC5 xor 0x61 is
    // 0x811C9DA4, and multiplying that by the prime 0x01000193 modulo 2^32 gives 0xE40C292C.
    void knownValues_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("hash");
        // The published FNV-1a test values.
        QTest::newRow("empty") << QByteArray() << quint32(0x811C9DC5u);
        QTest::newRow("a") << QByteArray("a") << quint32(0xE40C292Cu);
        QTest::newRow("foobar") << QByteArray("foobar") << quint32(0xBF9CF968u);
    }
    void knownValues() {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, hash);
        QCOMPARE(fnv1a32(QByteArrayView(bytes)), hash);
        // An ASCII text hashes alike as bytes, as UTF-16 units, as Latin-1 and as UTF-8.
        const QString text = QString::fromLatin1(bytes);
        // Each UTF-16 unit has to enter the hash as one step. Split into two bytes, "a" would
        // bring a zero byte along and no longer match the byte hash.
        QCOMPARE(fnv1a32(QStringView(text)), hash);
        QCOMPARE(fnv1a32(QLatin1String(bytes)), hash);
        QCOMPARE(fnv1a32Utf8(text), hash);
    }

    void formsOfOneText() {
        // Latin-1 bytes are their own UTF-16 units; UTF-8 writes "é" in two bytes.
        const QString cafe = QString::fromUtf8("café");
        const QByteArray latin1 = cafe.toLatin1();
        // "é" is the single byte E9 in Latin-1 and the single unit 00E9 in UTF-16, so the hashes
        // agree. In UTF-8 it is C3 A9, which is one step more.
        QCOMPARE(fnv1a32(QLatin1String(latin1)), fnv1a32(QStringView(cafe)));
        QVERIFY(fnv1a32Utf8(cafe) != fnv1a32(QStringView(cafe)));
        QCOMPARE(fnv1a32Utf8(cafe), fnv1a32(QByteArrayView(cafe.toUtf8())));
        // Characters beyond the Basic Multilingual Plane: each UTF-16 unit counts.
        const QString emoji = QString::fromUtf8("😀");
        QCOMPARE(emoji.size(), 2);
        // The emoji is a surrogate pair. Leaving off its second half must change the hash, or all
        // characters sharing a first half would collide.
        QVERIFY(fnv1a32(QStringView(emoji)) != fnv1a32(QStringView(emoji).left(1)));
    }
};

class LoopbackHostTest : public QObject {
    Q_OBJECT
private slots:
    void hosts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        // The host doubles as the row's name, so a failure shows the spelling that caused it.
        const auto row = [](const char* host, bool loopback) { QTest::newRow(host) << QString::fromUtf8(host) << loopback; };
        for (const char* h : {"localhost", "LocalHost", "127.0.0.1", "127.1", "127.0.0.255", "127.255.255.254", "0x7f.1",
                              "0177.0.0.1", "2130706433", "127.00.0.1", " 127.0.0.1 ", "::1", "0:0:0:0:0:0:0:1", "0::1", "::0:1",
                              "::1%lo", "::ffff:127.0.0.1", "::ffff:7f00:1", "::FFFF:127.0.0.9"})
            row(h, true);
        for (const char* h : {"", " ", "localhost.", " localhost", "localhost:80", "example.com", "128.0.0.1", "126.0.0.1",
                              "1.2.3.4", "0.0.0.0", "::", "::2", "fe80::1", "127.256.0.1", "127.0.0.1.", "127.0.0.1:80",
                              "127.0.0.1%eth0", "[::1]", "127%2E0%2E0%2E1", "１２７.0.0.1", "ｌｏｃａｌｈｏｓｔ", "::ffff:128.0.0.1",
                              "127.0.0.1/8", "http://127.0.0.1", "127..1", "1270.0.0.1"})
            row(h, false);
    }
    void hosts() {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopbackHost(host), loopback);
        // The same verdict as reading the host as an address with QtNetwork.
        const QHostAddress address(host);
        // The name is compared by hand because QHostAddress reads numeric addresses only and looks
        // nothing up. For a text it can't read the address is null, which counts as not loopback.
        const bool network = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                             || (!address.isNull() && address.isLoopback());
        QCOMPARE(network, loopback);
    }
};

QUILTA_TEST(JsonTextTest)
QUILTA_TEST(StableHashTest)
QUILTA_TEST(LoopbackHostTest)
#include "test_base_shared.moc"
