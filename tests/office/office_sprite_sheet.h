#pragma once
// Contact sheets of sprites for people to look at, and the stable hash of a sprite used by the
// golden tables.
#include "office/art/prop_sprites.h"
#include "office/art/px.h"
#include "office/office_world_render.h"

#include <QtCore/QCryptographicHash>

#include <vector>

namespace quilta::test::office {

// Sprites in rows on a checked grey background, each in a cell of the widest/tallest size.
inline QImage spriteSheet(const std::vector<OSprite>& sprites, int perRow, int scale) {
    int cw = 1, ch = 1;
    for (const auto& s : sprites) {
        cw = std::max(cw, s.second.w);
        ch = std::max(ch, s.second.h);
    }
    cw += 4;
    ch += 4;
    const int rows = (int(sprites.size()) + perRow - 1) / perRow;
    Px sheet(perRow * cw, std::max(1, rows) * ch);
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x)
            sheet.data[size_t(y) * size_t(sheet.w) + size_t(x)] = ((x / 4 + y / 4) & 1) ? 0xff8a8f9au : 0xff7a7f8au;
    for (size_t i = 0; i < sprites.size(); ++i)
        sheet.draw(sprites[i].second, int(i % size_t(perRow)) * cw + 2, int(i / size_t(perRow)) * ch + 2);
    const QImage img = pxImage(sheet);
    return img.scaled(img.width() * scale, img.height() * scale);
}

// 16 hex digits of the MD5 of the sprite's size and words.
inline QByteArray spriteHash(const Px& px) {
    QCryptographicHash h(QCryptographicHash::Md5);
    const qint32 size[2] = {px.w, px.h};
    h.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
    h.addData(QByteArrayView(reinterpret_cast<const char*>(px.data.data()), qsizetype(px.data.size() * 4)));
    return h.result().toHex().left(16);
}

}  // namespace quilta::test::office
