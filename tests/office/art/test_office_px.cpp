// The pixel buffer's primitives, the glow, floor tiles and their cache, and the pixel font.
#include "office/art/floor_tiles.h"
#include "office/art/office_errors.h"
#include "office/art/pixel_text.h"
#include "office/art/px.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::office;

namespace {

// The pixels that are not transparent, as "x,y" texts in row order.
QString inked(const Px& px) {
    // Tests the whole colour word rather than its alpha, so a pixel with alpha 0 but colour bits
    // set is listed too. Rows form the outer loop, which fixes the order the expected texts are
    // written in.
    QStringList out;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x)
            if (px.at(x, y)) out << QStringLiteral("%1,%2").arg(x).arg(y);
    return out.join(QLatin1Char(' '));
}

// The opacity and repeat test runs over this list, so a new floor kind is covered there once it is
// added here. The static list is built on the first call, which keeps the returned reference
// valid.
const QStringList& floorKinds() {
    static const QStringList kinds = {"wood", "carpet", "tile", "tech", "concrete", "epoxy",
                                      "marble", "deck", "pavement", "asphalt", "grass"};
    return kinds;
}

}  // namespace

class OfficePxTest : public QObject {
    Q_OBJECT

private slots:
    // Both edges are rounded, not the size: x 0.5 with width 1 runs from round(0.5) = 1 to
    // round(1.5) = 2 and fills column 1. With x 0.4 and width 0.4 the edges are 0 and round(0.8) =
    // 1, so one pixel is drawn although the width alone would round to 0.
    void rect_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("pixels");
        QTest::newRow("half offsets fill one pixel") << 0.5 << 0.5 << 1.0 << 1.0 << "1,1";
        QTest::newRow("clipped at the top left") << -3.0 << -3.0 << 5.0 << 5.0 << "0,0 1,0 0,1 1,1";
        QTest::newRow("far corner is the rounded sum") << 0.4 << 0.0 << 0.4 << 1.0 << "0,0";
        QTest::newRow("clipped at the bottom right") << 4.0 << 5.0 << 9.0 << 9.0 << "4,5 5,5";
        QTest::newRow("zero width") << 1.0 << 1.0 << 0.0 << 3.0 << "";
        QTest::newRow("negative size") << 3.0 << 3.0 << -2.0 << -2.0 << "";
        // 1e12 does not fit into a 32-bit int, so this row covers the step from a double to a
        // pixel index.
        QTest::newRow("far off") << 1e12 << 0.0 << 5.0 << 5.0 << "";
    }
    void rect() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QString, pixels);
        Px px(6, 6);
        px.rect(x, y, w, h, 0xFF102030u);
        QCOMPARE(inked(px), pixels);
    }

    // The same red goes in as hex text, as a colour word and as rgb() text through the R helper,
    // and must give equal buffers. A text that cannot be read throws instead of drawing something.
    void colourAsWordOrText() {
        Px a(3, 3), b(3, 3), c(3, 3);
        a.rect(0, 0, 3, 3, "#ff0000");
        b.rect(0, 0, 3, 3, 0xFFFF0000u);
        R(c, 0, 0, 3, 3, QStringLiteral("rgb(255,0,0)"));
        QVERIFY(a == b);
        QVERIFY(a == c);
        QVERIFY_THROWS_EXCEPTION(OFormatError, a.rect(0, 0, 1, 1, "#nothex"));
    }

    // Clearing overwrites instead of blending, as blending a transparent colour would leave the
    // white in place. The area covers columns and rows 1 and 2, so pixel 3,3 keeps its colour.
    void clearWritesZero() {
        Px px(4, 4);
        px.rect(0, 0, 4, 4, 0xFFFFFFFFu);
        px.clear(1, 1, 2, 2);
        QCOMPARE(px.at(1, 1), 0u);
        QCOMPARE(px.at(2, 2), 0u);
        QCOMPARE(px.at(3, 3), 0xFFFFFFFFu);
    }

    void blend_data() {
        QTest::addColumn<quint32>("under");
        QTest::addColumn<quint32>("over");
        QTest::addColumn<quint32>("result");
        QTest::newRow("half red over nothing keeps itself") << 0u << 0x80FF0000u << 0x80FF0000u;
        // Alpha 0x80 is 128 of 255, which leaves 127/255 of the white: green and blue become 127,
        // or 7F, while red stays full.
        QTest::newRow("half red over white") << 0xFFFFFFFFu << 0x80FF0000u << 0xFFFF7F7Fu;
        // The alphas combine to 128 + 128 · 127/255 = 191.75, rounded to C0. Each colour is
        // weighted by its share of that sum: red 255 · 128/191.75 gives 170 (AA), blue 255 ·
        // 63.75/191.75 gives 85 (55).
        QTest::newRow("half over half") << 0x800000FFu << 0x80FF0000u << 0xC0AA0055u;
        QTest::newRow("opaque writes the word") << 0x80123456u << 0xFF010203u << 0xFF010203u;
        QTest::newRow("transparent does nothing") << 0x80123456u << 0x00FFFFFFu << 0x80123456u;
    }
    void blend() {
        QFETCH(quint32, under);
        QFETCH(quint32, over);
        QFETCH(quint32, result);
        Px px(1, 1);
        px.data[0] = under;
        px._blend(0, over);
        QCOMPARE(px.data[0], result);
    }

    // A pixel counts when its centre, at + 0.5, lies inside the shape. For the disc around 2,2 the
    // centres 1.5 and 2.5 are inside radius 1 and 0.5 is not, so a radius of 1 gives a 2 by 2
    // block, not a cross.
    void discAndEllipseByPixelCentres() {
        Px d(5, 5);
        d.disc(2, 2, 1, "#ffffff");
        QCOMPARE(inked(d), QStringLiteral("1,1 2,1 1,2 2,2"));
        Px e(7, 5);
        e.ellipse(3, 2, 2, 1, 0xFFFFFFFFu);
        QCOMPARE(inked(e), QStringLiteral("1,1 2,1 3,1 4,1 1,2 2,2 3,2 4,2"));
    }

    void drawSkipsTransparentAndRoundsAwayFromZero() {
        Px src(2, 1);
        // Red on the left, green on the right. If the half were rounded up to 0 instead, red would
        // land on column 0 and green on column 1.
        src.data = {0xFFFF0000u, 0xFF00FF00u};
        Px dst(3, 1);
        dst.draw(src, -0.5, 0);  // round(−0.5) = −1: the green pixel lands on column 0
        QCOMPARE(dst.at(0, 0), 0xFF00FF00u);
        QCOMPARE(dst.at(1, 0), 0u);
        Px clear(2, 1);
        // The first word is not zero but has alpha 0, so the skip must go by alpha. Its white bits
        // must not reach the target.
        clear.data = {0x00FFFFFFu, 0x01000000u};
        Px under(2, 1);
        under.data = {0xFF0000FFu, 0xFF0000FFu};
        under.draw(clear, 0, 0);
        QCOMPARE(under.at(0, 0), 0xFF0000FFu);
        QCOMPARE(under.at(1, 0), 0xFF0000FEu);  // black at alpha 1 is blended: 255 · 254/255
    }

    // Each row is reversed on its own and the result is a new buffer; the last check shows that
    // the source is left as it was.
    void flipX() {
        Px px(3, 2);
        px.data = {1u, 2u, 3u, 4u, 5u, 6u};
        const Px f = px.flipX();
        QCOMPARE(f.data, (std::vector<quint32>{3u, 2u, 1u, 6u, 5u, 4u}));
        QCOMPARE(px.data[0], 1u);
    }

    void outlineAroundOnePixel() {
        Px px(11, 11);
        px.data[size_t(5 * 11 + 5)] = 0xFFFFFFFFu;
        // Without an argument k is 0.42. Only the four direct neighbours get an edge, not the
        // diagonal ones, and the sums below round to 98, 88 and 118, which are 62, 58 and 76 in
        // hex.
        px.outline();
        QCOMPARE(inked(px), QStringLiteral("5,4 4,5 5,5 6,5 5,6"));
        // White with k 0.42: 255·0.42·0.8 + 12, 255·0.42·0.75 + 8, 255·0.42·0.9 + 22.
        QCOMPARE(px.at(5, 4), 0xFF625876u);
        Px faint(5, 5);
        faint.data[size_t(2 * 5 + 2)] = 0xC8FFFFFFu;  // alpha 200 draws no outline
        faint.outline(0.6);
        QCOMPARE(inked(faint), QStringLiteral("2,2"));
    }

    void outlinePrefersAboveBelowRightLeft() {
        const quint32 red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, grey = 0xFF808080u;
        // Draws the edge that a single pixel of colour c gives to the pixel below it. The test can
        // then ask which neighbour an edge colour came from without repeating the formula.
        const auto edgeFrom = [](quint32 c) {
            Px one(1, 2);
            one.data[0] = c;
            one.outline(0.5);
            return one.at(0, 1);
        };
        Px px(3, 3);  // centre transparent; left green, right grey, below blue
        // Row by row, index 1 is above the centre, 3 left, 5 right and 7 below. Every step
        // outlines a copy, because outline() changes its buffer and a filled centre would spoil
        // the next case.
        px.data = {0u, 0u, 0u, green, 0u, grey, 0u, blue, 0u};
        Px p1 = px;
        p1.outline(0.5);
        QCOMPARE(p1.at(1, 1), edgeFrom(blue));
        px.data[1] = red;  // above wins
        Px p2 = px;
        p2.outline(0.5);
        QCOMPARE(p2.at(1, 1), edgeFrom(red));
        px.data[1] = 0u;
        px.data[7] = 0u;  // left and right only: right wins
        Px p3 = px;
        p3.outline(0.5);
        QCOMPARE(p3.at(1, 1), edgeFrom(grey));
    }

    void glow() {
        const Px g = glowPx();
        QCOMPARE(g.w, 64);
        QCOMPARE(g.h, 64);
        // The whole word is compared, so the corners must be white with alpha 0, not just any
        // transparent value.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}}) QCOMPARE(g.at(x, y), 0x00FFFFFFu);
        // With an even side of 64 the middle falls between pixels. These four are equally far from
        // it, about 0.71 of a pixel, so they share one alpha just short of 255.
        for (const auto& [x, y] : {std::pair{31, 31}, std::pair{32, 31}, std::pair{31, 32}, std::pair{32, 32}})
            QCOMPARE(g.at(x, y), 0xF9FFFFFFu);  // alpha 249
    }

    void floorTilesAreOpaqueAndStable() {
        for (const QString& kind : floorKinds()) {
            for (int p = 0; p < 8; ++p) {
                const Px a = floorTile(kind, p);
                QCOMPARE(a.w, 16);
                QCOMPARE(a.h, 16);
                for (quint32 word : a.data) QCOMPARE(word >> 24, 0xFFu);
                QVERIFY(a == floorTile(kind, p));
            }
        }
    }

    void floorSeedsJoinTheColourText() {
        // No colour joins as the empty text: the same base colour with other details.
        QVERIFY(!(floorTile("wood", 2) == floorTile("wood", 2, "#b98454")));
        // The pattern number changes the details too: two carpets without a colour differ.
        QVERIFY(!(floorTile("carpet", 0) == floorTile("carpet", 1)));
        QVERIFY(floorTile("carpet", 0, "#4c5f7a") == floorTile("carpet", 0, "#4c5f7a"));
    }

    void woodJoints() {
        for (int pattern : {0, 1}) {
            const Px t = floorTile("wood", pattern);
            // On row 0 the joint is at column 7 for pattern 0 and at 15 for pattern 1; on row 4,
            // the next plank, the two are swapped. Joints of neighbouring planks therefore never
            // line up in these tiles. Column 3 serves as the plain plank colour.
            const int first = pattern == 0 ? 7 : 15, second = pattern == 0 ? 15 : 7;
            // A plank's first row is one colour except at its joint.
            QVERIFY(t.at(first, 0) != t.at(second, 0));
            QCOMPARE(t.at(second, 0), t.at(3, 0));
            QVERIFY(t.at(second, 4) != t.at(first, 4));
            QCOMPARE(t.at(first, 4), t.at(3, 4));
        }
    }

    void techVentsOrRivets() {
        const QString c = "#3a4256";
        for (int p = 0; p < 8; ++p) {
            const Px t = floorTile("tech", p);
            // Patterns 0, 3 and 6 have vents and the others rivets. Comparing with the flag checks
            // both sides: the right detail is there and the other one is not.
            const bool vents = p % 3 == 0;
            QCOMPARE(t.at(5, 3) == _c(shade(c, -0.25)), vents);
            QCOMPARE(t.at(2, 2) == _c(shade(c, 0.3)), !vents);
        }
    }

    void concreteJointAndLightPixels() {
        const QString c = "#b7b4ae";
        const quint32 joint = _c(shade(c, -0.1)), light = _c(shade(c, 0.25));
        // The four patterns cover each combination: 0 has the joint row and the light pixels, 4
        // only the joint, 5 only the light pixels, 1 neither.
        for (int p : {0, 4, 5, 1}) {
            const Px t = floorTile("concrete", p);
            bool jointRow = true;
            for (int x = 0; x < 16; ++x) jointRow = jointRow && t.at(x, 15) == joint;
            QCOMPARE(jointRow, p % 4 == 0);
            QCOMPARE(t.at(6, 4) == light && t.at(7, 4) == light, p % 5 == 0);
        }
    }

    // An unknown kind ignores the colour passed with it and fills the tile with one opaque grey.
    void unknownKindIsFlatGrey() {
        const Px t = floorTile("lava", 3, "#ff0000");
        for (quint32 word : t.data) QCOMPARE(word, 0xFF999999u);
    }

    void floorCache() {
        const Px& a = floorPx("grass", 3);
        const Px& b = floorPx("grass", 11);
        // Patterns repeat after 8, so 11 and 3 share one kept tile. The addresses are compared, as
        // equal pixels would not show that the tile was drawn once.
        QCOMPARE(&a, &b);
        QVERIFY(a == floorTile("grass", 3));
        QVERIFY(&floorPx("grass", 3, "#5f9a4c") != &a);
        QVERIFY_THROWS_EXCEPTION(OFormatError, floorPx("grass", 1, "#gg0000"));
        // Repeated on purpose: a tile that failed must not leave an entry behind which the second
        // call would then return.
        QVERIFY_THROWS_EXCEPTION(OFormatError, floorPx("grass", 1, "#gg0000"));
    }

    void pixelTextAdvanceAndGlyphs() {
        Px px(40, 30);
        // The return value is the advance, 4 pixels for each character, and not the end position:
        // two digits starting at column 10 give 8.
        QCOMPARE(pixelText(px, "12", 10, 20, "#ffffff"), 8);
        QCOMPARE(px.at(11, 20), 0xFFFFFFFFu);  // top of the "1"
        QCOMPARE(px.at(10, 20), 0u);

        Px lower(20, 6), upper(20, 6);
        pixelText(lower, "ab:z", 0, 0, 0xFF000000u);
        pixelText(upper, "AB:Z", 0, 0, 0xFF000000u);
        QVERIFY(lower == upper);

        Px unknown(8, 6), question(8, 6);
        QCOMPARE(pixelText(unknown, QStringLiteral("\u00e9"), 0, 0, 0xFF000000u), 4);
        pixelText(question, "?", 0, 0, 0xFF000000u);
        QVERIFY(unknown == question);
        // The advance counts UTF-16 units, so a character outside the basic plane takes two cells.
        // This draws into the same buffer again and must stay after the comparison with the
        // question mark.
        QCOMPARE(pixelText(unknown, QString::fromUtf8("\xF0\x9F\x98\x80"), 0, 0, 0xFF000000u), 8);  // two units

        Px dot(4, 6);
        pixelText(dot, QStringLiteral("\u00b7"), 0, 0, 0xFF000000u);
        QCOMPARE(inked(dot), QStringLiteral("1,2"));

        int glyphs = 0;
        // Tries all 65536 code units, so a glyph added or lost anywhere changes the count and
        // needs this number updated.
        for (int u = 0; u < 0x10000; ++u) glyphs += hasPixelGlyph(char16_t(u));
        QCOMPARE(glyphs, 48);
        QCOMPARE(pixelGlyph(u' '), quint16(0));
    }

    void pixelTextBlendsTranslucentInk() {
        Px px(4, 6);
        px.rect(0, 0, 4, 6, 0xFFFFFFFFu);
        pixelText(px, ".", 0, 0, "rgba(0,0,0,.5)");
        QCOMPARE(px.at(1, 4), 0xFF7F7F7Fu);  // half black over white
    }
};

QUILTA_TEST(OfficePxTest)
#include "test_office_px.moc"
