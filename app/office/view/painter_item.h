#pragma once
// The painter's draw items: one sprite of the atlas or one fill at a world position, their
// colours, and what changed between two frames' lists.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <vector>

namespace quilta::office {

// One sprite of the atlas at a position; for "white" `w`, `h` give the size and `argb` the fill.
struct OfficePaintItem {
    double x = 0, y = 0;
    QString key;
    quint32 argb = 0xFFFFFFFFu;
    double w = 0, h = 0;
};

// The colour word of a colour text through the process-wide cache; an unparsable text is grey
// 0xFF999999 (a frame never fails on a server colour).
quint32 officeColourWord(const QString& text);

// A quick hash of an item (equal items are still compared field by field).
size_t officeItemHash(const OfficePaintItem& it);
// What changed between the last frame's items and this frame's: the pixels of items that are new
// or gone, and of items drawn in another order than before (where two overlap, the later one
// covers the other). `nowBoxes` gets every item's pixels: carried over for an unchanged item,
// from `boxOf` for the others.
std::vector<QRect> officeItemChanges(const std::vector<OfficePaintItem>& was, const std::vector<size_t>& wasHashes,
                                     const std::vector<QRect>& wasBoxes, const std::vector<OfficePaintItem>& now,
                                     const std::vector<size_t>& nowHashes, std::vector<QRect>& nowBoxes,
                                     const std::function<QRect(const OfficePaintItem&)>& boxOf);

}  // namespace quilta::office
