// Office props drawn by code: the factory machines, the furniture, the factory, street and
// vehicle props. Each picture is checked where its layout matters, every generator is pure, and
// a golden hash per sprite keeps the pictures from drifting unnoticed.
#include "office/art/fab_machines.h"
#include "office/art/factory_art.h"
#include "office/art/furniture_art.h"
#include "office/art/office_color.h"
#include "office/art/prop_sprites.h"
#include "office/office_sprite_sheet.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <functional>

using namespace quilta::test::office;

namespace {

// Calls the prop generators and checks the pixel buffers they return, mostly by comparing single
// pixels with a colour word that this helper parses from hex text. Slots ending in _data fill the
// rows for the slot of the same name, and the slots share no members, so each can run alone.
// Layout checks sample the pixels on both sides of an edge, so a shift by one column fails. The
// golden check then covers whole pictures by name and hash, and the contact sheets are written for
// a person to look at.
quint32 ink(const char* text) { return pxColor(QString::fromLatin1(text)); }

// Walks one column from top to bottom, each comparison adding 0 or 1, so the result is the number
// of rows in that column with exactly this colour word.
int countRowsOf(const Px& p, int x, quint32 colour) {
    int n = 0;
    for (int y = 0; y < p.h; ++y) n += p.at(x, y) == colour;
    return n;
}

}  // namespace

class OfficePropsTest : public QObject {
    Q_OBJECT

private slots:
    // The rows come from the generator's own list of families, so a family added there is tested
    // without a change here.
    void fabMachines_data() {
        QTest::addColumn<QString>("family");
        for (const QString& f : fabFamilies()) QTest::newRow(qPrintable(f)) << f;
    }
    void fabMachines() {
        QFETCH(QString, family);
        const Px p = fabMachine(family);
        QCOMPARE(p.w, 48);
        QCOMPARE(p.h, 44);
        QCOMPARE(fabMachine(family), p);
        // An unknown name falls back to the generic picture, so a listed family that the generator
        // does not handle would still pass the size and repeat checks. This comparison is what
        // catches it; generic itself has to be exempt.
        QVERIFY(family == QLatin1String("generic") || !(p == fabMachine(QStringLiteral("generic"))));
    }

    // A name outside the list and a null string must both end in the same fallback picture, not in
    // an empty buffer.
    void fabUnknownFamilyIsGeneric() {
        QCOMPARE(fabMachine(QStringLiteral("laser")), fabMachine(QStringLiteral("generic")));
        QCOMPARE(fabMachine(QString()), fabMachine(QStringLiteral("generic")));
    }

    void fabFeetAndOutline() {
        const Px p = fabMachine(QStringLiteral("generic"));
        // Rows 41 to 43 are the last three of the 44, so the feet reach the bottom edge of the
        // picture.
        for (int y = 41; y <= 43; ++y) QCOMPARE(p.at(5, y), ink("#3a3f4c"));
        // The ring around the cabinet is the 0.5 outline: dark, opaque, and not a drawn colour.
        QVERIFY(p.at(1, 20) >> 24 == 255);
        QVERIFY(p.at(1, 20) != ink("#d6dbe2"));
        // The ring is one pixel wide: column 1 holds it, and column 0 must stay fully transparent.
        QCOMPARE(p.at(0, 20), 0u);
    }

    // The strip runs from column 2 for 44 columns as squares of 2 pixels with gaps of 2, their
    // colours alternating from yellow. Starts fall at 2, 6 and so on up to 42, which makes 11
    // squares.
    void hazardStrip() {
        Px p(48, 4);
        _hazard(p, 2, 0, 44);
        int squares = 0;
        for (int x = 2; x < 46; x += 4) {
            QCOMPARE(p.at(x, 0), ink(squares % 2 == 0 ? "#f2c14e" : "#2b2f3b"));
            QCOMPARE(p.at(x + 1, 1), p.at(x, 0));
            QCOMPARE(p.at(x + 2, 0), 0u);
            ++squares;
        }
        QCOMPARE(squares, 11);
        // Column 46 is 2 + 44, the first one past the strip; a twelfth square would begin here.
        QCOMPARE(p.at(46, 0), 0u);
    }

