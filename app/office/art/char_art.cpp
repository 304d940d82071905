/*
 * Turns a seed and optional settings into a character's look, and draws that character as 16 by 26
 * pixel frames. charSpec() resolves the colours and features once into a CharSpec, and
 * drawCharFrame() only reads it, painting legs, torso, arms and head in that order. Frames are
 * numbered as a sheet with one row per direction and one column per pose entry: charPoseIndex()
 * goes from names to a number, and the numbered drawCharFrame() goes back. Both rely on the order
 * of kPoseTable and charDirection(). Right-facing frames are left-facing ones mirrored, and dogs
 * are handed to a separate routine.
 */
#include "office/art/char_art.h"

#include "office/art/furniture_art.h"

#include <QtCore/QJsonValue>

#include <cmath>

namespace quilta::office {

namespace {

// The order and length of these palettes are part of a seed's result: charPick() scales its draw
// by the length, so adding or moving an entry recolours characters that already exist.
const char* const kSkins[] = {"#f7d7bd", "#f0c29f", "#e0a77c", "#c98a5c", "#a86b43", "#7c4b2f"};
const char* const kHairs[] = {"#2a2230", "#3d2a22", "#5e3a24", "#8b5a2b", "#c99a4b", "#e6cf86",
                              "#9b3b2b", "#39476e", "#d8d2cc", "#6b3b6e", "#1f3b3a"};
const char* const kAgentShirts[] = {"#4f7cff", "#ff7a59", "#36c2a4", "#f2c14e", "#b06cff", "#ff5e8e", "#57b8ff",
                                    "#8bd450", "#ff9f43", "#5ad1e6", "#e86a5a", "#7d8cff", "#ffcf5a", "#3fbf7f",
                                    "#c47dff", "#ff8fb1", "#46a0d9", "#e0b04a", "#64d6a8", "#f06f3e"};
const char* const kPersonShirts[] = {"#e9eef6", "#c9d6e8", "#f2e6d8", "#d8e8dc", "#3e5878",
                                     "#5b6b7d", "#8a6f8f", "#ece2c6", "#b8c9d9", "#7e9a86"};
const char* const kTrousers[] = {"#2d3346", "#3a3046", "#4a4a58", "#26354a", "#5a4a3a", "#33404a"};

template <size_t N>
QString charPick(ARng& r, const char* const (&palette)[N]) {
    // Uses exactly one draw. With six colours a draw of 0.5 gives floor(3.0), index 3. The min()
    // keeps the index inside the array should a draw ever reach 1.
    return QLatin1String(palette[std::min(N - 1, size_t(std::floor(r() * double(N))))]);
}

// The text form of a look value: texts as they are, true/false, numbers in their short form.
QString lookText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers print without a fraction, so 3.0 becomes "3". The 1e15 limit keeps the
        // cast to qint64 in range and exact; larger or fractional values take the 17-digit form.
        if (d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

// Only a missing key or a JSON null counts as absent. false, 0 and an empty text are present, so a
// "dog" key set to false still selects the dog branch in charSpec().
bool lookPresent(const QJsonObject& look, QLatin1StringView key) {
    const QJsonValue v = look.value(key);
    return !v.isUndefined() && !v.isNull();
}

QString lookColour(const QJsonObject& look, QLatin1StringView key) {
    return artColour(lookText(look.value(key)));
}

// An entry's position is its column in the frame sheet, so inserting or reordering entries
// renumbers frames. Column 4 must stay "stand", since charPoseIndex() falls back to it by number.
// The fields are pose, step and alt.
const OPoseColumn kPoseTable[kPoseColumns] = {
    {"walk", 0, 0},  {"walk", 1, 0},  {"walk", 2, 0},  {"walk", 3, 0},  {"stand", 0, 0}, {"carry", 0, 0},
    {"carry", 1, 0}, {"carry", 2, 0}, {"carry", 3, 0}, {"talk", 0, 0},  {"talk", 0, 1},  {"drink", 0, 0},
    {"drink", 0, 1}, {"phone", 0, 0}, {"sit", 0, 0},   {"read", 0, 0},  {"type", 0, 0},  {"type", 0, 1},
    {"sleep", 0, 0}, {"eat", 0, 0},   {"eat", 0, 1},   {"bench", 0, 0}, {"bench", 0, 1}, {"wave", 0, 0},
    {"wave", 0, 1},  {"cheer", 0, 0}, {"cheer", 0, 1},
};

// Read from the table, so a pose gains a second frame by getting an entry with alt 1: true for
// "talk", false for "phone".
bool poseHasAlt(QStringView pose) {
    for (const auto& c : kPoseTable)
        if (c.alt && pose == QLatin1StringView(c.pose)) return true;
    return false;
}

// These poses lower the body by two pixels and share the folded legs. "eat" is lowered as well but
// has its own legs, and "bench" is not in the set, so it gets the standing ones.
bool isSeated4(QStringView pose) {
    return pose == u"sit" || pose == u"type" || pose == u"sleep" || pose == u"read";
}

}  // namespace

CharSpec charSpec(const QString& seed, const QString& kind, const QString& color, const QString& accent,
                  std::optional<bool> visitor, const std::optional<QJsonObject>& look, bool uniform,
                  const QString& uniformColor) {
    // Settings are applied in layers, and later ones win: seeded draws, then visitor, look, robot
    // colours, and finally uniform or accent. The shades at the end are derived from whatever
    // colours are left.
    CharSpec s;
    s.kind = kind;
    // This generator is the only source of chance, and its draws are consumed in a fixed order.
    // Adding, removing or moving an r() call shifts all later draws and changes the features of
    // existing seeds.
    ARng r = arng(ahash(QStringView(seed)));
    const bool agent = kind == QLatin1String("agent");
    const bool person = kind == QLatin1String("person");
    s.skin = charPick(r, kSkins);
    s.hair = charPick(r, kHairs);
    s.hairStyle = int(std::floor(r() * 7));
    s.shirt = agent ? charPick(r, kAgentShirts) : charPick(r, kPersonShirts);
    s.pants = charPick(r, kTrousers);
    s.shoes = r() < 0.5 ? QStringLiteral("#2a2228") : QStringLiteral("#5a3b2b");
    s.glasses = r() < 0.22;
    // Only a person spends draws on tie and jacket. The draw for longHair is therefore the tenth
    // for a person and the eighth for other kinds.
    s.tie = person ? r() < 0.3 : false;
    s.jacket = person ? r() < 0.35 : false;
    s.headset = agent;
    s.longHair = r() < 0.45;
    if (!color.isNull()) s.badge = artColour(color);
    // A visitor value of false also counts and takes away a seeded jacket. A look without "dog" or
    // "robot" overrides this again through "jk".
    if (visitor) s.jacket = *visitor;
    if (look) {
        const QJsonObject& m = *look;
        // "dog" wins over "robot", and either one makes the remaining look keys irrelevant.
        if (lookPresent(m, QLatin1StringView("dog"))) {
            s.dog = lookColour(m, QLatin1StringView("dog"));
        } else if (lookPresent(m, QLatin1StringView("robot"))) {
            s.robot = lookColour(m, QLatin1StringView("robot"));
        } else {
            if (lookPresent(m, QLatin1StringView("skin"))) s.skin = lookColour(m, QLatin1StringView("skin"));
            if (lookPresent(m, QLatin1StringView("hair"))) s.hair = lookColour(m, QLatin1StringView("hair"));
            const QJsonValue hs = m.value(QLatin1StringView("hs"));
            // A style that is not a number is ignored rather than failing the whole bake.
            if (hs.isDouble()) {
                // Converting a double outside int's range is undefined, so it is clamped first:
                // 2.7 gives 2 and 3e12 gives 1000000000.
                const double d = std::clamp(hs.toDouble(), -1e9, 1e9);
                s.hairStyle = int(std::trunc(d));
            }
            // A missing "f", "gl" or "jk" turns the feature off, whereas a missing skin, hair or
            // shirt keeps the seeded colour. Only a real JSON true counts, not 1 or "true". The
            // headset works the other way round: it is kept unless "hp" is exactly false.
            s.longHair = m.value(QLatin1StringView("f")) == QJsonValue(true);
            s.glasses = m.value(QLatin1StringView("gl")) == QJsonValue(true);
            s.beard = lookPresent(m, QLatin1StringView("beard")) ? lookText(m.value(QLatin1StringView("beard"))) : QString("");
            if (lookPresent(m, QLatin1StringView("shirt"))) s.shirt = lookColour(m, QLatin1StringView("shirt"));
            s.jacket = m.value(QLatin1StringView("jk")) == QJsonValue(true);
            if (m.value(QLatin1StringView("hp")) == QJsonValue(false)) s.headset = false;
        }
    }
    // Runs after the look so that the body colour replaces the seeded clothes. A uniform further
    // down still replaces shirt, trousers and shoes.
    if (!s.robot.isNull()) {
        s.shirt = s.robot;
        s.pants = shade(s.robot, -0.35);
        s.skin = QStringLiteral("#c9d1dc");
        s.shoes = QStringLiteral("#3a3f4c");
        s.glasses = false;
        s.beard = QString("");
        s.headset = false;
    }
    // The human fields remain filled in, but drawCharFrame() tests dog first and does not paint
    // them.
    if (!s.dog.isNull()) {
        s.dogFur = s.dog;
        s.dogFurDark = shade(s.dog, -0.25);
        s.dogFurLight = shade(s.dog, 0.22);
    }
    // A uniform removes jacket and tie and ignores the accent, which is mixed only into ordinary
    // shirts. The cap takes the last draw, so it disturbs no other feature.
    if (uniform) {
        s.uniform = true;
        s.shirt = uniformColor.isNull() ? QStringLiteral("#3f5f8c") : artColour(uniformColor);
        s.pants = QStringLiteral("#34465f");
        s.jacket = false;
        s.tie = false;
        s.cap = r() < 0.55;
        s.shoes = QStringLiteral("#1f2428");
    } else if (!accent.isNull()) {
        s.shirt = mix(s.shirt, artColour(accent), 0.55);
    }
    // Has to stay last: derived any earlier, the shades would belong to a shirt, skin or trouser
    // colour that a look, robot or uniform has since replaced.
    s.shirtDark = shade(s.shirt, -0.24);
    s.shirtLight = shade(s.shirt, 0.22);
    s.pantsDark = shade(s.pants, -0.25);
    s.skinDark = shade(s.skin, -0.16);
    s.hairDark = shade(s.hair, -0.28);
    s.hairLight = shade(s.hair, 0.25);
    return s;
}

// Out-of-range columns are clamped rather than rejected: -3 gives column 0, the first walk step.
const OPoseColumn& poseColumn(int column) { return kPoseTable[std::clamp(column, 0, kPoseColumns - 1)]; }

const char* charDirection(int row) {
    // The order fixes the sheet's rows, for charPoseIndex() and the numbered drawCharFrame()
    // alike.
    static const char* const rows[4] = {"down", "up", "left", "right"};
    return rows[std::clamp(row, 0, 3)];
}

// An unknown direction uses row 0 (down) and an unknown pose uses the stand column, so a valid
// frame number always comes back. "left", "walk", step 5 gives row 2 and step 5 & 3 = 1, hence 2 *
// kPoseColumns + 1.
int charPoseIndex(QStringView direction, QStringView pose, int step, int alt) {
    int row = 0;
    for (int i = 1; i < 4; ++i)
        if (direction == QLatin1StringView(charDirection(i))) row = i;
    const bool stepped = pose == u"walk" || pose == u"carry";
    // A nonzero alt is dropped for poses without a second frame. "phone" with alt 1 then still
    // finds its single column instead of ending at "stand".
    const bool hasAlt = alt != 0 && poseHasAlt(pose);
    for (int c = 0; c < kPoseColumns; ++c) {
        const OPoseColumn& col = kPoseTable[c];
        if (pose != QLatin1StringView(col.pose)) continue;
        if (stepped && col.step != (step & 3)) continue;
        if (alt == 0 && col.alt) continue;
        if (hasAlt && !col.alt) continue;
        return row * kPoseColumns + c;
    }
    return row * kPoseColumns + 4;
}

namespace {

// Shared state for painting one frame. It holds references to the pixels and the spec, so it must
// not outlive the drawCharFrame() call that fills it. w1, w3 and g are 0 or 1 and serve both as
// flags and as pixel amounts in the coordinates.
struct CharFrameCtx {
    Px& p;
    const CharSpec& s;
    QStringView dir;  // "down", "up" or "left"
    QStringView pose;
    int o, w1, w3, g;
    QString sleeve, sole;
    // The offset o is added here, so the part painters use standing coordinates throughout: with o
    // = 2, a y of 18 lands on pixel row 20.
    void r(int x, int y, int w, int h, const QString& c) const { R(p, x, o + y, w, h, c); }
    void r(int x, int y, int w, int h, const char* c) const { R(p, x, o + y, w, h, c); }
};

void charLegs(const CharFrameCtx& c) {
    const CharSpec& s = c.s;
    const bool walkStride = c.w1 || c.w3;
    if (isSeated4(c.pose)) {
        // Seated legs are painted only when seen from the front; from the side or behind nothing
        // is drawn for them.
        if (c.dir != u"down") return;
        c.r(4, 18, 8, 2, s.pants);
        c.r(7, 18, 1, 2, s.pantsDark);
        c.r(5, 20, 2, 2, s.pants);
        c.r(9, 20, 2, 2, s.pants);
        c.r(5, 21, 2, 1, s.shoes);
        c.r(9, 21, 2, 1, s.shoes);
    } else if (c.pose == u"eat") {
        c.r(4, 18, 8, 2, s.pants);
        c.r(5, 20, 2, 1, s.pants);
        c.r(9, 20, 2, 1, s.pants);
        c.r(5, 21, 2, 1, s.shoes);
        c.r(9, 21, 2, 1, s.shoes);
    } else if (c.dir == u"left" && walkStride) {
        // Both side strides have the same outline. Swapping the light and dark trouser tones is
        // what makes the legs appear to alternate between steps 1 and 3.
        const QString& front = c.w1 ? s.pantsDark : s.pants;
        const QString& back = c.w1 ? s.pants : s.pantsDark;
        c.r(8, 18, 3, 1, front);
        c.r(9, 19, 2, 2, front);
        c.r(10, 21, 2, 1, front);
        c.r(10, 22, 3, 1, s.shoes);
        c.r(5, 18, 3, 1, back);
        c.r(4, 19, 3, 2, back);
        c.r(3, 21, 3, 1, back);
        c.r(2, 22, 4, 1, s.shoes);
    } else if (c.dir == u"left") {
        c.r(6, 18, 4, 4, s.pants);
        c.r(8, 18, 1, 4, s.pantsDark);
        c.r(5, 22, 5, 1, s.shoes);
        c.r(5, 23, 5, 1, c.sole);
    } else {
        // A lifted leg is one pixel shorter, its shoe moves up with it and it loses its sole. On
        // step 1 the leg at x 5 is 3 high, its shoe sits at y 21 instead of 22, and only the other
        // foot has a sole.
        c.r(5, 18, 3, 4 - c.w1, s.pants);
        c.r(8, 18, 3, 4 - c.w3, s.pants);
        c.r(7, 18, 1, 4, s.pantsDark);
        c.r(4, 22 - c.w1, 4, 1, s.shoes);
        c.r(8, 22 - c.w3, 4, 1, s.shoes);
        if (c.w1 == 0) c.r(4, 23, 4, 1, c.sole);
        if (c.w3 == 0) c.r(8, 23, 4, 1, c.sole);
    }
}

void charTorso(const CharFrameCtx& c) {
    const CharSpec& s = c.s;
    if (c.dir == u"left") {
        // The side view stops after shirt and jacket, so tie, badge, uniform stripes and the
        // agent's pixels do not appear in it.
        c.r(5, 11, 6, 7, s.shirt);
        c.r(9, 11, 2, 7, s.shirtDark);
        c.r(5, 11, 1, 6, s.shirtLight);
        if (s.jacket) c.r(5, 11, 2, 7, "#3a3f52");
        return;
    }
    // Later rectangles cover earlier ones, so the order below is the layering: shirt, uniform or
    // jacket, tie, then small details.
    c.r(4, 11, 8, 7, s.shirt);
    c.r(4, 17, 8, 1, s.shirtDark);
    c.r(11, 11, 1, 6, s.shirtDark);
    c.r(4, 11, 1, 6, s.shirtLight);
    if (c.dir == u"up") {
        if (s.jacket) c.r(4, 11, 8, 7, "#3a3f52");
        if (s.uniform) c.r(4, 13, 8, 1, "#f2c14e");
        return;
    }
    c.r(7, 11, 1, 1, s.skinDark);
    c.r(8, 11, 1, 1, s.skinDark);
    if (s.uniform) {
        c.r(4, 13, 8, 1, "#f2c14e");
        c.r(7, 12, 1, 6, "#2f4766");
    }
    if (s.jacket) {
        // The panels cover x 4 to 6 and 9 to 11, leaving a pale strip at x 7 and 8. The tie is
        // painted afterwards so that it lies on this strip.
        c.r(4, 11, 3, 7, "#3a3f52");
        c.r(9, 11, 3, 7, "#3a3f52");
        c.r(7, 12, 2, 6, "#e9eef6");
    }
    if (s.tie) {
        c.r(7, 12, 2, 1, "#b8323f");
        c.r(7, 13, 2, 3, "#d4434f");
    }
    if (s.kind == QLatin1String("agent")) {
        c.r(10, 13, 1, 1, "#ffffff");
        c.r(9, 13, 1, 1, "#5af2d6");
    }
    if (!s.badge.isNull()) {
        c.r(5, 12, 1, 1, s.badge);
        c.r(5, 13, 1, 1, "#f6f2e8");
        c.r(6, 13, 1, 1, s.badge);
        c.r(5, 14, 1, 1, s.badge);
        c.r(6, 14, 1, 1, "#f6f2e8");
    }
}

// Branches run from special to general, and each group returns: raised arms for all directions,
// then the side view, then the back, and last the front. A new pose has to be placed before the
// plain hanging arms of its direction, or it will get those.
void charArms(const CharFrameCtx& c) {
    const CharSpec& s = c.s;
    const QString& sl = c.sleeve;
    const int g = c.g, w1 = c.w1, w3 = c.w3;
    const QStringView pose = c.pose;
    if (pose == u"wave" || pose == u"cheer") {
        if (c.dir == u"left") {
            c.r(4, 11, 2, 2, sl);
            c.r(2, 6, 1, 6, sl);
            c.r(1 - g, 3, 2, 3, s.skin);
            if (pose == u"cheer") {
                c.r(11, 6, 1, 6, sl);
                c.r(11, 3 + g, 2, 3, s.skin);
            }
        } else if (pose == u"cheer") {
            c.r(3, 10, 1, 2, sl);
            c.r(12, 10, 1, 2, sl);
            c.r(2, 5, 1, 6, sl);
            c.r(13, 5, 1, 6, sl);
            c.r(1, 2 - g, 2, 3, s.skin);
            c.r(13, 2 - g, 2, 3, s.skin);
        } else if (c.dir == u"down") {
            // The front view raises the arm at x 13 and the back view the one at x 2, which is the
            // same arm seen from the other side. g shifts the hand by one pixel between the two
            // frames.
            c.r(3, 11, 1, 6, sl);
            c.r(3, 17, 1, 1, s.skin);
            c.r(12, 10, 1, 2, sl);
            c.r(13, 5, 1, 6, sl);
            c.r(13 + g, 2, 2, 3, s.skin);
        } else {
            c.r(12, 11, 1, 6, sl);
            c.r(12, 17, 1, 1, s.skin);
            c.r(3, 10, 1, 2, sl);
            c.r(2, 5, 1, 6, sl);
            c.r(1 - g, 2, 2, 3, s.skin);
        }
        return;
    }
    if (c.dir == u"left") {
        // The figure faces left, so step 1 swings the arm forward to x 4 and step 3 swings it back
        // to x 9 and 10.
        if (w1) {
            c.r(6, 12, 2, 3, sl);
            c.r(4, 14, 2, 2, sl);
            c.r(4, 16, 2, 1, s.skin);
        } else if (w3) {
            c.r(7, 12, 2, 3, sl);
            c.r(9, 14, 2, 2, sl);
            c.r(10, 16, 2, 1, s.skin);
        } else if (pose == u"talk" && g) {
            c.r(6, 12, 2, 2, sl);
            c.r(4, 11, 2, 2, sl);
            c.r(3, 10, 2, 1, s.skin);
        } else if (pose == u"carry") {
            c.r(5, 13, 4, 2, sl);
            c.r(2, 13, 3, 2, s.skin);
            c.r(1, 11, 4, 2, "#f6f2e8");
        } else {
            c.r(7, 12, 2, 5, sl);
            c.r(7, 17, 2, 1, s.skin);
        }
        return;
    }
    if (c.dir == u"up") {
        if (pose == u"type" || pose == u"bench") {
            // g moves the arms in opposite directions: one goes from y 12 to 13 while the other
            // goes from 13 to 12, so the two frames alternate.
            c.r(3, 12 + g, 1, 4, sl);
            c.r(12, 13 - g, 1, 4, sl);
            c.r(4, 16 + g, 1, 1, sl);
            c.r(11, 17 - g, 1, 1, sl);
        } else if (pose == u"sleep") {
            c.r(3, 11, 1, 3, sl);
            c.r(12, 11, 1, 3, sl);
            c.r(2, 9, 2, 2, sl);
            c.r(12, 9, 2, 2, sl);
        } else if (pose == u"read" || pose == u"sit") {
            c.r(3, 12, 1, 4, sl);
            c.r(12, 12, 1, 4, sl);
            c.r(4, 16, 1, 1, sl);
            c.r(11, 16, 1, 1, sl);
        } else {
            // Poses that hold something, such as "drink", "phone" and "carry", also end here,
            // because the body hides the object from behind.
            c.r(3, 11, 1, 6 - w1, sl);
            c.r(12, 11, 1, 6 - w3, sl);
            c.r(3, 17 - w1, 1, 1, s.skin);
            c.r(12, 17 - w3, 1, 1, s.skin);
        }
        return;
    }
    if (pose == u"drink" || pose == u"eat") {
        // Eating and drinking share the same arms and differ only in this one pixel. With g set,
        // the held item rises from y 13 to y 8.
        const char* cup = pose == u"eat" ? "#e0a84a" : "#6b3e22";
        c.r(3, 11, 1, 6, sl);
        c.r(3, 17, 1, 1, s.skin);
        if (g) {
            c.r(12, 11, 1, 2, sl);
            c.r(10, 9, 2, 2, s.skin);
            c.r(9, 8, 2, 2, "#f6f2e8");
            c.r(9, 8, 1, 1, cup);
        } else {
            c.r(12, 11, 1, 4, sl);
            c.r(10, 14, 2, 1, s.skin);
            c.r(9, 13, 2, 2, "#f6f2e8");
            c.r(9, 13, 1, 1, cup);
        }
    } else if (pose == u"phone") {
        c.r(3, 11, 1, 6, sl);
        c.r(3, 17, 1, 1, s.skin);
        c.r(12, 9, 1, 4, sl);
        c.r(12, 7, 2, 2, s.skin);
        c.r(13, 6, 1, 3, "#2b2f3b");
    } else if (pose == u"talk" && g) {
        c.r(3, 11, 1, 6, sl);
        c.r(3, 17, 1, 1, s.skin);
        c.r(12, 10, 2, 3, sl);
        c.r(13, 8, 2, 2, s.skin);
    } else if (pose == u"carry") {
        c.r(3, 12, 1, 3, sl);
        c.r(12, 12, 1, 3, sl);
        c.r(4, 14, 8, 1, s.skin);
        c.r(4, 12, 8, 2, "#f6f2e8");
        c.r(5, 12, 1, 1, "#c9d6e8");
    } else if (isSeated4(pose)) {
        // g is not used here, so "type" has the same arms in both of its frames when seen from the
        // front.
        c.r(3, 11, 1, 5, sl);
        c.r(12, 11, 1, 5, sl);
        c.r(4, 16, 1, 1, s.skin);
        c.r(11, 16, 1, 1, s.skin);
    } else {
        // The arm opposite the lifted leg shortens: on step 1 the leg at x 5 is raised and the arm
        // at x 12 is drawn 5 high instead of 6.
        c.r(3, 11, 1, 6 - w3, sl);
        c.r(12, 11, 1, 6 - w1, sl);
        c.r(3, 17 - w3, 1, 1, s.skin);
        c.r(12, 17 - w1, 1, 1, s.skin);
    }
}

}  // namespace

// Unknown directions are drawn as "down" and unknown poses as standing, matching the fallbacks of
// charPoseIndex().
Px drawCharFrame(const CharSpec& who, QStringView direction, QStringView pose, int step, int alt) {
    if (!who.dog.isNull()) return _drawDogFrame(who, direction, pose, step, alt);
    const bool right = direction == u"right";
    const QStringView dir = right ? QStringView(u"left")
                            : (direction == u"up" || direction == u"left") ? direction
                                                                            : QStringView(u"down");
    const bool walk = pose == u"walk";
    // Only steps 1 and 3 are strides. Steps 0 and 2 leave both flags at 0 and draw the same
    // upright figure.
    const int w1 = walk && (step & 3) == 1 ? 1 : 0;
    const int w3 = walk && (step & 3) == 3 ? 1 : 0;
    int o = 0;
    // A stride lifts the whole body by one pixel, which gives the walk its bob. Seated and eating
    // figures sink by two, so their shoes at y 21 land on row 23, level with a standing figure's
    // soles.
    if (w1 || w3) o = -1;
    else if (isSeated4(pose) || pose == u"eat") o = 2;
    // The head has its own offset so that it can sink further in sleep: 2 + 3 = 5 rows, while the
    // torso stays at 2.
    const int h = pose == u"sleep" ? o + 3 : o;
    Px p(16, 26);
    CharFrameCtx c{p, who, dir, pose, o, w1, w3, alt != 0 ? 1 : 0,
                   who.jacket ? QStringLiteral("#33384a") : who.shirtDark, shade(who.shoes, -0.3)};
    // The order is the layering: arms lie over the torso and the head over both. outline() comes
    // after all parts, so it works on the finished figure rather than on single pieces.
    charLegs(c);
    charTorso(c);
    charArms(c);
    _drawHead(p, who, dir, h);
    p.outline();
    // Mirroring the finished frame flips everything on it, so right-facing frames need no
    // coordinates of their own.
    return right ? p.flipX() : p;
}

Px drawCharFrame(const CharSpec& who, int n) {
    // Undoes charPoseIndex(): the remainder is the column and the quotient the row. Numbers past
    // the last row are drawn as "right", because charDirection() clamps.
    const OPoseColumn& c = poseColumn(n % kPoseColumns);
    return drawCharFrame(who, QString::fromLatin1(charDirection(n / kPoseColumns)), QString::fromLatin1(c.pose), c.step, c.alt);
}

}  // namespace quilta::office
