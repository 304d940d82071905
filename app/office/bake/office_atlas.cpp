/*
 * Packs sprites into pages and copies their pixels there. add takes a rectangle from place,
 * records it in frames and queues the picture in items; addGroup first rehearses the same placing
 * on a copy of the cursor to decide whether to open a page. The queued pictures are copied later,
 * by build with straight alpha or by flushInto with premultiplied alpha. flushInto empties the
 * queue, so a build after it no longer contains those sprites, while their keys stay known.
 */
#include "office/bake/office_atlas.h"

#include <algorithm>
#include <cstring>

namespace quilta::office {

// The frames and the cursor must come from the same atlas: nothing checks this, and a cursor that
// lags behind would hand out occupied space.
OfficeAtlas::OfficeAtlas(QHash<QString, OFrame> frames, OAtlasCursor cursor) : frames(std::move(frames)), cursor(cursor) {
    // The parameter has been moved from, hence the explicit member.
    for (const OFrame& f : this->frames) grow(f);
}

void OfficeAtlas::grow(const OFrame& f) {
    if (framesBottom_.size() <= size_t(f.page)) framesBottom_.resize(size_t(f.page) + 1, 0);
    framesBottom_[size_t(f.page)] = std::max(framesBottom_[size_t(f.page)], f.y + f.h + 1);
}

OFrame OfficeAtlas::place(OAtlasCursor& c, int w, int h) const {
    // The extra 1 is the gutter column: after a sprite 1023 px wide, another of 1023 ends exactly
    // at 2048 and fits, while one of 1024 starts a new shelf.
    if (c.cx + w + 1 > width) {
        c.cx = 0;
        c.cy += c.rowH + 1;
        c.rowH = 0;
    }
    // The shelf is as high as its tallest sprite, so a taller newcomer can push itself to the next
    // page while its neighbours stay. The second condition puts a sprite too tall for any page at
    // the top of a fresh one instead of leaving an empty page behind.
    if (c.cy + std::max(c.rowH, h) + 1 > pageMax && (c.cx > 0 || c.cy > 0)) {
        ++c.page;
        c.cx = c.cy = c.rowH = 0;
    }
    const OFrame f{c.page, c.cx, c.cy, w, h};
    c.cx += w + 1;
    c.rowH = std::max(c.rowH, h);
    return f;
}

void OfficeAtlas::add(const QString& key, Px px) {
    if (frames.contains(key)) return;
    Q_ASSERT_X(px.w < width, "OfficeAtlas::add", "sprite wider than the atlas");
    // Cuts the frame, not the picture: the copy loops take f.w pixels per row but step through the
    // source by px.w.
    const int w = std::min(px.w, width - 1);
    const OFrame f = place(cursor, w, px.h);
    frames.insert(key, f);
    grow(f);
    items.emplace_back(key, std::move(px));
}

void OfficeAtlas::addGroup(std::vector<std::pair<QString, Px>> sprites) {
    OAtlasCursor trial = cursor;
    const int startPage = trial.page;
    bool fits = true;
    for (const auto& s : sprites) {
        // Known keys will be ignored by add and take no room.
        if (frames.contains(s.first)) continue;
        place(trial, std::min(s.second.w, width - 1), s.second.h);
        if (trial.page != startPage) {
            fits = false;
            break;
        }
    }
    // At the top of an unused page another page would gain nothing.
    if (!fits && (cursor.cx > 0 || cursor.cy > 0)) {
        ++cursor.page;
        cursor.cx = cursor.cy = cursor.rowH = 0;
    }
    for (auto& s : sprites) add(s.first, std::move(s.second));
}

std::vector<int> OfficeAtlas::pageHeights() const {
    // Kept as frames are placed: going over every frame per strip made a bake quadratic.
    std::vector<int> h(std::max(size_t(cursor.page) + 1, framesBottom_.size()), 0);
    std::copy(framesBottom_.begin(), framesBottom_.end(), h.begin());
    // Counts the open shelf and its gutter; an empty atlas therefore reports one page of height 1.
    h[size_t(cursor.page)] = std::max(h[size_t(cursor.page)], cursor.cy + cursor.rowH + 1);
    return h;
}

std::vector<Px> OfficeAtlas::build() const {
    std::vector<Px> pages;
    for (int h : pageHeights()) pages.emplace_back(width, h);
    for (const auto& [key, px] : items) {
        const OFrame f = frames.value(key);
        Px& page = pages[size_t(f.page)];
        for (int j = 0; j < px.h; ++j)
            std::copy_n(px.data.begin() + ptrdiff_t(j) * px.w, f.w,
                        page.data.begin() + ptrdiff_t(f.y + j) * width + f.x);
    }
    return pages;
}

// The two lists must have equal length and belong to this atlas's pages; heights only grow.
// Passing them again on the next flush adds the new sprites to the old ones.
void OfficeAtlas::flushInto(std::vector<QByteArray>& pages, std::vector<int>& heights) {
    const std::vector<int> want = pageHeights();
    if (pages.size() < want.size()) {
        pages.resize(want.size());
        heights.resize(want.size(), 0);
    }
    for (size_t p = 0; p < want.size(); ++p) {
        if (want[p] > heights[p]) {
            const qsizetype from = qsizetype(heights[p]) * width * 4, to = qsizetype(want[p]) * width * 4;
            // A page grows a shelf at a time: keep room for a whole page so it is not copied each time.
            if (pages[p].capacity() < to) pages[p].reserve(std::max(to, qsizetype(pageMax) * width * 4));
            pages[p].resize(to);
            // resize leaves the new bytes uninitialised, and gutters and unused space are never
            // written later, so they must become transparent here.
            memset(pages[p].data() + from, 0, size_t(to - from));
            heights[p] = want[p];
        }
    }
    for (const auto& [key, px] : items) {
        const OFrame f = frames.value(key);
        uchar* base = reinterpret_cast<uchar*>(pages[size_t(f.page)].data());
        for (int j = 0; j < px.h; ++j) {
            uchar* out = base + (qsizetype(f.y + j) * width + f.x) * 4;
            const quint32* in = px.data.data() + size_t(j) * size_t(px.w);
            for (int i = 0; i < f.w; ++i, out += 4) _rgbaWord(in[i], out);
        }
    }
    // Keeps the next flush from copying these again; frames still holds their places.
    items.clear();
}

QByteArray _rgba(const Px& px) {
    QByteArray out(qsizetype(px.data.size()) * 4, Qt::Uninitialized);
    uchar* o = reinterpret_cast<uchar*>(out.data());
    for (quint32 v : px.data) {
        _rgbaWord(v, o);
        o += 4;
    }
    return out;
}

}  // namespace quilta::office
