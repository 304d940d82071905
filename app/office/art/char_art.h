#pragma once
// Characters: the look of one figure (`CharSpec`) derived from its request, the 108 frames of a
// figure (four directions × 27 poses) and the frame number the painter picks for a state.
#include "office/art/px.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace quilta::office {

struct CharSpec {
    QString kind;
    QString skin, hair, shirt, pants, shoes;
    int hairStyle = 0;
    bool glasses = false, tie = false, jacket = false, uniform = false, cap = false, headset = false,
         longHair = false;
    QString badge;  // null: no badge
    QString shirtDark, shirtLight, pantsDark, skinDark, hairDark, hairLight;
    QString beard;  // "" none, "full", "mustache", anything else stubble
    QString robot;  // null: not a robot
    QString dog;    // null: not a dog
    QString dogFur, dogFurDark, dogFurLight;
};

// The look of one character request. Random choices come from arng(ahash(seed)) in a fixed
// order; a look map may replace parts; a uniform or a shirt tint is applied last. Colour texts
// that cannot be read draw grey, and a look "hs" that is not a number is ignored.
CharSpec charSpec(const QString& seed, const QString& kind, const QString& color = QString(),
                  const QString& accent = QString(), std::optional<bool> visitor = std::nullopt,
                  const std::optional<QJsonObject>& look = std::nullopt, bool uniform = false,
                  const QString& uniformColor = QString());

// The 27 frame columns of a direction row.
struct OPoseColumn {
    const char* pose;
    int step;
    int alt;
};
inline constexpr int kPoseColumns = 27;
inline constexpr int kCharFrames = 108;
const OPoseColumn& poseColumn(int column);
// "down", "up", "left", "right" by row 0–3.
const char* charDirection(int row);

// Frame number (row × 27 + column) of a direction and pose: unknown direction → "down", walk and
// carry steps modulo 4, an alt picture where the pose has one, unknown pose → "stand".
int charPoseIndex(QStringView direction, QStringView pose, int step, int alt);

// One 16 × 26 frame; "right" is the mirrored "left" frame, taken after outlining.
Px drawCharFrame(const CharSpec& who, QStringView direction, QStringView pose, int step, int alt);
// Frame number n (0–107) of the strip: the direction of row n / 27, the pose of column n % 27.
Px drawCharFrame(const CharSpec& who, int n);

// Parts of a frame (heads, hair, beards, robot head) and the whole dog frame.
void _drawHead(Px& px, const CharSpec& who, QStringView direction, int h);
void _drawHair(Px& px, const CharSpec& who, QStringView direction, int h);
void _drawBeard(Px& px, const CharSpec& who, QStringView direction, int h);
void _drawRobotHead(Px& px, const CharSpec& who, QStringView direction, int h);
Px _drawDogFrame(const CharSpec& who, QStringView direction, QStringView pose, int step, int alt);

}  // namespace quilta::office
