/*
 * Pins the colour helpers in K and the two functions that produce a Theme. The helpers turn loose
 * input, such as stored text, numbers or null, into a colour and have a defined answer for input
 * they cannot use. The theme tests check chosen fields of buildTheme, then change a built theme
 * and pass it to callSectionTheme to see which fields it replaces.
 */
#include "core/text/theme.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    // Outer spaces and one hash are dropped; what remains must be exactly six or eight hex digits,
    // or the fallback is returned.
    void tone_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QColor>("expected");
        // Must equal the colour that tone() passes as its second argument, or the fallback rows
        // fail.
        const QColor fallback(1, 2, 3);
        QTest::newRow("lower case with spaces") << QVariant(" #0d6efd ") << K::accent;
        QTest::newRow("no hash") << QVariant("0D6EFD") << K::accent;
        // The text puts alpha first (80, then 0D6EFD), while the QColor constructor takes it last.
        QTest::newRow("alpha first") << QVariant("#800D6EFD") << QColor(0x0D, 0x6E, 0xFD, 0x80);
        QTest::newRow("transparent") << QVariant("#00FFFFFF") << QColor(255, 255, 255, 0);
        QTest::newRow("three digits") << QVariant("#fff") << fallback;
        QTest::newRow("seven digits") << QVariant("#0D6EFD0") << fallback;
        QTest::newRow("empty") << QVariant("") << fallback;
        QTest::newRow("null") << QVariant() << fallback;
        QTest::newRow("not hex") << QVariant("#0D6EFG") << fallback;
        // Six characters long, yet a number parser that allows a sign could accept it; each
        // character has to be a hex digit.
        QTest::newRow("sign") << QVariant("-D6EFD") << fallback;
        QTest::newRow("inner space") << QVariant("0D 6EFD") << fallback;
        QTest::newRow("only first hash removed") << QVariant("##0D6EFD") << fallback;
        // The first hash is removed wherever it stands, which leaves 0D6EFD. In the row above a
        // second hash remains and spoils the value.
        QTest::newRow("hash inside") << QVariant("0D6E#FD") << K::accent;
        // A number is read through its decimal digits as text: 123456 becomes "123456" and then
        // the bytes 12, 34 and 56 in hex.
        QTest::newRow("number") << QVariant(123456) << QColor(0x12, 0x34, 0x56);
    }
    void tone() {
        QFETCH(QVariant, text);
        QFETCH(QColor, expected);
        const QColor got = K::tone(text, QColor(1, 2, 3));
        QCOMPARE(got.rgba(), expected.rgba());
    }

    // The index comes from a hash over the UTF-16 units, h = h * 31 + unit, taken modulo 10. "a"
    // is 97, giving 7; "12" is 49 * 31 + 50 = 1569, giving 9.
    void colorFor_data() {
        QTest::addColumn<QVariant>("seed");
        QTest::addColumn<int>("index");
        QTest::newRow("empty") << QVariant("") << 0;
        QTest::newRow("a") << QVariant("a") << 7;
        QTest::newRow("text 12") << QVariant("12") << 9;
        QTest::newRow("number 12") << QVariant(12) << 9;
        // A whole double has to turn into "12" and not "12.0", so that one id gets one colour
        // whichever number type carries it.
        QTest::newRow("whole double 12") << QVariant(12.0) << 9;
        // A null seed shares the colour of the text "null", unlike an empty text, which gives
        // index 0.
        QTest::newRow("null") << QVariant() << K::colorIndexFor("null");
        // "hello world": the hash passes 2^32 and wraps (unsigned), 1794106052 % 10.
        QTest::newRow("wraps") << QVariant("hello world") << 2;
        QTest::newRow("non-latin") << QVariant("山田") << int(((uint(0x5C71) * 31u) + 0x7530u) % 10u);
    }
    void colorFor() {
        QFETCH(QVariant, seed);
        QFETCH(int, index);
        QCOMPARE(K::colorFor(seed).rgb(), K::palette()[index].rgb());
    }

    // The hash wraps many times over 10,000 units of the highest value. With signed arithmetic it
    // could turn negative and point before the start of the palette.
    void colorForLongSeedStaysInPalette() {
        const QString seed(10000, QChar(0xFFFF));
        const int index = K::colorIndexFor(seed);
        QVERIFY(index >= 0 && index < 10);
        QCOMPARE(K::colorFor(seed).rgb(), K::palette()[index].rgb());
    }

    // The order matters as much as the colours: seeds map to positions, so moving an entry changes
    // the colour that existing seeds get.
    void palette() {
        const QStringList expected{"#f43f5e", "#f59e0b", "#84cc16", "#10b981", "#06b6d4",
                                   "#0ea5e9", "#6366f1", "#8b5cf6", "#d946ef", "#ec4899"};
        for (int i = 0; i < 10; ++i) QCOMPARE(K::palette()[i].name(), expected[i]);
    }

    // Names match with exact case. An unknown phase, a null one and "THINKING" all get the accent
    // colour.
    void phaseColor_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("color");
        QTest::newRow("thinking") << "thinking" << "#7c3aed";
        QTest::newRow("searching") << "searching" << "#0891b2";
        QTest::newRow("recording") << "recording" << "#059669";
        QTest::newRow("drawing") << "drawing" << "#9333ea";
        QTest::newRow("writing") << "writing" << "#9333ea";
        QTest::newRow("image") << "image" << "#9333ea";
        QTest::newRow("dxf") << "dxf" << "#9333ea";
        QTest::newRow("model3d") << "model3d" << "#9333ea";
        QTest::newRow("typing") << "typing" << "#0d6efd";
        QTest::newRow("null") << QString() << "#0d6efd";
        QTest::newRow("capitals") << "THINKING" << "#0d6efd";
    }
    void phaseColor() {
        QFETCH(QString, phase);
        QFETCH(QString, color);
        QCOMPARE(K::phaseColor(phase).name(), color);
    }

    void builtTheme() {
        const Theme t = buildTheme();
        QVERIFY(t.fontFamilyFallback.isEmpty());
        QCOMPARE(t.scheme.primary, K::accent);
        QCOMPARE(t.scheme.surface, QColor(Qt::white));
        QCOMPARE(t.pageBackground, QColor(Qt::white));
        QCOMPARE(t.appBar.foreground.name(), QStringLiteral("#1e293b"));
        QCOMPARE(t.appBar.titleWeight, 600);
        QCOMPARE(t.input.focusedBorder, K::accent);
        QCOMPARE(t.chip.selected.name(), QStringLiteral("#eff6ff"));
        QCOMPARE(t.textButton.foreground.name(), QStringLiteral("#0a58ca"));
        QCOMPARE(t.outlinedButton.border.name(), QStringLiteral("#e2e8f0"));
        QCOMPARE(t.messageBar.background.name(), QStringLiteral("#1e293b"));
        QCOMPARE(t.dialog.maxWidth, 560.0);
        // Chinese brings a list of seven fallback families, and the first is the preferred one.
        // Japanese adds none, the same as a theme built without an argument.
        const Theme zh = buildTheme(fontFallbackFor("zh"));
        QCOMPARE(zh.fontFamilyFallback.first(), QStringLiteral("PingFang SC"));
        QCOMPARE(zh.fontFamilyFallback.size(), 7);
        QVERIFY(fontFallbackFor("ja").isEmpty());
    }

    void callSection() {
        Theme around = buildTheme();
        // A built theme already has a white page on a white surface, so these three fields are
        // first given other colours. Without that, the page check below would pass even if nothing
        // were replaced.
        around.pageBackground = QColor(0xF1, 0xF5, 0xF9);
        around.dialog.background = Qt::gray;
        around.appBar.foreground = Qt::red;
        const Theme t = callSectionTheme(around);
        QCOMPARE(t.pageBackground, around.scheme.surface);
        QCOMPARE(t.dialog.background, around.scheme.surface);
        QCOMPARE(t.bottomSheet.background, around.scheme.surface);
        QCOMPARE(t.appBar.background, around.scheme.surface);
        QCOMPARE(t.appBar.foreground, around.scheme.onSurface);
        // Fields outside the replaced backgrounds and the app bar must come through as they were
        // passed in.
        QCOMPARE(t.chip.selected, around.chip.selected);  // the rest stays
    }
};
QUILTA_TEST(TestTheme)

#include "test_theme.moc"
