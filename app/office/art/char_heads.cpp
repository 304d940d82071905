// Heads, hair, beards, the robot head and the dog frame of the character frames.
#include "office/art/char_art.h"

namespace quilta::office {

namespace {

// Rectangles with rows counted from the head offset.
struct HeadPen {
    // Borrowed from the caller, so a pen must not outlive the picture it draws on. The drawing
    // methods can be const because constness does not reach through a reference.
    Px& p;
    // Added to y only; x is a plain picture column. With h = 5, row 8 lands on picture row 13, and
    // row -1, used by some hair styles, on row 4.
    int h;
    void r(int x, int y, int w, int hh, const QString& c) const { R(p, x, h + y, w, hh, c); }
    void r(int x, int y, int w, int hh, const char* c) const { R(p, x, h + y, w, hh, c); }
    void px(int x, int y, const QString& c) const { R(p, x, h + y, 1, 1, c); }
    void px(int x, int y, const char* c) const { R(p, x, h + y, 1, 1, c); }
};

}  // namespace

// Paints nothing for an empty style or a figure seen from behind. A direction other than "up" and
// "left" gets the front view. _drawHead calls this after the face and before the hair, so a beard
// covers the mouth, and hair covers the beard where they meet.
void _drawBeard(Px& p, const CharSpec& s, QStringView dir, int h) {
    if (s.beard.isEmpty() || dir == u"up") return;
    const HeadPen b{p, h};
    const bool full = s.beard == QLatin1String("full"), mustache = s.beard == QLatin1String("mustache");
    if (dir == u"left") {
        if (full) {
            b.r(4, 8, 7, 2, s.hair);
            b.r(5, 10, 5, 1, s.hair);
            b.r(9, 6, 2, 2, s.hair);
            // The block above hides the mouth pixel _drawHead set at (6, 8), so a darker one is
            // put back on top.
            b.px(5, 8, "#7a4a3a");
            b.px(10, 10, s.hairDark);
        } else if (mustache) {
            b.r(3, 8, 3, 1, s.hair);
        } else {
            // A non-empty style other than "full" and "mustache" ends here as separate dark
            // pixels, so a misspelt style still draws stubble.
            for (int x : {5, 7, 9}) b.px(x, 9, s.hairDark);
        }
        return;
    }
    if (full) {
        b.r(3, 6, 1, 4, s.hair);
        b.r(12, 6, 1, 4, s.hair);
        b.r(4, 8, 8, 3, s.hair);
        b.r(5, 11, 6, 1, s.hair);
        // Has to follow the beard block, which covers rows 8 to 10 and with them the mouth on row
        // 9; this repaints the same two pixels.
        b.r(7, 9, 2, 1, "#7a4a3a");
        b.px(4, 10, s.hairDark);
        b.px(11, 10, s.hairDark);
    } else if (mustache) {
        b.r(5, 8, 6, 1, s.hair);
        b.px(5, 9, s.hair);
        b.px(10, 9, s.hair);
    } else {
        for (auto [x, y] : {std::pair{5, 9}, {7, 10}, {9, 9}, {10, 10}, {6, 10}, {4, 9}, {11, 9}}) b.px(x, y, s.hairDark);
    }
}

// Lays down a base shape for the view, then adds style details over it. A style number without a
// branch of its own simply keeps the base shape.
void _drawHair(Px& p, const CharSpec& s, QStringView dir, int h) {
    const HeadPen b{p, h};
    const int st = s.hairStyle;
    // Style 3 is long by itself; the longHair flag lengthens the others except style 5.
    bool longHair = st == 3 || (s.longHair && st != 5);
    // Style 2 with the flag is long only from behind. From the front it has its own side strands,
    // which end on row 7, where long hair would run down to row 11.
    if (dir != u"up" && st == 2) longHair = false;
    if (dir == u"up") {
        b.r(3, 1, 10, 9, s.hair);
        b.r(4, 0, 8, 1, s.hair);
        b.r(3, 9, 10, 1, s.hairDark);
        b.r(5, 1, 4, 1, s.hairLight);
        if (longHair) {
            b.r(4, 10, 8, 2, s.hair);
            b.r(4, 11, 8, 1, s.hairDark);
        }
        if (st == 4) {
            // Hangs below the head to row 13, so it is painted over the dark row 9 and over any
            // long hair.
            b.r(7, 10, 2, 4, s.hair);
            b.px(7, 13, s.hairDark);
        }
        if (st == 6) b.r(6, -1, 4, 2, s.hair);
    } else if (dir == u"down") {
        b.r(3, 1, 10, 4, s.hair);
        b.r(4, 0, 8, 1, s.hair);
        b.px(3, 5, s.hair);
        b.px(12, 5, s.hair);
        b.r(5, 1, 3, 1, s.hairLight);
        if (st == 0) {
            b.r(4, 4, 3, 1, s.hair);
            b.r(9, 4, 3, 1, s.hair);
        }
        if (st == 1) {
            b.px(4, -1, s.hair);
            b.px(8, -1, s.hair);
            b.px(11, 0, s.hair);
            b.r(4, 4, 8, 1, s.hair);
            b.px(6, 5, s.hair);
        }
        if (st == 2) {
            b.r(3, 4, 2, 4, s.hair);
            b.r(11, 4, 2, 4, s.hair);
            b.r(5, 4, 6, 1, s.hair);
        }
        if (longHair) {
            b.r(2, 4, 2, 8, s.hair);
            b.r(12, 4, 2, 8, s.hair);
            b.px(2, 11, s.hairDark);
            b.px(13, 11, s.hairDark);
            b.r(4, 4, 4, 1, s.hair);
        }
        if (st == 4) {
            b.r(4, 4, 8, 1, s.hair);
            b.px(12, 6, s.hair);
            b.px(13, 7, s.hairDark);
        }
        // Repaints rows 1 and 2 in the plain hair colour, which wipes out the highlight set on row
        // 1 above; style 5 therefore looks flat from the front.
        if (st == 5) b.r(3, 1, 10, 2, s.hair);
        if (st == 6) {
            b.r(6, -1, 4, 2, s.hair);
            b.r(4, 4, 8, 1, s.hair);
        }
        // Comes last because the strands of style 2 and of long hair both cover these two pixels;
        // they end up dark for every style.
        b.px(3, 5, s.hairDark);
        b.px(12, 5, s.hairDark);
    } else {
        b.r(4, 1, 9, 4, s.hair);
        b.r(5, 0, 7, 1, s.hair);
        // The face looks towards x = 3, so the back of the head lies at the high columns. This
        // block covers columns 9 to 12 and leaves the eye at column 5 free.
        b.r(9, 4, 4, 5, s.hair);
        b.px(12, 9, s.hairDark);
        b.r(6, 1, 3, 1, s.hairLight);
        b.r(4, 4, 2, 1, s.hair);
        if (longHair) {
            b.r(10, 5, 3, 7, s.hair);
            b.px(12, 11, s.hairDark);
        }
        if (st == 4) {
            b.r(12, 6, 2, 5, s.hair);
            b.px(13, 10, s.hairDark);
        }
        if (st == 1) {
            b.px(6, -1, s.hair);
            b.px(10, -1, s.hair);
        }
        if (st == 6) b.r(9, -1, 4, 2, s.hair);
    }
}

// Replaces the whole human head. The robot text serves as the body colour, and both other body
// tones are derived from it, so one colour is enough to define a robot.
void _drawRobotHead(Px& p, const CharSpec& s, QStringView dir, int h) {
    const HeadPen b{p, h};
    const QString body = s.robot, light = shade(s.robot, 0.25), dark = shade(s.robot, -0.3);
    // Two pixels tall, but in the front and back views the light strip on row 1 later covers the
    // lower one. In profile the body starts on row 2 and both stay visible.
    b.r(7, 0, 1, 2, "#7d8598");
    b.px(7, 0, "#ff5e8e");
    if (dir == u"left") {
        b.r(4, 2, 8, 9, body);
        b.r(4, 2, 8, 1, light);
        b.r(3, 5, 5, 3, "#1b2236");
        b.px(4, 6, "#5af2d6");
        b.r(10, 5, 2, 3, dark);
        return;
    }
    b.r(3, 2, 10, 9, body);
    b.r(4, 1, 8, 1, light);
    b.r(3, 10, 10, 1, dark);
    if (dir == u"up") {
        b.r(5, 4, 6, 4, dark);
        b.px(6, 5, light);
    } else {
        b.r(4, 5, 8, 3, "#1b2236");
        b.px(6, 6, "#5af2d6");
        b.px(9, 6, "#5af2d6");
        b.r(2, 5, 1, 3, dark);
        b.r(13, 5, 1, 3, dark);
        b.r(6, 9, 4, 1, dark);
    }
}

// Paints from the inside out: skin, eyes, glasses, beard, hair, headset, cap. Each layer hides
// part of the one before it, so moving a step changes which part wins.
void _drawHead(Px& p, const CharSpec& s, QStringView dir, int h) {
    // Tests for null, not for empty, and returns early: beard, hair, glasses, headset and cap have
    // no effect on a robot.
    if (!s.robot.isNull()) {
        _drawRobotHead(p, s, dir, h);
        return;
    }
    const HeadPen b{p, h};
    if (dir == u"left") {
        b.r(4, 3, 8, 7, s.skin);
        b.r(5, 10, 6, 1, s.skin);
        b.px(3, 7, s.skin);
        b.px(3, 8, s.skinDark);
        b.r(9, 9, 3, 1, s.skinDark);
        b.px(5, 6, "#1d1a2a");
        b.px(5, 7, "#1d1a2a");
        b.px(6, 8, "#e79a8f");
        if (s.glasses) {
            // Covers the upper of the two eye pixels; the one on row 7 stays visible below the
            // rim.
            b.r(4, 6, 3, 1, "#2b2f3b");
            b.px(7, 6, "#2b2f3b");
        }
        _drawBeard(p, s, dir, h);
        _drawHair(p, s, dir, h);
        if (s.headset) {
            b.r(9, 5, 2, 3, "#2b2f3b");
            b.px(9, 6, "#5af2d6");
            b.r(5, 9, 4, 1, "#2b2f3b");
        }
        if (s.cap) {
            // Hides the hair on rows 0 to 2, while the hair from row 3 down still shows under the
            // cap.
            b.r(4, 0, 9, 3, "#3f5f8c");
            b.r(2, 2, 4, 1, "#2f4766");
        }
        return;
    }
    b.r(4, 3, 8, 8, s.skin);
    // Wider but shorter than the block above; together they leave the four corners open, which
    // rounds the head.
    b.r(3, 4, 10, 6, s.skin);
    b.r(4, 10, 8, 1, s.skinDark);
    const bool down = dir == u"down";
    if (down) {
        b.r(5, 6, 1, 2, "#1d1a2a");
        b.r(10, 6, 1, 2, "#1d1a2a");
        b.px(5, 6, "#3b3550");
        b.px(4, 8, "#f0a39a");
        b.px(11, 8, "#f0a39a");
        b.r(7, 9, 2, 1, shade(s.skin, -0.3));
        if (s.glasses) {
            b.r(4, 6, 3, 1, "#2b2f3b");
            b.r(9, 6, 3, 1, "#2b2f3b");
            b.px(7, 6, "#2b2f3b");
            b.px(8, 6, "#2b2f3b");
        }
        _drawBeard(p, s, dir, h);
    }
    // Also runs for the back view, where the hair covers the bare skin down to row 9. Without it
    // the back of the head would be blank.
    _drawHair(p, s, dir, h);
    if (s.headset) {
        b.r(2, 5, 2, 3, "#2b2f3b");
        b.r(12, 5, 2, 3, "#2b2f3b");
        if (down) {
            b.px(2, 6, "#5af2d6");
            b.r(3, 8, 1, 2, "#2b2f3b");
            b.px(4, 10, "#2b2f3b");
        } else {
            b.r(3, 1, 10, 1, "#2b2f3b");
        }
    }
    if (s.cap) {
        b.r(3, 0, 10, 4, "#3f5f8c");
        if (down) {
            b.r(3, 4, 10, 1, "#2f4766");
            b.px(7, 1, "#f2c14e");
            b.px(8, 1, "#f2c14e");
        }
    }
}

// Draws "right" as "left" and mirrors it at the end; an unknown direction falls back to "down".
// Poses matter only as seated, walking, sleeping or tongue out; the rest share the standing
// picture.
Px _drawDogFrame(const CharSpec& s, QStringView direction, QStringView pose, int step, int alt) {
    const bool right = direction == u"right";
    const QStringView dir = right ? QStringView(u"left")
                            : (direction == u"up" || direction == u"left") ? direction
                                                                            : QStringView(u"down");
    const QString &fur = s.dogFur, &dark = s.dogFurDark, &light = s.dogFurLight;
    const bool seated = pose == u"sit" || pose == u"type" || pose == u"read" || pose == u"sleep" || pose == u"eat";
    const bool walk = pose == u"walk";
    // The mask keeps the step in 0 to 3: step 5 acts as step 1 and shortens the w1 legs, step 3
    // shortens the w3 legs, and steps 0 and 2 leave all of them down.
    const int w1 = walk && (step & 3) == 1 ? 1 : 0, w3 = walk && (step & 3) == 3 ? 1 : 0;
    const int g = alt != 0 ? 1 : 0;
    const bool sleep = pose == u"sleep";
    Px p(16, 26);
    if (dir == u"left") {
        // Sitting lowers body and head by 4 rows. The body then fills rows 17 to 22, ending on the
        // same row 22 as the standing legs, so the dog stays on the ground.
        const int sd = seated ? 4 : 0;
        R(p, 5, 13 + sd, 9, 6, fur);
        R(p, 5, 13 + sd, 9, 1, light);
        R(p, 6, 18 + sd, 7, 1, dark);
        R(p, 1, 8 + sd, 6, 6, fur);
        R(p, 0, 11 + sd, 3, 2, light);
        P1(p, 0, 11 + sd, "#2a1d18");
        R(p, 5, 8 + sd, 2, 5, dark);
        if (sleep) R(p, 2, 10 + sd, 2, 1, dark);
        else P1(p, 3, 10 + sd, "#1d1a2a");
        R(p, 14, 11 + sd - g, 1, 3, fur);
        P1(p, 15, 10 + sd - g, light);
        if (seated) {
            R(p, 2, 21, 5, 2, fur);
        } else {
            // Columns 6 and 13 shorten together, and so do 11 and 8, so diagonal legs lift as a
            // pair.
            R(p, 6, 19, 2, 4 - w1, fur);
            R(p, 11, 19, 2, 4 - w3, fur);
            R(p, 8, 19, 1, 3 - w3, dark);
            R(p, 13, 19, 1, 3 - w1, dark);
        }
    } else if (dir == u"up") {
        R(p, 3, 6, 2, 4, dark);
        R(p, 11, 6, 2, 4, dark);
        R(p, 4, 4, 8, 6, fur);
        R(p, 5, 4, 6, 1, light);
        R(p, 4, 10, 8, 9, fur);
        R(p, 7, 10, 2, 9, dark);
        R(p, 6 + 2 * g, 15, 2, 4, light);
        if (!seated) {
            R(p, 4, 19, 2, 4 - w1, fur);
            R(p, 10, 19, 2, 4 - w3, fur);
        }
    } else {
        const int sd = seated ? 2 : 0;
        R(p, 2, 7 + sd, 3, 5, dark);
        R(p, 11, 7 + sd, 3, 5, dark);
        R(p, 4, 5 + sd, 8, 7, fur);
        R(p, 5, 4 + sd, 6, 1, fur);
        R(p, 6, 5 + sd, 4, 1, light);
        if (sleep) {
            R(p, 5, 8 + sd, 2, 1, dark);
            R(p, 9, 8 + sd, 2, 1, dark);
        } else {
            P1(p, 6, 8 + sd, "#1d1a2a");
            P1(p, 9, 8 + sd, "#1d1a2a");
        }
        R(p, 6, 10 + sd, 4, 2, light);
        R(p, 7, 10 + sd, 2, 1, "#2a1d18");
        R(p, 4, 12 + sd, 8, 7, fur);
        // Must follow the body fur, which starts on this same row and would cover the pixel.
        if (walk || pose == u"talk" || pose == u"wave" || pose == u"cheer") P1(p, 8, 12 + sd, "#e86a7a");
        R(p, 6, 13 + sd, 4, 4, light);
        R(p, 12 + g, 14 + sd, 1, 3, fur);
        if (seated) {
            R(p, 3, 21, 4, 2, fur);
            R(p, 9, 21, 4, 2, fur);
        } else {
            R(p, 5, 19, 2, 4 - w1, fur);
            R(p, 9, 19, 2, 4 - w3, fur);
            // The paw follows its leg: row 23 when down, row 22 when the leg is one pixel shorter.
            R(p, 5, 23 - w1, 2, 1, light);
            R(p, 9, 23 - w3, 2, 1, light);
        }
    }
    // Outlining before the flip makes "right" an exact mirror of "left", outline included.
    p.outline();
    return right ? p.flipX() : p;
}

}  // namespace quilta::office
