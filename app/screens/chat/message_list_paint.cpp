// The list's painting: rows from kept pictures where they paint only themselves, and after a
// layout only what changed, the pixels of rows that merely moved being moved.
#include "screens/chat/message_list_view.h"

#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {
// The device pixels per pixel of what a painter paints on.
qreal listPaintRatio(QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice() : p.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

bool onWholePixels(double v) { return std::abs(v - std::round(v)) < 1e-9; }
}  // namespace

const QColor MessageListView::kBackground(0xF8, 0xFA, 0xFC);

void MessageListView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRegion& region = event->region();
    // a paint of the whole view shows the rows as they are now; a smaller one was asked for
    const bool whole = (QRegion(viewport()->rect()) - region).isEmpty();
    p.fillRect(event->rect(), kBackground);
    if (!model_ || heights_.isEmpty()) {
        if (whole) {
            shown_.clear();
            shownKnown_ = true;
        }
        if (model_) paintEmpty(p);
        return;
    }
    const qreal ratio = listPaintRatio(p);
    const QList<int> rows = visibleRows();
    QList<ShownRow> painted;
    painted.reserve(rows.size());
    for (int r : rows) {
        const QRect rect = visualRect(r);
        const MessageListRow& row = model_->row(r);
        const auto layout = layoutFor(r);
        painted.append({row.key, layout, rect});
        if (!region.intersects(across(rect))) continue;
        const bool swiped = swiping_ && row.key == pressKey_;
        if (!swiped && layout->paintsOnlyItself() && paintKept(p, rect, row.key, layout, ratio)) continue;
        p.save();
        if (swiped && swipe_.iconVisible()) {
            p.setOpacity(swipe_.iconOpacity());
            const QRectF bubble = layout->bubbleRect().translated(rect.topLeft());
            const double cy = bubble.isEmpty() ? rect.center().y() : bubble.center().y();
            paintIcon(p, QRectF(rect.left(), cy - 12, 24, 24), QStringLiteral("reply"), K::accent, 18);
            p.setOpacity(1);
        }
        p.translate(rect.left() + (swiped ? swipe_.offset : 0), rect.top());
        layout->paint(p);
        p.restore();
    }
    if (whole) {
        shown_ = painted;
        shownKnown_ = true;
    } else if (shownKnown_ && painted.size() == shown_.size()) {
        // a part painted now must match what the view believes it shows
        for (qsizetype i = 0; i < painted.size(); ++i) {
            const ShownRow& a = painted[i];
            const ShownRow& b = shown_[i];
            if (a.key != b.key || a.layout != b.layout || a.rect != b.rect) {
                forgetShown();
                break;
            }
        }
    } else {
        forgetShown();
    }
    if (translationConversation_ != 0) startVisibleAutoTranslations();
    if (layouts_.size() > 600) {
        QHash<QString, std::shared_ptr<const MessageRowLayout>> keep;
        for (int r : rows) keep.insert(model_->row(r).key, layoutFor(r));
        layouts_.swap(keep);
    }
    if (pictures_.size() > 2 * rows.size() + 16) {
        QHash<QString, RowPicture> keep;
        for (const ShownRow& row : painted) {
            if (auto it = pictures_.constFind(row.key); it != pictures_.constEnd()) keep.insert(row.key, *it);
        }
        pictures_.swap(keep);
    }
}

