#pragma once
// Pictures of an office world for people to look at: its floors at full size, and a map of tile
// types with the walk grid, blocked tiles, spots and doors. Saved under $QUILTA_GALLERY_DIR when
// set (as the widget gallery does), else in a temporary folder.
#include "office/art/floor_tiles.h"
#include "office/art/px.h"
#include "office/world/office_world.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

namespace quilta::test::office {

using namespace quilta::office;

// A pixel buffer as an image (the words are QImage's ARGB32 layout).
inline QImage pxImage(const Px& px) {
    QImage img(px.w, px.h, QImage::Format_ARGB32);
    for (int y = 0; y < px.h; ++y) memcpy(img.scanLine(y), px.data.data() + size_t(y) * size_t(px.w), size_t(px.w) * 4);
    return img;
}

// The floors of every floor tile (with the bake's pattern per tile), wall mass dark, wall faces in
// their room's wall colour (the south facade grey), gap strips left transparent.
inline QImage renderWorldFloors(const OWorld& w) {
    Px px(w.W * 16, w.H * 16);
    for (int r = 0; r < w.H; ++r) {
        for (int c = 0; c < w.W; ++c) {
            const int t = w.typeAt(c, r);
            if ((t == kTileFloor || t == kTileOutdoor) && w.floorAt(c, r)) {
                const OFloor* f = w.floorAt(c, r);
                px.draw(floorPx(f->kind, (r * 13 + c * 7) ^ (r * c), f->color), c * 16, r * 16);
            } else if (t == kTileWall) {
                px.rect(c * 16, r * 16, 16, 16, r >= 49 ? "#3b3f4a" : "#2f2a3a");
            } else if (t == kTileFace) {
                const ORoom* below = w.roomAt(c, std::min(r + 1, w.H - 1));
                const QString wall = r == 50 ? QStringLiteral("#8d93a0") : below ? below->wall : QStringLiteral("#d9d2c3");
                px.rect(c * 16, r * 16, 16, 16, wall);
            }
        }
    }
    return pxImage(px);
}

// A map at `scale` px per tile: tile types in flat colours, blocked tiles darker, walkable tiles
// with a green dot, spots as yellow squares, doors outlined in orange.
inline QImage renderWorldTiles(const OWorld& w, int scale = 8) {
    QImage img(w.W * scale, w.H * scale, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const QColor typeColors[6] = {Qt::black, QColor("#2f2a3a"), QColor("#8d93a0"), QColor("#d8cfbf"), QColor("#7fae6a"),
                                  QColor("#101018")};
    for (int y = 0; y < w.H; ++y) {
        for (int x = 0; x < w.W; ++x) {
            const size_t i = size_t(w.idx(x, y));
            QColor c = typeColors[std::min<int>(w.type[i], 5)];
            if (w.solid[i]) c = c.darker(170);
            p.fillRect(x * scale, y * scale, scale, scale, c);
            if (w.walk[i] == 1) p.fillRect(x * scale + scale / 2 - 1, y * scale + scale / 2 - 1, 2, 2, QColor("#1e9e4a"));
        }
    }
    for (const auto& s : w.spots) p.fillRect(s->tx * scale + 1, s->ty * scale + 1, scale - 2, scale - 2, QColor("#ffd166"));
    p.setPen(QColor("#ff7a1a"));
    for (const ODoor& d : w.doors)
        p.drawRect(d.tx * scale, d.ty * scale, d.tw * scale - 1, (d.kind == QLatin1String("h") ? 2 : 1) * scale - 1);
    return img;
}

// Where pictures go: $QUILTA_GALLERY_DIR, else a temporary folder removed with this object.
class OfficePictures {
public:
    OfficePictures() {
        dir_ = qEnvironmentVariable("QUILTA_GALLERY_DIR");
        if (dir_.isEmpty()) {
            temp_ = std::make_unique<QTemporaryDir>();
            dir_ = temp_->path();
        }
        QDir().mkpath(dir_);
    }
    QString save(const QImage& img, const QString& name) const {
        const QString path = dir_ + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!img.save(path)) qWarning() << "cannot write" << path;
        return path;
    }

private:
    QString dir_;
    std::unique_ptr<QTemporaryDir> temp_;
};

}  // namespace quilta::test::office
