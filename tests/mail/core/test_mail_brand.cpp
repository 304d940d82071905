// Brand colour maths, the theme tokens and the module's icons.
#include "mail/core/brand.h"
#include "mail/core/icons.h"
#include "mail/core/models.h"
#include "mail/core/theme.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <limits>

using namespace lettra;

// Checks colour parsing and mixing on plain 32-bit ARGB numbers, then the layers built on them: a
// brand that derives its missing colours, theme tokens that blend between light and dark, and
// icons painted in a given colour. The expected values of the mixing rows return in the brand
// test, which ties the derived colours to the same arithmetic. The tests share no state, and files
// are written just when a gallery folder is named in the environment.
class MailBrandTest : public QObject {
    Q_OBJECT
private slots:
    // Three or six digits are accepted, with or without the hash and with blanks around them;
    // other input gives the fallback passed as the second argument. Three digits are doubled one
    // by one, so abc becomes AABBCC. Eight digits are refused too, so the text cannot bring its
    // own alpha.
    void hex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("expected");
        const quint32 fb = 0xFF123456;
        QTest::newRow("three digits") << "#abc" << quint32(0xFFAABBCC);
        QTest::newRow("hash and blanks") << "  #0d6efd " << quint32(0xFF0D6EFD);
        QTest::newRow("upper case") << "0D6EFD" << quint32(0xFF0D6EFD);
        QTest::newRow("four digits") << "abcd" << fb;
        QTest::newRow("not hex") << "zzzzzz" << fb;
        QTest::newRow("empty") << "" << fb;
        QTest::newRow("eight digits") << "ff0d6efd" << fb;
    }
    void hex() {
        QFETCH(QString, text);
        QTEST(Brand::hex(text, 0xFF123456), "expected");
    }

    void mix_data() {
        QTest::addColumn<quint32>("a");
        QTest::addColumn<quint32>("b");
        QTest::addColumn<double>("t");
        QTest::addColumn<quint32>("expected");
        // Each channel moves from a towards b by the share t and is rounded. Red here is 13 + (255
        // - 13) * 0.88 = 225.96, so 226 or E2; green is 110 + 145 * 0.88 = 237.6, so 238 or EE.
        QTest::newRow("weak") << quint32(0xFF0D6EFD) << quint32(0xFFFFFFFF) << 0.88 << quint32(0xFFE2EEFF);
        // Towards black by a tenth: 13 * 0.9 = 11.7 gives 0C, 110 * 0.9 = 99 gives 63, and 253 *
        // 0.9 = 227.7 gives E4.
        QTest::newRow("ink") << quint32(0xFF0D6EFD) << quint32(0xFF000000) << 0.1 << quint32(0xFF0C63E4);
        QTest::newRow("half rounds away from zero") << quint32(0xFF000000) << quint32(0xFF010101) << 0.5 << quint32(0xFF010101);
        QTest::newRow("clamped above") << quint32(0xFF000000) << quint32(0xFFFFFFFF) << 2.0 << quint32(0xFFFFFFFF);
        // With t at 2 the plain sum would be 255 - 510 = -255, and in the row above 510; the
        // results stay at 0 and 255 instead of wrapping into other channels.
        QTest::newRow("clamped below") << quint32(0xFFFFFFFF) << quint32(0xFF000000) << 2.0 << quint32(0xFF000000);
        // The inputs have alpha 80 and 00, yet the result is opaque.
        QTest::newRow("alpha dropped") << quint32(0x800D6EFD) << quint32(0x00FFFFFF) << 0.0 << quint32(0xFF0D6EFD);
    }
    void mix() {
        QFETCH(quint32, a);
        QFETCH(quint32, b);
        QFETCH(double, t);
        QTEST(Brand::mix(a, b, t), "expected");
    }

    void toText() {
        // The text has six lower-case digits, keeps leading zeros and leaves the alpha out.
        QCOMPARE(Brand::s(0xFF0D6EFD), QStringLiteral("#0d6efd"));
        QCOMPARE(Brand::s(0x800D6EFD), QStringLiteral("#0d6efd"));
        QCOMPARE(Brand::s(0xFF000001), QStringLiteral("#000001"));
    }

    void fromJsonDerivesColours() {
        const Brand b = Brand::fromJson(QJsonObject{{QStringLiteral("accent"), QStringLiteral("#0d6efd")}});
        QCOMPARE(b.accent, quint32(0xFF0D6EFD));
        // With the accent alone given, the second accent copies it, the weak one is the accent
        // mixed 0.88 towards white and the ink one 0.1 towards black.
        QCOMPARE(b.accent2, b.accent);
        QCOMPARE(b.accentWeak, quint32(0xFFE2EEFF));
        QCOMPARE(b.accentInk, quint32(0xFF0C63E4));
        QCOMPARE(b.appName, QStringLiteral("Lettra"));
        QCOMPARE(b.tagline, QString());
        // A missing key takes its default, as the name did above, but a key with a value of the
        // wrong type throws.
        QVERIFY_THROWS_EXCEPTION(MailTypeError, Brand::fromJson(QJsonObject{{QStringLiteral("appName"), 3}}));
        QVERIFY_THROWS_EXCEPTION(MailTypeError, Brand::fromJson(QJsonObject{{QStringLiteral("accent"), QJsonObject{}}}));
    }

    void jsonRoundTripInOrder() {
        Brand b = Brand::defaults().withAccent(0xFF0D6EFD);
        b.tagline = QStringLiteral("T");
        const QByteArray text = b.toJsonText();
        // Both ends of the text are compared because the key order is part of the result.
        // QJsonObject sorts its keys, so the order would be lost if the text were built through
        // one.
        QVERIFY(text.startsWith(R"({"appName":"Lettra","name":)"));
        QVERIFY(text.endsWith(R"("accentInk":"#0c63e4","accent2":"#0d6efd"})"));
        QCOMPARE(Brand::fromJson(QJsonDocument::fromJson(text).object()), b);
    }

    void tokensLerp() {
        const KTokens light = KTokens::light(Brand::defaults());
        const KTokens dark = KTokens::darkSet(Brand::defaults());
        QVERIFY(!light.lerp(dark, 0.49).dark);
        QVERIFY(light.lerp(dark, 0.5).dark);
        // The dark flag switches at exactly one half. NaN lands on the dark side, as a test for
        // being below 0.5 is false for it.
        QVERIFY(light.lerp(dark, std::numeric_limits<double>::quiet_NaN()).dark);
        QCOMPARE(light.lerp(dark, 0.0).text, light.text);
        QCOMPARE(light.lerp(dark, 1.0).text, dark.text);
        QCOMPARE(light.text, quint32(0xFF202124));
        QCOMPARE(dark.background, quint32(0xFF1B1C1E));
    }

    void iconsAllDrawn() {
        QCOMPARE(KIcon::names().size(), 48);
        const QImage help = KIcon::image(QStringLiteral("no-such-icon"), 24, Qt::black);
        for (const QString& name : KIcon::names()) {
            QVERIFY2(KIcon::isKnown(name), qPrintable(name));
            const QImage img = KIcon::image(name, 24, QColor(0xFF0D6EFD));
            bool painted = false;
            // Stops at the first pixel that is not fully transparent; an icon that draws nothing
            // never gets there.
            for (int y = 0; y < img.height() && !painted; ++y)
                for (int x = 0; x < img.width() && !painted; ++x) painted = qAlpha(img.pixel(x, y)) > 0;
            QVERIFY2(painted, qPrintable(name));
            QVERIFY2(img != help, qPrintable(name));
        }
        QVERIFY(!KIcon::isKnown(QStringLiteral("no-such-icon")));
        // A sheet of every icon (and the help icon last) to look at, under $QUILTA_GALLERY_DIR.
        const QString dir = qEnvironmentVariable("QUILTA_GALLERY_DIR");
        if (!dir.isEmpty()) {
            const int cell = 56, cols = 8;
            // The row count is rounded up: 48 icons and the unknown one make 49, and (49 + 7) / 8
            // gives 7 rows, so the sheet is 448 by 392 pixels.
            QImage sheet(cols * cell, ((KIcon::names().size() + 1 + cols - 1) / cols) * cell, QImage::Format_ARGB32);
            sheet.fill(Qt::white);
            QPainter p(&sheet);
            int i = 0;
            for (const QString& name : KIcon::names() + QStringList{QStringLiteral("unknown")}) {
                // A 48-pixel icon in a 56-pixel cell leaves a margin of 4 on each side. Icon 9
                // falls in column 1 of row 1, at (60, 60).
                p.drawImage(QPoint((i % cols) * cell + 4, (i / cols) * cell + 4), KIcon::image(name, 48, QColor(0xFF202124)));
                ++i;
            }
            // The painter has to let go of the image before it is saved.
            p.end();
            QDir().mkpath(dir);
            QVERIFY(sheet.save(dir + QStringLiteral("/mail_icons.png")));
        }
        QVERIFY(KIcon::svg(QStringLiteral("x"), Qt::red).contains(R"(stroke-width="2")"));
    }
};

QUILTA_TEST(MailBrandTest)
#include "test_mail_brand.moc"