    // The argument recolours the desk top and nothing else sampled here: the light pixels at every
    // second column of row 9 keep their colour in both desks, with a lighter one between them at
    // column 13.
    void deskLayout() {
        const Px a = desk(), b = desk(QStringLiteral("#6b4a3a"));
        QCOMPARE(a.w, 32);
        QCOMPARE(a.h, 22);
        QCOMPARE(a.at(15, 5), ink("#c9955e"));
        QCOMPARE(b.at(15, 5), ink("#6b4a3a"));
        for (int x : {12, 14, 16, 18, 20}) {
            QCOMPARE(a.at(x, 9), ink("#b6bcc7"));
            QCOMPARE(b.at(x, 9), ink("#b6bcc7"));
        }
        QCOMPARE(a.at(13, 9), ink("#d8dce4"));
    }

    // Samples the backrest in three of the eight frames, because what it covers depends on the
    // direction: it lies above the seat in frame 0, over the seat's top line in frame 4 and at the
    // left edge in frame 6.
    void chairs() {
        const auto f = chairFrames(QStringLiteral("#3b4a6b"));
        QCOMPARE(int(f.size()), 8);
        const quint32 c = ink("#3b4a6b");
        // Frame 0: the backrest lies above the seat (rows 2–9), columns 4–11.
        QCOMPARE(f[0].at(4, 3), c);
        QCOMPARE(f[0].at(11, 3), c);
        // Frame 4: the backrest in front covers the seat's top line.
        QCOMPARE(f[4].at(6, 10), c);
        QVERIFY(f[0].at(6, 10) != c);  // seat top line L
        // Frame 6: clipped to columns 0–3.
        QCOMPARE(f[6].at(0, 8), c);
        QCOMPARE(f[6].at(3, 8), c);
        // Packs width and height into one number: 16 × 100 + 20 = 1620, so each frame is 16 wide
        // and 20 high.
        for (int i = 0; i < 8; ++i) QCOMPARE(f[size_t(i)].w * 100 + f[size_t(i)].h, 1620);
    }