bool MessageListView::paintKept(QPainter& p, const QRect& rect, const QString& key,
                                const std::shared_ptr<const MessageRowLayout>& layout, qreal ratio) {
    // The picture spans the view's width (a row may paint a little into the margins) and lands on
    // whole device pixels of a row that overlaps no neighbour; elsewhere the row is painted as it is.
    const QRect line = across(rect);
    const QSizeF device = QSizeF(line.size()) * ratio;
    if (line.isEmpty() || rect.height() != int(std::ceil(layout->height())) || !onWholePixels(device.width()) ||
        !onWholePixels(device.height()) || !onWholePixels(line.top() * ratio) || !onWholePixels(rect.left() * ratio)) {
        return false;
    }
    auto it = pictures_.find(key);
    if (it == pictures_.end() || it->layout != layout) {
        // The first paint of a layout is direct: a row that arrives and changes again soon costs
        // no picture; a second paint keeps one. A row cut by the view's edge is painted whole into
        // a picture at once: painted cut, its edge would come out a shade different from the same
        // row painted whole, and its pixels may move into the view later.
        it = pictures_.insert(key, {layout, {}});
        if (viewport()->rect().contains(rect)) return false;
    }
    if (it->pixmap.isNull() || it->pixmap.devicePixelRatio() != ratio || it->pixmap.size() != device.toSize() ||
        it->left != rect.left()) {
        QPixmap pixmap(device.toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(kBackground);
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

QRect MessageListView::across(const QRect& rect) const { return QRect(0, rect.top(), viewport()->width(), rect.height()); }

QList<MessageListView::ShownRow> MessageListView::rowsInSight() const {
    QList<ShownRow> out;
    if (!model_ || heights_.isEmpty()) return out;
    const QList<int> rows = visibleRows();
    out.reserve(rows.size());
    for (int r : rows) out.append({model_->row(r).key, layoutFor(r), visualRect(r)});
    return out;
}

void MessageListView::forgetShown() {
    shownKnown_ = false;
    shown_.clear();
}

void MessageListView::refreshViewport() {
    QWidget* vp = viewport();
    auto paintAll = [&] {
        forgetShown();
        vp->update();
    };
    if (!shownKnown_ || !vp->isVisible() || swiping_ || shown_.isEmpty()) return paintAll();
    // live widgets over the rows move with them only when the whole view is painted
    for (QObject* child : vp->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden()) return paintAll();
    }
    const QList<ShownRow> now = rowsInSight();
    if (now.isEmpty()) return paintAll();
    QHash<QString, qsizetype> before;
    before.reserve(shown_.size());
    for (qsizetype i = 0; i < shown_.size(); ++i) before.insert(shown_[i].key, i);

    // Rows that are on screen before and after with the same picture form bands: neighbours that
    // moved by the same distance. A band's pixels are moved; everything else is painted again,
    // including every place where a row that went or changed left its pixels.
    struct Band {
        int dy;
        int top, bottom;  // where its rows were
        QRect scroll;     // the strip whose pixels move (where they were and where they go)
    };
    QList<Band> bands;
    QList<int> bandOf;  // for each row of `now`: its band, or -1 when painted again
    bandOf.reserve(now.size());
    QRegion dirty;
    QList<QRect> stale;  // where pixels that are no longer right were
    QSet<QString> kept;
    for (const ShownRow& row : now) {
        const auto it = before.constFind(row.key);
        const ShownRow* was = it == before.constEnd() ? nullptr : &shown_[*it];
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
    for (const ShownRow& row : std::as_const(shown_)) {
        if (!kept.contains(row.key)) stale.append(across(row.rect));
    }
    const QRect area = vp->rect();
    for (Band& band : bands) {
        if (band.dy == 0) continue;
        if (std::abs(band.dy) >= area.height()) return paintAll();
        const QRect from(0, band.top, area.width(), band.bottom - band.top);
        band.scroll = (from | from.translated(0, band.dy)) & area;
    }
    // a strip that moves must not carry the pixels of another band's rows
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands[i].scroll.isEmpty()) continue;
        for (qsizetype j = 0; j < bands.size(); ++j) {
            if (j != i && bands[i].scroll.intersects(bands[j].scroll)) return paintAll();
        }
        for (qsizetype r = 0; r < now.size(); ++r) {
            if (bandOf[r] >= 0 && bandOf[r] != i && bands[i].scroll.intersects(now[r].rect)) return paintAll();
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
    shown_ = now;
    for (const Band& band : std::as_const(bands)) {
        if (!band.scroll.isEmpty()) vp->scroll(0, band.dy, band.scroll);
    }
    dirty &= area;
    if (!dirty.isEmpty()) vp->update(dirty);
}

}  // namespace quilta
