#pragma once
// The sprite atlas: sprites packed left to right on shelves, 2048 px wide, with one transparent
// column right of each sprite and one transparent row under each shelf. A page holds at most
// 2048 rows; a sprite or a character strip that would pass that opens the next page, so one
// strip never straddles two pages. The first registration of a key wins.
#include "office/art/px.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <vector>

namespace quilta::office {

inline constexpr int kAtlasWidth = 2048;
inline constexpr int kAtlasPageMax = 2048;

// A sprite's place: page and rectangle in that page.
struct OFrame {
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const OFrame&) const = default;
};

// Where the next sprite goes on the last page.
struct OAtlasCursor {
    int page = 0;
    int cx = 0, cy = 0, rowH = 0;
    bool operator==(const OAtlasCursor&) const = default;
};

class OfficeAtlas {
public:
    OfficeAtlas() = default;
    // Continues packing after an earlier atlas (its frames and cursor), for incremental bakes.
    OfficeAtlas(QHash<QString, OFrame> frames, OAtlasCursor cursor);

    int width = kAtlasWidth;
    int pageMax = kAtlasPageMax;
    std::vector<std::pair<QString, Px>> items;  // this atlas's own registrations, in order
    QHash<QString, OFrame> frames;
    OAtlasCursor cursor;

    bool has(const QString& key) const { return frames.contains(key); }
    // Registers the sprite unless the key is known. A sprite wider than 2047 px is cut to 2047.
    void add(const QString& key, Px px);
    // Registers sprites that must share one page (a character strip): a new page is opened first
    // when they would not all fit below the current shelf.
    void addGroup(std::vector<std::pair<QString, Px>> sprites);
    // Height of each page (rows up to and including the last shelf's gutter row).
    std::vector<int> pageHeights() const;
    // The pages as pictures (pages this atlas did not register into stay empty).
    std::vector<Px> build() const;
    // Copies the sprites registered so far into premultiplied pages, growing them to their new
    // heights (pages beyond the list are added), and drops them from `items`. A bake flushes after
    // each strip, so drawn frames never pile up.
    void flushInto(std::vector<QByteArray>& pages, std::vector<int>& heights);

private:
    // The rectangle the next sprite of this size would take, advancing a copy of the cursor.
    OFrame place(OAtlasCursor& c, int w, int h) const;
    void grow(const OFrame& f);

    std::vector<int> framesBottom_;  // per page, the lowest frame's bottom + its gutter row
};

// The premultiplied RGBA bytes of a buffer: per pixel R, G, B (each channel·alpha div 255) and A.
QByteArray _rgba(const Px& px);
// The same for one word.
inline void _rgbaWord(quint32 v, uchar* out) {
    const quint32 a = v >> 24;
    if (a == 255u) {
        out[0] = uchar(v >> 16);
        out[1] = uchar(v >> 8);
        out[2] = uchar(v);
        out[3] = 255;
        return;
    }
    out[0] = uchar(((v >> 16) & 255u) * a / 255u);
    out[1] = uchar(((v >> 8) & 255u) * a / 255u);
    out[2] = uchar((v & 255u) * a / 255u);
    out[3] = uchar(a);
}

}  // namespace quilta::office
