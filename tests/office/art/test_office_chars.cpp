// Characters: looks derived from a request (random defaults, look maps, robot, dog, uniform and
// tint), the frame numbering, and the frames themselves (mirroring, strides, seated legs,
// sleeves), with contact sheets of whole strips to look at.
#include "office/art/char_art.h"
#include "office/art/office_color.h"
#include "office/office_sprite_sheet.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// Expected colours go through pxColor too, so they are packed words that compare directly with the
// pixels at() returns.
quint32 chInk(const char* text) { return pxColor(QString::fromLatin1(text)); }

QJsonObject lookOf(const QByteArray& json) { return jsonObject(json); }

// Frame n lands at index n, so the tests can address a frame as row * 27 + column, the same
// numbering charPoseIndex gives.
std::vector<Px> strip(const CharSpec& s) {
    std::vector<Px> out;
    for (int n = 0; n < kCharFrames; ++n) out.push_back(drawCharFrame(s, n));
    return out;
}

// Both y0 and y1 are included. A pixel counts as drawn when its top byte, the alpha, is not zero,
// whatever its colour.
bool rowsEmpty(const Px& p, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) >> 24) return false;
    return true;
}

}  // namespace

// Checks the path from a request to pixels in three stages: charPoseIndex turns a direction and
// pose into a frame number, charSpec turns a seed, a kind and optional overrides into a look, and
// drawCharFrame draws that look. The expected frames and pixel positions are fixed numbers, so
// moving a column, a row or a body part in the art means updating them here as well. The last test
// saves picture sheets for a person to look at.
class OfficeCharsTest : public QObject {
    Q_OBJECT

private slots:
    // A strip has four rows of 27 frames, starting at 0 for down, 27 for up, 54 for left and 81
    // for right. The pose picks the column within the row, and step or alt can move it further.
    void poseIndex_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("pose");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("alt");
        QTest::addColumn<int>("frame");
        QTest::newRow("stand") << "down" << "stand" << 0 << 0 << 4;
        // Walking repeats every four steps: step 6 is 6 % 4 = 2, and 81 + 2 = 83.
        QTest::newRow("walk right 6") << "right" << "walk" << 6 << 0 << 83;
        QTest::newRow("type up alt") << "up" << "type" << 0 << 1 << 44;
        QTest::newRow("sit left alt") << "left" << "sit" << 0 << 1 << 68;
        // An unknown pose falls back to the standing column but keeps its direction: 27 + 4 = 31.
        QTest::newRow("unknown pose up") << "up" << "juggle" << 0 << 0 << 31;
        // An unknown direction uses the row for down, so the result is the talk column alone, 0 +
        // 9.
        QTest::newRow("unknown direction") << "north" << "talk" << 0 << 0 << 9;
        // Carry wraps like walk but starts at column 5: 5 % 4 = 1, so the column is 6 and the
        // frame 60.
        QTest::newRow("carry step 5") << "left" << "carry" << 5 << 0 << 54 + 6;
        QTest::newRow("cheer alt 2") << "down" << "cheer" << 0 << 2 << 26;
        QTest::newRow("walk alt") << "down" << "walk" << 3 << 1 << 3;
        QTest::newRow("eat") << "right" << "eat" << 0 << 0 << 81 + 19;
    }
    void poseIndex() {
        QFETCH(QString, direction);
        QFETCH(QString, pose);
        QFETCH(int, step);
        QFETCH(int, alt);
        QFETCH(int, frame);
        QCOMPARE(charPoseIndex(direction, pose, step, alt), frame);
    }

    // The seed alone decides skin, hair, trousers and glasses, so one id keeps them as person or
    // agent. The kind then adds the agent's headset and rules out tie and jacket. The two shirts
    // are not compared across kinds.
    void sameSeedSameLook() {
        const CharSpec a = charSpec("p7", "person"), b = charSpec("p7", "person");
        QCOMPARE(a.skin, b.skin);
        QCOMPARE(a.shirt, b.shirt);
        QCOMPARE(a.hairStyle, b.hairStyle);
        QCOMPARE(a.longHair, b.longHair);
        const CharSpec ag = charSpec("p7", "agent");
        QCOMPARE(ag.skin, a.skin);
        QCOMPARE(ag.hair, a.hair);
        QCOMPARE(ag.pants, a.pants);
        QCOMPARE(ag.glasses, a.glasses);
        QVERIFY(ag.headset);
        QVERIFY(!ag.tie && !ag.jacket);
        QCOMPARE(a.shirtDark, shade(a.shirt, -0.24));
        QCOMPARE(a.hairLight, shade(a.hair, 0.25));
    }

    // A dog beats a robot, and both beat the details in the same look map: the dog ignores the
    // given skin, and the robot drops beard, glasses and headset and derives its trousers from its
    // own colour.
    void lookPrecedence() {
        const CharSpec d = charSpec("x", "agent", {}, {}, {}, lookOf("{'dog':'#8b5a2b','robot':'#7d8cff','skin':'#000000','hs':'bad'}"));
        QCOMPARE(d.dog, QStringLiteral("#8b5a2b"));
        QVERIFY(d.robot.isNull());
        QCOMPARE(d.dogFurDark, shade(u"#8b5a2b", -0.25));
        QVERIFY(d.skin != QLatin1String("#000000"));
        const CharSpec r = charSpec("x", "agent", {}, {}, {}, lookOf("{'robot':'#7d8cff','beard':'full','gl':true}"));
        QCOMPARE(r.robot, QStringLiteral("#7d8cff"));
        QCOMPARE(r.shirt, QStringLiteral("#7d8cff"));
        QCOMPARE(r.pants, shade(u"#7d8cff", -0.35));
        QCOMPARE(r.skin, QStringLiteral("#c9d1dc"));
        QCOMPARE(r.shoes, QStringLiteral("#3a3f4c"));
        QVERIFY(r.beard.isEmpty() && !r.glasses && !r.headset);
        // A null dog counts as no dog, so the robot is used. Testing only whether the key is
        // present would choose wrongly here.
        const CharSpec n = charSpec("x", "agent", {}, {}, {}, lookOf("{'dog':null,'robot':'#123456'}"));
        QCOMPARE(n.robot, QStringLiteral("#123456"));
    }

    // Once a look map is given, even an empty one, a missing glasses or long hair flag means false
    // and the random draw no longer counts. The headset differs: an agent keeps it unless hp is
    // false, and hp true gives a person none.
    void lookFlags_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("look");
        QTest::addColumn<bool>("headset");
        QTest::addColumn<bool>("glasses");
        QTest::addColumn<bool>("longHair");
        QTest::newRow("agent keeps headset") << "agent" << QByteArray("{}") << true << false << false;
        QTest::newRow("hp false removes") << "agent" << QByteArray("{'hp':false}") << false << false << false;
        QTest::newRow("hp true adds none") << "person" << QByteArray("{'hp':true}") << false << false << false;
        QTest::newRow("gl and f") << "person" << QByteArray("{'gl':true,'f':true}") << false << true << true;
        QTest::newRow("gl text is not true") << "person" << QByteArray("{'gl':'true'}") << false << false << false;
    }
    void lookFlags() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, look);
        QFETCH(bool, headset);
        QFETCH(bool, glasses);
        QFETCH(bool, longHair);
        // A seed whose random draw gives glasses and long hair, so "missing means false" shows.
        QString seed;
        // The search uses the same kind as the test row and ends only when a seed draws both
        // features. With any other seed the expected false values could come from the draw itself
        // and prove nothing.
        for (int i = 0; seed.isEmpty(); ++i) {
            const CharSpec r = charSpec(QString::number(i), kind);
            if (r.glasses && r.longHair) seed = QString::number(i);
        }
        const CharSpec s = charSpec(seed, kind, {}, {}, {}, lookOf(look));
        QCOMPARE(s.headset, headset);
        QCOMPARE(s.glasses, glasses);
        QCOMPARE(s.longHair, longHair);
    }

    // Odd values in a look map must still give a usable look: a fractional style loses its
    // fraction (2.7 becomes 2), and a beard that is not text is kept as its text form.
    void lookValues() {
        const CharSpec a = charSpec("s", "person", {}, {}, {}, lookOf("{'hs':2.7,'beard':'full','skin':'#abcdef','hair':'#zzz'}"));
        QCOMPARE(a.hairStyle, 2);
        QCOMPARE(a.beard, QStringLiteral("full"));
        QCOMPARE(a.skin, QStringLiteral("#abcdef"));
        QCOMPARE(a.hair, QStringLiteral("#999999"));  // unreadable colour: grey, not a failed bake
        // A large style number is kept as it is, not clamped or wrapped, so the drawing code has
        // to cope with it. The last check of this test draws such a head.
        QCOMPARE(charSpec("s", "person", {}, {}, {}, lookOf("{'hs':9}")).hairStyle, 9);
        const CharSpec plain = charSpec("s", "person");
        // A style that is not a number is ignored.
        QCOMPARE(charSpec("s", "person", {}, {}, {}, lookOf("{'hs':'wavy'}")).hairStyle, plain.hairStyle);
        QCOMPARE(charSpec("s", "person", {}, {}, {}, lookOf("{'beard':true}")).beard, QStringLiteral("true"));
        QVERIFY(!drawCharFrame(charSpec("s", "person", {}, {}, {}, lookOf("{'hs':9,'f':true}")), u"down", u"stand", 0, 0).data.empty());
    }

    // Several seeds are tried because jacket and tie can also come from the random draw, and one
    // seed might match by luck.
    void visitorUniformAccent() {
        for (int i = 0; i < 8; ++i) {
            const QString seed = QStringLiteral("v%1").arg(i);
            QVERIFY(charSpec(seed, "person", {}, {}, true).jacket);
            // Even an empty look map switches off the visitor's automatic jacket; only jk brings
            // it back.
            QVERIFY(!charSpec(seed, "person", {}, {}, true, lookOf("{}")).jacket);
            QVERIFY(charSpec(seed, "person", {}, {}, false, lookOf("{'jk':true}")).jacket);
            // The uniform wins over both the shirt in the look map and the tint colour. The
            // request's first colour, #3f6fb5, ends up on the badge instead.
            const CharSpec u = charSpec(seed, "person", "#3f6fb5", "#57b8ff", {}, lookOf("{'shirt':'#ff0000'}"), true);
            QCOMPARE(u.shirt, QStringLiteral("#3f5f8c"));
            QCOMPARE(u.pants, QStringLiteral("#34465f"));
            QCOMPARE(u.shoes, QStringLiteral("#1f2428"));
            QVERIFY(!u.tie && !u.jacket && u.uniform);
            QCOMPARE(u.badge, QStringLiteral("#3f6fb5"));
            QCOMPARE(charSpec(seed, "person", {}, {}, {}, {}, true, "#3f7f5a").shirt, QStringLiteral("#3f7f5a"));
        }
        const CharSpec plain = charSpec("tint", "person");
        // Without a uniform or a look map, the tint is mixed into the drawn shirt at 55 percent,
        // so the seed's own shirt still shows through.
        QCOMPARE(charSpec("tint", "person", {}, "#57b8ff").shirt, mix(plain.shirt, u"#57b8ff", 0.55));
    }

    void frames() {
        const CharSpec s = charSpec("frames", "person", "#3f9a5a");
        const auto st = strip(s);
        QCOMPARE(int(st.size()), 108);
        // Width and height are checked in one number: 16 * 100 + 26 = 1626.
        for (const Px& p : st) QCOMPARE(p.w * 100 + p.h, 1626);
        // Strides 0 and 2 are the same picture in every direction, so the four-step walk has three
        // distinct frames.
        for (int row = 0; row < 4; ++row) QCOMPARE(st[size_t(row * 27)], st[size_t(row * 27 + 2)]);
        // The right row must be the left row mirrored, pixel for pixel, so anything drawn on one
        // side only changes sides as well.
        for (int c = 0; c < 27; ++c) QCOMPARE(st[size_t(81 + c)], st[size_t(54 + c)].flipX());
        // Seated facing up or sideways: no legs below the seat.
        for (int row : {1, 2, 3})
            for (int col : {14, 15, 16, 18}) QVERIFY2(rowsEmpty(st[size_t(row * 27 + col)], 22, 25), qPrintable(QString::number(row * 27 + col)));
        // Seated facing down: shoes on row o + 21 = 23.
        QCOMPARE(st[14].at(5, 23), pxColor(s.shoes));
        // Standing: sole shadow on row 23.
        QCOMPARE(st[4].at(4, 23), pxColor(shade(s.shoes, -0.3)));
        // Strides 1 and 3 lift opposite legs.
        QVERIFY(!(st[1] == st[3]));
        QVERIFY(!(st[1] == st[0]));
    }

    // The flag is set by hand after charSpec, so the result does not depend on the seed's draw. It
    // also shows that drawCharFrame reads the jacket flag when it draws.
    void sleeves() {
        CharSpec s = charSpec("sleeve", "person");
        s.jacket = true;
        QCOMPARE(drawCharFrame(s, u"down", u"stand", 0, 0).at(3, 12), chInk("#33384a"));
        QCOMPARE(drawCharFrame(s, u"left", u"stand", 0, 0).at(7, 13), chInk("#33384a"));
        s.jacket = false;
        QCOMPARE(drawCharFrame(s, u"down", u"stand", 0, 0).at(3, 12), pxColor(s.shirtDark));
    }

    void robotAndDogFrames() {
        const CharSpec r = charSpec("r", "agent", {}, {}, {}, lookOf("{'robot':'#7d8cff','beard':'full','gl':true}"));
        const Px down = drawCharFrame(r, u"down", u"stand", 0, 0);
        QCOMPARE(down.at(7, 0), chInk("#ff5e8e"));  // antenna light
        QCOMPARE(down.at(6, 6), chInk("#5af2d6"));  // visor eye
        const CharSpec d = charSpec("d", "agent", {}, {}, {}, lookOf("{'dog':'#8b5a2b'}"));
        const Px awake = drawCharFrame(d, u"down", u"stand", 0, 0);
        const Px asleep = drawCharFrame(d, u"down", u"sleep", 0, 0);
        QCOMPARE(awake.at(6, 8), chInk("#1d1a2a"));
        QCOMPARE(asleep.at(5, 10), pxColor(d.dogFurDark));  // eyes closed, seated 2 rows lower
        // The dog's talk must really move: its two alternate frames may not be equal.
        QVERIFY(!(drawCharFrame(d, u"left", u"talk", 0, 0) == drawCharFrame(d, u"left", u"talk", 0, 1)));
        QCOMPARE(drawCharFrame(d, u"right", u"walk", 1, 0), drawCharFrame(d, u"left", u"walk", 1, 0).flipX());
    }

    void stripSheets() {
        OfficePictures pictures;
        const struct { const char* name; CharSpec who; } looks[] = {
            {"agent", charSpec("pexo", "agent", "#57b8ff")},
            {"person", charSpec("p12", "person", "#c47dff", "#c47dff")},
            {"uniform", charSpec("p3", "person", "#3f9a5a", {}, {}, {}, true, "#3f7f5a")},
            {"visitor", charSpec("visitante_1", "person", "#57b8ff", "#57b8ff", true)},
            {"robot", charSpec("r", "agent", {}, {}, {}, lookOf("{'robot':'#7d8cff'}"))},
            {"dog", charSpec("d", "agent", {}, {}, {}, lookOf("{'dog':'#c99a4b'}"))},
            {"bearded", charSpec("b", "person", {}, {}, {}, lookOf("{'beard':'full','hs':4,'gl':true,'jk':true}"))},
        };
        // Seven looks of 108 frames follow each other. At 27 pictures a row, each look fills four
        // rows of the sheet, one for each direction.
        std::vector<OSprite> all;
        for (const auto& l : looks) {
            const auto st = strip(l.who);
            for (size_t i = 0; i < st.size(); ++i) all.emplace_back(QString(), st[i]);
        }
        QVERIFY(QFileInfo::exists(pictures.save(spriteSheet(all, 27, 3), "office_char_strips_x3")));
        // The close-up takes 14 frames each of the agent facing down, the agent facing left (from
        // 54) and the bearded person facing down (from 108 * 6 = 648). These offsets depend on the
        // order of the looks table.
        std::vector<OSprite> close(all.begin(), all.begin() + 14);
        close.insert(close.end(), all.begin() + 54, all.begin() + 68);
        close.insert(close.end(), all.begin() + 108 * 6, all.begin() + 108 * 6 + 14);
        QVERIFY(QFileInfo::exists(pictures.save(spriteSheet(close, 14, 6), "office_char_close_x6")));
    }
};

QUILTA_TEST(OfficeCharsTest)
#include "test_office_chars.moc"
