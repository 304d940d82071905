#include "screens/chat/row_pictures.h"

#include <QtCore/QSet>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {
bool onWholePixels(double v) { return std::abs(v - std::round(v)) < 1e-9; }
}  // namespace

bool RowPictures::paint(QPainter& p, const QRect& rect, const QRect& line, bool wholeInView, const QString& key,
                        const std::shared_ptr<const MessageRowLayout>& layout, qreal ratio, const QColor& background) {
    // The picture lands on whole device pixels of a row that overlaps no neighbour; elsewhere the
    // row is painted as it is.
    const QSizeF device = QSizeF(line.size()) * ratio;
    if (line.isEmpty() || rect.height() != int(std::ceil(layout->height())) || !onWholePixels(device.width()) ||
        !onWholePixels(device.height()) || !onWholePixels(line.top() * ratio) || !onWholePixels(rect.left() * ratio)) {
        return false;
    }
    auto it = pictures_.find(key);
    if (it == pictures_.end() || it->layout != layout) {
        // A row cut by the view's edge is painted whole into a picture at once: painted cut, its
        // edge would come out a shade different from the same row painted whole, and its pixels
        // may move into the view later.
        it = pictures_.insert(key, {layout, {}, 0});
        if (wholeInView) return false;
    }
    if (it->pixmap.isNull() || it->pixmap.devicePixelRatio() != ratio || it->pixmap.size() != device.toSize() ||
        it->left != rect.left()) {
        QPixmap pixmap(device.toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(background);
        QPainter pp(&pixmap);
        pp.setFont(p.font());
        pp.setPen(p.pen());
        pp.setBrush(p.brush());
        pp.setLayoutDirection(p.layoutDirection());
        pp.translate(rect.left(), 0);
        layout->paint(pp);
        pp.end();
        it->pixmap = pixmap;
        it->left = rect.left();
    }
    p.drawPixmap(line.topLeft(), it->pixmap);
    return true;
}

void RowPictures::trim(const QList<QString>& keys, qsizetype limit) {
    if (pictures_.size() <= limit) return;
    QHash<QString, Picture> keep;
    for (const QString& key : keys) {
        if (auto it = pictures_.constFind(key); it != pictures_.constEnd()) keep.insert(key, *it);
    }
    pictures_.swap(keep);
}

ListRepaint planListRepaint(const QList<ShownRow>& before, const QList<ShownRow>& now, const QRect& area) {
    ListRepaint out;
    const auto across = [&area](const QRect& rect) { return QRect(0, rect.top(), area.width(), rect.height()); };
    QHash<QString, qsizetype> index;
    index.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) index.insert(before[i].key, i);

    struct Band {
        int dy;
        int top, bottom;  // where its rows were
        QRect scroll;     // the strip whose pixels move
    };
    QList<Band> bands;
    QList<int> bandOf;  // for each row of `now`: its band, or -1 when painted again
    bandOf.reserve(now.size());
    QRegion dirty;
    QList<QRect> stale;  // where pixels that are no longer right were
    QSet<QString> kept;
    for (const ShownRow& row : now) {
        const auto it = index.constFind(row.key);
        const ShownRow* was = it == index.constEnd() ? nullptr : &before[*it];
        const bool same = was && was->layout == row.layout && was->rect.size() == row.rect.size() &&
                          was->rect.left() == row.rect.left() && row.layout->paintsOnlyItself();
        if (!same) {
            dirty += across(row.rect);
            if (was) stale.append(across(was->rect));
            bandOf.append(-1);
            continue;
        }
        kept.insert(row.key);
        const int dy = row.rect.top() - was->rect.top();
        if (!bands.isEmpty() && bandOf.size() > 0 && bandOf.last() == bands.size() - 1 && bands.last().dy == dy &&
            bands.last().bottom == was->rect.top()) {
            bands.last().bottom = was->rect.top() + was->rect.height();
        } else {
            bands.append({dy, was->rect.top(), was->rect.top() + was->rect.height(), {}});
        }
        bandOf.append(int(bands.size()) - 1);
    }
    for (const ShownRow& row : before) {
        if (!kept.contains(row.key)) stale.append(across(row.rect));
    }
    const auto whole = [&out] {
        out.all = true;
        out.moves.clear();
        out.dirty = {};
        return out;
    };
    for (Band& band : bands) {
        if (band.dy == 0) continue;
        if (std::abs(band.dy) >= area.height()) return whole();
        const QRect from(0, band.top, area.width(), band.bottom - band.top);
        band.scroll = (from | from.translated(0, band.dy)) & area;
    }
    // a strip that moves must not carry the pixels of another band's rows
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands[i].scroll.isEmpty()) continue;
        for (qsizetype j = 0; j < bands.size(); ++j) {
            if (j != i && bands[i].scroll.intersects(bands[j].scroll)) return whole();
        }
        for (qsizetype r = 0; r < now.size(); ++r) {
            if (bandOf[r] >= 0 && bandOf[r] != i && bands[i].scroll.intersects(now[r].rect)) return whole();
        }
    }
    // pixels of a stale place stay where no strip moves, and move with the strip they lie in
    QRegion moving;
    for (const Band& band : std::as_const(bands)) moving += band.scroll;
    for (const QRect& rect : std::as_const(stale)) {
        dirty += QRegion(rect) - moving;
        for (const Band& band : std::as_const(bands)) {
            if (!band.scroll.isEmpty()) dirty += (rect & band.scroll).translated(0, band.dy) & band.scroll;
        }
    }
    for (const Band& band : std::as_const(bands)) {
        if (!band.scroll.isEmpty()) out.moves.append({band.scroll, band.dy});
    }
    out.dirty = dirty & area;
    return out;
}

}  // namespace quilta
