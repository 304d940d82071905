// Colour texts, the per-thread colour cache, shade and mix, and the two stable hashes.
#include "office/art/office_color.h"
#include "office/art/office_errors.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <thread>

using namespace quilta::office;

// Pins exact results of the colour and hash helpers that the drawn art depends on. Texts that are
// no known colour form turn grey, while a known form with bad numbers throws, and the two tables
// keep these cases apart. Shading and mixing are compared as hex texts, and the hashes and random
// numbers as fixed values, because the same seed has to give the same picture on every run.
class OfficeColorTest : public QObject {
    Q_OBJECT

private slots:
    void pxColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("word");
        QTest::newRow("three digits doubled") << "#999" << 0xFF999999u;
        QTest::newRow("six digits, spaces around") << "  #3a7bd5 \n" << 0xFF3A7BD5u;
        QTest::newRow("upper case") << "#3A7BD5" << 0xFF3A7BD5u;
        // Only the low 24 bits count: 0x12345678 leaves 345678, and the alpha is set to FF.
        QTest::newRow("eight digits: alpha ignored") << "#12345678" << 0xFF345678u;
        // Only three digits are doubled. Four are read as one number, 0xABCD, which leaves red at
        // 00.
        QTest::newRow("four digits: one number") << "#abcd" << 0xFF00ABCDu;
        QTest::newRow("one digit") << "#f" << 0xFF00000Fu;
        // Alpha is scaled and rounded like a channel: 0.18 * 255 = 45.9, which gives 46 or 0x2E.
        QTest::newRow("rgba with alpha") << "rgba(20,16,30,.18)" << 0x2E14101Eu;
        QTest::newRow("rgba opaque") << "rgba(255,230,150,1)" << 0xFFFFE696u;
        QTest::newRow("rgb clamped and rounded") << "rgb(300,-5,12.5)" << 0xFFFF000Du;
        QTest::newRow("rgb with a fourth number has alpha") << "rgb(1,2,3,0.5)" << 0x80010203u;
        QTest::newRow("rgba with three numbers is opaque") << "rgba(1,2,3)" << 0xFF010203u;
        QTest::newRow("rgb found anywhere") << "fill: rgb( 10 , 20 , 30 ) !" << 0xFF0A141Eu;
        QTest::newRow("alpha above 1 clamps") << "rgba(0,0,0,7)" << 0xFF000000u;
        QTest::newRow("colour name is grey") << "red" << 0xFF999999u;
        QTest::newRow("empty is grey") << "" << 0xFF999999u;
        QTest::newRow("rgb without bracket is grey") << "rgb(1,2" << 0xFF999999u;
        QTest::newRow("upper-case RGB is grey") << "RGB(1,2,3)" << 0xFF999999u;
    }
    void pxColor() {
        QFETCH(QString, text);
        QFETCH(quint32, word);
        // The full name is needed because inside this class plain pxColor means the test slot.
        QCOMPARE(quilta::office::pxColor(text), word);
        QCOMPARE(_c(text), word);
    }

    // Each text here starts like a colour, with # or a closed rgb bracket, so it gets past the
    // grey fallback and fails on its numbers. Pieces after the fourth are read too, so a bad fifth
    // one also throws.
    void formatErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not hexadecimal") << "#xyz";
        QTest::newRow("space inside") << "#12 345";
        QTest::newRow("no digit") << "#";
        QTest::newRow("nine digits overflow") << "#123456789";
        QTest::newRow("sixteen digits") << "#ffffffffffffffff";
        QTest::newRow("two numbers") << "rgb(1,2)";
        QTest::newRow("not a number") << "rgb(a,2,3)";
        QTest::newRow("empty brackets") << "rgb()";
        QTest::newRow("empty piece") << "rgba(1,2,3,)";
        QTest::newRow("bad fifth piece") << "rgba(1,2,3,1,x)";
    }
    void formatErrors() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(OFormatError, quilta::office::pxColor(text));
        // The size is taken just before the failing call, so entries left by earlier rows do not
        // matter.
        const int before = colorCacheSize();
        QVERIFY_THROWS_EXCEPTION(OFormatError, _c(text));
        QCOMPARE(colorCacheSize(), before);  // failures are not stored
    }

    void clampRound_data() {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("out");
        QTest::newRow("negative") << -1.0 << 0;
        QTest::newRow("half up") << 0.5 << 1;
        // Halves go up, not to the nearest even number, which would give 2 here.
        QTest::newRow("2.5 away from zero") << 2.5 << 3;
        QTest::newRow("127.5") << 127.5 << 128;
        QTest::newRow("254.5") << 254.5 << 255;
        QTest::newRow("above") << 300.0 << 255;
        // NaN needs its own row because it fails every ordered comparison, and converting it to
        // int is undefined in C++.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 255;
    }
    void clampRound() {
        QFETCH(double, v);
        QFETCH(int, out);
        QCOMPARE(_cl(v), out);
    }

    // The colours are worked out while the table is built, so an exception from shade or mix would
    // come from here and not from shadeMix.
    void shadeMix_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        // Red is 154 * 0.7 = 107.8, so 108 or 6c. Blue would be 80 * 0.7 = 56 by the same rule,
        // but 54 (36) is expected.
        QTest::newRow("darken takes more blue") << shade(u"#9a7650", -0.3) << "#6c5336";
        // Lightening moves each channel towards 255: 154 + 101 * 0.5 = 204.5, which rounds to 205
        // or cd.
        QTest::newRow("lighten") << shade(u"#9a7650", 0.5) << "#cdbba8";
        QTest::newRow("black") << shade(u"#ffffff", -1) << "#000000";
        QTest::newRow("white") << shade(u"#000", 1) << "#ffffff";
        QTest::newRow("alpha dropped") << shade(u"rgba(255,0,0,.5)", 0) << "#ff0000";
        QTest::newRow("mix half rounds up") << mix(u"#3a7bd5", u"#ffffff", 0.5) << "#9dbdea";
        QTest::newRow("mix 0 is a") << mix(u"#3A7BD5", u"#ffffff", 0) << "#3a7bd5";
        QTest::newRow("mix 1 is b") << mix(u"#3a7bd5", u"#123", 1) << "#112233";
        QTest::newRow("t above 1 not clamped") << mix(u"#102030", u"#203040", 2) << "#304050";
        // The factor may leave 0 to 1, and only the final channel is clamped: 128 - 127 = 1 stays,
        // while a factor of 5 gives 763 and ends at 255.
        QTest::newRow("t below 0 not clamped") << mix(u"#808080", u"#ffffff", -1) << "#010101";
        QTest::newRow("out of range clamped") << mix(u"#808080", u"#ffffff", 5) << "#ffffff";
        QTest::newRow("hex digits two each") << _hex(1, 2, 3) << "#010203";
    }
    void shadeMix() {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    // These are FNV-1a values taken over UTF-16 units, not UTF-8 bytes, so e acute is one step.
    void ahashValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("empty: offset basis") << "" << 2166136261u;
        QTest::newRow("a") << "a" << 3826002220u;
        QTest::newRow("abc") << "abc" << 440920331u;
        QTest::newRow("seed text") << "wood3#b98454" << 977202418u;
        QTest::newRow("e acute: one unit") << QStringLiteral("\u00e9") << 1812687940u;
        QTest::newRow("two CJK units") << QStringLiteral("\u65e5\u672c") << 1610399396u;
        QTest::newRow("emoji: two surrogates") << QString::fromUtf8("\xF0\x9F\x98\x80") << 3409036472u;
    }
    void ahashValues() {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        QCOMPARE(ahash(QStringView(text)), hash);
        // The Latin-1 overload must agree wherever the text survives the round trip; the CJK and
        // emoji rows do not. E acute does, and it checks that a byte above 127 is not read as
        // negative.
        if (text.size() == text.toLatin1().size() && QString::fromLatin1(text.toLatin1()) == text)
            QCOMPARE(ahash(QLatin1StringView(text.toLatin1())), hash);
    }

    void ahashNumbersByDecimalText() {
        QCOMPARE(ahash(qint64(12)), 501951850u);
        QCOMPARE(ahash(qint64(12)), ahash(u"12"));
        QCOMPARE(ahash(qint64(-7)), 449647517u);
        QCOMPARE(ahash(qint64(0)), ahash(u"0"));
        // The smallest value has no positive counterpart in 64 bits, so making its text by
        // negating it first would overflow.
        QCOMPARE(ahash(std::numeric_limits<qint64>::min()), ahash(u"-9223372036854775808"));
    }

    void arngSequence() {
        ARng g = arng(7);
        const double expected[3] = {0.011704753153026104, 0.06195825757458806, 0.97690763277933};
        for (double e : expected) {
            const double v = g();
            // Compared with == because QCOMPARE accepts doubles that are merely close. Seventeen
            // digits print the value exactly enough to read it back.
            QVERIFY2(v == e, qPrintable(QString::number(v, 'g', 17)));
        }
        ARng a = arng(ahash(u"chair")), b = arng(ahash(u"chair"));
        for (int i = 0; i < 1000; ++i) {
            const double va = a(), vb = b.next();
            QCOMPARE(va, vb);
            QVERIFY(va >= 0 && va < 1);
        }
    }

    void colorCacheIsBoundedAndPerThread() {
        _c(u"#010203");
        QVERIFY(colorCacheSize() >= 1);
        // Every text is new (i = 258 gives rgb(2,1,7)), so the cache is offered three times its
        // limit and the bound is checked after each call.
        for (int i = 0; i < 3 * kColorCacheLimit; ++i) {
            _c(QStringLiteral("rgb(%1,%2,%3)").arg(i % 256).arg(i / 256).arg(7));
            QVERIFY(colorCacheSize() <= kColorCacheLimit);
        }
        int other = -1;
        // A new thread must start with an empty cache. The join comes before the read, and the
        // starting -1 shows that the thread really wrote its answer.
        std::thread([&] { other = colorCacheSize(); }).join();
        QCOMPARE(other, 0);
    }
};

QUILTA_TEST(OfficeColorTest)
#include "test_office_colors.moc"
