// Which items of a frame changed since the last one: items are found again by a hash of what
// they draw, and what is new, gone or drawn in another order gives the parts to draw again.
#include "office/view/office_painter.h"

#include <bit>

namespace quilta::office {

size_t officeItemHash(const OfficePaintItem& it) {
    quint64 h = 1469598103934665603ull;
    for (QChar c : it.key) h = (h ^ c.unicode()) * 1099511628211ull;
    // Coordinates are mostly whole numbers, whose low bits are all zero: every field is spread
    // over the whole word, and the end result once more (the table looks at the low bits).
    const auto mixIn = [&h](quint64 v) {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    };
    mixIn(std::bit_cast<quint64>(it.x));
    mixIn(std::bit_cast<quint64>(it.y));
    mixIn(it.argb);
    mixIn(std::bit_cast<quint64>(it.w));
    mixIn(std::bit_cast<quint64>(it.h));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return size_t(h);
}

namespace {

bool sameItem(const OfficePaintItem& a, const OfficePaintItem& b) {
    return a.x == b.x && a.y == b.y && a.argb == b.argb && a.w == b.w && a.h == b.h && a.key == b.key;
}

}  // namespace

std::vector<QRect> officeItemChanges(const std::vector<OfficePaintItem>& was, const std::vector<size_t>& wasHashes,
                                     const std::vector<QRect>& wasBoxes, const std::vector<OfficePaintItem>& now,
                                     const std::vector<size_t>& nowHashes, std::vector<QRect>& nowBoxes,
                                     const std::function<QRect(const OfficePaintItem&)>& boxOf) {
    // Items that are new or gone, and items drawn in another order than before (where two
    // overlap, the later one covers the other: of a pair that swapped, the one now later is
    // marked). The last frame's items are found by hash, equal ones in their order.
    std::vector<QRect> dirty;
    nowBoxes.assign(now.size(), QRect());
    const size_t before = was.size();
    size_t cap = 16;
    while (cap < 2 * before + 2) cap <<= 1;
    const size_t mask = cap - 1;
    std::vector<int> slot(cap, -1), next(before, -1);
    for (size_t o = before; o-- > 0;) {
        size_t s = wasHashes[o] & mask;
        while (slot[s] >= 0 && wasHashes[size_t(slot[s])] != wasHashes[o]) s = (s + 1) & mask;
        next[o] = slot[s];
        slot[s] = int(o);
    }
    std::vector<char> used(before, 0);
    int latest = -1;
    for (size_t i = 0; i < now.size(); ++i) {
        size_t s = nowHashes[i] & mask;
        while (slot[s] >= 0 && wasHashes[size_t(slot[s])] != nowHashes[i]) s = (s + 1) & mask;
        int match = -1;
        for (int c = slot[s]; c >= 0; c = next[size_t(c)])
            if (!used[size_t(c)] && sameItem(was[size_t(c)], now[i])) {
                match = c;
                break;
            }
        if (match < 0) {
            nowBoxes[i] = boxOf(now[i]);
            dirty.push_back(nowBoxes[i]);
            continue;
        }
        used[size_t(match)] = 1;
        nowBoxes[i] = wasBoxes[size_t(match)];
        if (match < latest) dirty.push_back(nowBoxes[i]);
        else latest = match;
    }
    for (size_t o = 0; o < before; ++o)
        if (!used[o]) dirty.push_back(wasBoxes[o]);
    return dirty;
}

}  // namespace quilta::office