    void plants_data() {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"monstera", "tall", "bush", "fern"}) QTest::newRow(k) << QString::fromLatin1(k);
    }
    // The sway goes through four frames in which 0 and 2 are the same rest pose. Frame 1 has to
    // differ, or the plant would stand still.
    void plants() {
        QFETCH(QString, kind);
        QCOMPARE(plant(kind, 0), plant(kind, 2));
        QVERIFY(!(plant(kind, 1) == plant(kind, 0)));
        // The pot never moves.
        for (int f = 0; f < 4; ++f)
            for (int y = 19; y < 25; ++y) QCOMPARE(plant(kind, f).at(5, y), plant(kind, 0).at(5, y));
        // A fern is drawn as a bush, so a change to the bush picture changes both kinds.
        if (kind == QLatin1String("fern")) QCOMPARE(plant(kind, 1), plant(QStringLiteral("bush"), 1));
    }

    // Checks the layout at its two ends: the first book fills columns 3 and 4, and the last one
    // must stop at column 27 so that column 28 keeps showing only the two case colours.
    void bookshelfTopShelf() {
        const Px p = bookshelf();
        QCOMPARE(p, bookshelf());
        // First book: yellow, 2 wide, rows 3–10 (its top-left pixel lighter).
        QCOMPARE(p.at(4, 3), ink("#f2c14e"));
        QCOMPARE(p.at(3, 10), ink("#f2c14e"));
        QVERIFY(p.at(3, 3) != ink("#f2c14e"));
        // Nothing past column 27 inside the case.
        for (int y = 2; y < 32; ++y) QCOMPARE(p.at(28, y) == ink("#3d2a1e") || p.at(28, y) == ink("#7a5236"), true);
        // The last book of the top shelf is cut to column 27.
        QVERIFY(p.at(27, 10) != ink("#3d2a1e"));
    }

    // Each box starts one free column after the one before: 3 + 6 + 1 = 10, 10 + 8 + 1 = 19, 19 +
    // 7 + 1 = 27. The fourth has room for columns 27 and 28 only, so column 29 must not show its
    // colour.
    void shelfRackTopLevel() {
        const Px p = shelfRack();
        QCOMPARE(p, shelfRack());
        QCOMPARE(p.at(4, 8), ink("#c9a06a"));    // x 3, 6×7
        QCOMPARE(p.at(8, 8), ink("#c9a06a"));
        QCOMPARE(p.at(11, 10), ink("#c9a06a"));  // x 10, 8×5
        QCOMPARE(p.at(17, 10), ink("#c9a06a"));
        QCOMPARE(p.at(20, 8), ink("#d9b47e"));   // x 19, 7×6
        QCOMPARE(p.at(28, 9), ink("#a8794a"));   // x 27 cut to 2×6
        QCOMPARE(p.at(27, 11), ink("#a8794a"));
        QVERIFY(p.at(29, 9) != ink("#a8794a"));
    }

    void whiteboardLines() {
        const Px p = whiteboard(56);
        // Each entry is tested at four columns: the one before the line, its first, its last and
        // the one after. For the first entry, x 7 and length 32, these are columns 6, 7, 38 and
        // 39.
        const struct { int row, x, len; const char* c; } lines[] = {
            {3, 7, 32, "#3a7bd5"}, {6, 6, 10, "#e74c3c"}, {9, 7, 37, "#2ecc71"}, {12, 4, 26, "#2b2f3b"}};
        for (const auto& l : lines) {
            QCOMPARE(p.at(l.x - 1, l.row), ink("#fbfcfd"));
            QCOMPARE(p.at(l.x, l.row), ink(l.c));
            QCOMPARE(p.at(l.x + l.len - 1, l.row), ink(l.c));
            QCOMPARE(p.at(l.x + l.len, l.row), ink("#fbfcfd"));
        }
        // The picture keeps the requested width even when it is far too narrow for the lines
        // tested above.
        QCOMPARE(whiteboard(10).w, 10);
    }

    // The pens sit at fixed columns, while the pale blue item depends on the width: it is missing
    // at column 17 of a table 32 wide, and a table 48 wide has it at 17 and again 16 columns on,
    // at 33.
    void longTablePens() {
        const Px p = longTable(32);
        QCOMPARE(p.at(7, 5), ink("#8bd450"));
        QCOMPARE(p.at(14, 11), ink("#e0a84a"));
        QCOMPARE(p.at(23, 5), ink("#c0504d"));
        QCOMPARE(p.at(30, 11), ink("#c0504d"));
        QVERIFY(p.at(17, 5) != ink("#bfe3f2"));
        const Px q = longTable(48);
        QCOMPARE(q.at(17, 5), ink("#bfe3f2"));
        QCOMPARE(q.at(33, 5), ink("#bfe3f2"));
        QVERIFY(q.at(49 - 1, 5) != ink("#bfe3f2"));
    }

    // Two seams cut width 32 into thirds (10.7 and 21.3 land on 11 and 21), one seam halves width
    // 28, and width 14 has none.
    void sofaSeams_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("seams");
        QTest::newRow("32") << 32 << QList<int>{11, 21};
        QTest::newRow("28") << 28 << QList<int>{14};
        QTest::newRow("14") << 14 << QList<int>{};
    }
    void sofaSeams() {
        QFETCH(int, width);
        QFETCH(QList<int>, seams);
        const Px p = sofa(QString(), width);
        // The seam colour is derived from the default cover darkened by a quarter, as the null
        // colour passed to sofa() selects that default.
        const quint32 D = pxColor(shade(u"#6b5b95", -0.25));
        QList<int> found;
        // Three columns at either side are left out, since the same dark colour is also used
        // there, as the check of column 1 below shows. Comparing the whole list afterwards catches
        // extra seams as well as missing ones.
        for (int x = 3; x < width - 3; ++x)
            if (p.at(x, 11) == D) found << x;
        QCOMPARE(found, seams);
        QCOMPARE(p.at(1, 6), D);
    }

    void tablesAndCounters() {
        const Px m = meetingTable(33, 26);
        // The picture is 6 rows higher than the depth of 26 that was asked for, so callers cannot
        // take the argument as the sprite's height.
        QCOMPARE(m.h, 32);
        // The dark item covers columns 11 to 22, which is 12 of 33. An odd width cannot centre it
        // exactly; 11 columns stay free on the left and 10 on the right.
        QCOMPARE(m.at(11, 4), ink("#3a3f4c"));
        QCOMPARE(m.at(22, 4), ink("#3a3f4c"));
        QCOMPARE(m.at(10, 4), ink("#e8e3da"));
        QCOMPARE(m.at(23, 4), ink("#e8e3da"));
        const Px c = counter(40);
        QCOMPARE(c.at(4, 12), ink("#7d6150"));
        QCOMPARE(c.at(16, 12), ink("#7d6150"));
        QCOMPARE(c.at(35, 12), ink("#7d6150"));
        QCOMPARE(c.at(36, 12), ink("#6f5544"));
        const Px r = rug(32, 32, QString());
        QCOMPARE(r.at(3, 3), ink("#a84a4a"));
        // Sums the fringe pixels of the first and the last row together, so 22 is the count for
        // both ends of the rug.
        int fringe = 0;
        for (int x = 0; x < 32; ++x) fringe += (r.at(x, 0) == ink("#e8dcc0")) + (r.at(x, 31) == ink("#e8dcc0"));
        QCOMPARE(fringe, 22);
        QCOMPARE(poster(QString()).at(2, 2), ink("#8bd450"));
        QCOMPARE(poster(QStringLiteral("x")), poster(QStringLiteral("x")));
        // The inside of the frame stays transparent; filling it would hide whatever is drawn
        // behind.
        QCOMPARE(monitorFrame().at(5, 5), 0u);
        QCOMPARE(bigClock().at(19, 6), ink("#2b2f3b"));
        QCOMPARE(bigClock().at(9, 6), ink("#2b2f3b"));
    }

    void dockDoorSlats_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("slats");
        // Indexed by the opening step in quarters: closed shows 9 slats, each quarter takes 2
        // away, and fully open shows none.
        const int slats[5] = {9, 7, 5, 3, 0};
        for (int k = 0; k <= 4; ++k) QTest::newRow(qPrintable(QString::number(k))) << k << slats[k];
    }
    void dockDoorSlats() {
        QFETCH(int, step);
        QFETCH(int, slats);
        // The divisor must be a double. With whole numbers, steps 0 to 3 would all become 0 and
        // test the closed door four times.
        const Px p = dockDoor(step / 4.0);
        // Each slat gives two rows of this colour in the column, so step 1 with 7 slats must count
        // 14.
        QCOMPARE(countRowsOf(p, 10, ink("#aab4c3")), 2 * slats);
        QCOMPARE(p.at(10, 29), ink("#27324a"));  // the last row stays dark even when closed
    }

    // Direction -1 is the exact mirror image of 1, and 0 is treated as 1. The car's lights are
    // then checked on the mirrored picture, where the pale front lights lie on the left and the
    // red ones on the right.
    void vehiclesMirror() {
        QCOMPARE(forklift(-1), forklift(1).flipX());
        QCOMPARE(forklift(0), forklift(1));
        const Px back = car(QStringLiteral("#d64545"), -1);
        QCOMPARE(back, car(QStringLiteral("#d64545"), 1).flipX());
        QCOMPARE(back.at(1, 8), ink("#fff3b0"));
        QCOMPARE(back.at(2, 9), ink("#fff3b0"));
        QCOMPARE(back.at(33, 8), ink("#ff4d4d"));
        QCOMPARE(back.at(34, 9), ink("#ff4d4d"));
    }

    // Separates what may move from what must not: the sampled trunk column and the flag's columns
    // 0 to 8 stay the same in the frames compared, so nothing fixed jitters while the rest sways.
    void framesOfMotion() {
        QCOMPARE(tree(0), tree(2));
        QVERIFY(!(tree(1) == tree(3)));
        for (int y = 30; y < 38; ++y) QCOMPARE(tree(1).at(13, y), tree(0).at(13, y));
        const auto flags = flagFrames();
        QCOMPARE(int(flags.size()), 4);
        for (int i = 1; i < 4; ++i)
            for (int x = 0; x <= 8; ++x)
                for (int y = 0; y < 44; ++y) QCOMPARE(flags[size_t(i)].at(x, y), flags[0].at(x, y));
        const auto robots = robot();
        int diff = 0;
        // Compares the two frames word by word. Exactly one pixel may change between them, and the
        // line after the count shows that it is the light at column 7, row 5.
        for (size_t i = 0; i < robots[0].data.size(); ++i) diff += robots[0].data[i] != robots[1].data[i];
        QCOMPARE(diff, 1);
        QCOMPARE(robots[1].at(7, 5), ink("#5af2d6"));
        const Px pl = planter();
        for (int x : {1, 4, 8, 11, 15, 18, 21, 25, 28}) QVERIFY(pl.at(x, 4) != ink("#7d8592") && pl.at(x, 4) >> 24 == 255);
    }

    // Pixel drawing with an unreadable colour text throws, so the generators have to swap such a
    // text for grey first. The cases cover a too short hex text, an rgb() with a part missing and
    // a letter that is no hex digit.
    void wipBoxAndBadColours() {
        QCOMPARE(wipBox(QString()), wipBox(QStringLiteral("#9aa3b0")));
        QCOMPARE(wipBox(QStringLiteral("#3a7bd5")).at(3, 3), ink("#3a7bd5"));
        // A colour the parser refuses draws grey instead of failing the bake.
        QCOMPARE(wipBox(QStringLiteral("#zz")).at(3, 3), 0xff999999u);
        QCOMPARE(sofa(QStringLiteral("rgb(1,2)"), 32), sofa(QStringLiteral("#999999"), 32));
        QCOMPARE(chairFrames(QStringLiteral("#12345g"))[0], chairFrames(QStringLiteral("#999999"))[0]);
        // A readable text comes back as it was written, so the short form is not expanded. An
        // empty text gives the second argument.
        QCOMPARE(artColour(QStringLiteral("#abc")), QStringLiteral("#abc"));
        QCOMPARE(artColour(QString(), QStringLiteral("#111111")), QStringLiteral("#111111"));
    }

    // Every fixed prop is drawn identically twice and matches its frozen hash.
    void goldenHashes() {
        const auto sprites = propSprites(fixedChairColours());
        const auto again = propSprites(fixedChairColours());
        QCOMPARE(sprites.size(), again.size());
        QStringList lines;
        for (size_t i = 0; i < sprites.size(); ++i) {
            QCOMPARE(sprites[i].first, again[i].first);
            QVERIFY2(sprites[i].second == again[i].second, qPrintable(sprites[i].first));
            // One line is the sprite's name, a space and its hash, in the order of the list.
            // Reordering the sprites therefore fails the test even when no picture changed.
            lines << sprites[i].first + QLatin1Char(' ') + QString::fromLatin1(spriteHash(sprites[i].second));
        }
        // When the variable names a file, the current lines are written before the golden file is
        // opened. They can then replace the golden file after a picture was changed on purpose,
        // even if the comparison below fails.
        const QString dumpPath = qEnvironmentVariable("QUILTA_DUMP_HASHES");
        if (!dumpPath.isEmpty()) {
            QFile f(dumpPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(lines.join(QLatin1Char('\n')).toUtf8());
        }
        QFile golden(QStringLiteral(QUILTA_SOURCE_DIR "/tests/office/golden/prop_sprites.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Trimming drops the newline at the end of the file, which would otherwise split off an
        // empty last entry and make the sizes differ.
        const QStringList want = QString::fromUtf8(golden.readAll()).trimmed().split(QLatin1Char('\n'));
        // The size check returns from the test on a mismatch, so the loop below never indexes past
        // the golden list.
        QCOMPARE(lines.size(), want.size());
        for (int i = 0; i < lines.size(); ++i) QCOMPARE(lines[i], want[i]);
    }

    void contactSheets() {
        OfficePictures pictures;
        auto sprites = propSprites(fixedChairColours());
        std::vector<OSprite> small, big, chairs;
        for (auto& s : sprites)
            (s.first.startsWith(QLatin1String("fab:")) ? big : s.first.startsWith(QLatin1String("chair:")) ? chairs : small).push_back(s);
        // These props take a size, a text or a state, so they are added here with sample
        // arguments.
        small.emplace_back(QStringLiteral("sofa"), sofa(QString(), 32));
        small.emplace_back(QStringLiteral("lt"), longTable(48));
        small.emplace_back(QStringLiteral("mt"), meetingTable(33, 26));
        small.emplace_back(QStringLiteral("bn"), bench(32));
        small.emplace_back(QStringLiteral("counter"), counter(40));
        small.emplace_back(QStringLiteral("arcade0"), arcade(QString(), false));
        small.emplace_back(QStringLiteral("arcade1"), arcade(QString(), true));
        small.emplace_back(QStringLiteral("sign"), sign(30, QString()));
        small.emplace_back(QStringLiteral("wb"), whiteboard(56));
        small.emplace_back(QStringLiteral("poster"), poster(QString()));
        small.emplace_back(QStringLiteral("screen"), wallScreen(48, 22));
        small.emplace_back(QStringLiteral("timeclock"), timeClock());
        small.emplace_back(QStringLiteral("rug"), rug(32, 32, QString()));
        small.emplace_back(QStringLiteral("conv"), conveyor(32));
        small.emplace_back(QStringLiteral("wip"), wipBox(QStringLiteral("#3a7bd5")));
        // Checks only that a file was written. How the sheet looks is left to the person who opens
        // it.
        QVERIFY(QFileInfo::exists(pictures.save(spriteSheet(small, 12, 4), "office_props_x4")));
        QVERIFY(QFileInfo::exists(pictures.save(spriteSheet(chairs, 8, 4), "office_chairs_x4")));
        QVERIFY(QFileInfo::exists(pictures.save(spriteSheet(big, 6, 4), "office_fab_machines_x4")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc file has to be included here,
// after the class; without it the meta-object would be missing at link time.
QUILTA_TEST(OfficePropsTest)
#include "test_office_props.moc"
