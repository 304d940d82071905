#pragma once
// The pictures a view keeps between frames: light map, veil, the pixel-perfect frame, the kept
// view, tinted and scaled copies, the atlas's sprites.
#include "office/bake/office_atlas.h"
#include "office/view/painter_fast.h"
#include "office/view/painter_kept_view.h"
#include "office/view/painter_scaled_copy.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace quilta::office {

class OWorld;

// Pictures kept between frames (light map, veil, the previous pixel-perfect frame, scaled copies
// of the background, the light map and the veil).
struct OfficeFrameImages {
    QImage lightImg;
    double lightT = -10;
    QImage veilImg;
    double veilT = -10;
    QImage frameImg;
    // The view over an opaque backdrop, kept between frames (off: every frame draws everything).
    OfficeKeptView kept;
    bool keepView = true;
    // Tinted copies of atlas frames, by key and tint (dropped whole past 512 or 16 MB).
    QHash<QString, QImage> tinted;
    qint64 tintedBytes = 0;
    OScaledCopy bgCopy, lightCopy, veilCopy;
    OfficeFastTarget fast;
    // Frames of the atlas as small pictures of their own, by key (for the atlas and frames named).
    struct Sprite {
        QImage img;
        OFrame frame;
    };
    QHash<QString, Sprite> sprites;
    qint64 spritesFrom = 0;
    const void* spritesFrames = nullptr;
    void dispose() {
        fast.clearCopies();
        sprites.clear();
        spritesFrom = 0;
        spritesFrames = nullptr;
        bgCopy.clear();
        lightCopy.clear();
        veilCopy.clear();
        lightImg = {};
        veilImg = {};
        frameImg = {};
        kept.clear();
        kept.view = {};
        kept.viewRoom.clear();
        kept.frameRoom.clear();
        kept.wide = {};
        kept.wideRoom.clear();
        tinted.clear();
        tintedBytes = 0;
    }
};

// The night veil (one pixel per tile) and the quarter-resolution light map, each redrawn at most
// once per second of scene time.
const QImage& officeVeil(OfficeFrameImages& images, const OWorld& world, double darkness, double t);

}  // namespace quilta::office
