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

}  // namespace

const QColor MessageListView::kBackground(0xF8, 0xFA, 0xFC);

// Paints the rows in sight and records in shown_ what the screen now holds, as key, layout and
// rectangle. refreshViewport() later compares that record with the new layout to decide which
// pixels can be moved instead of painted.
void MessageListView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRegion& region = event->region();
    // a paint of the whole view shows the rows as they are now; a smaller one was asked for
    const bool whole = (QRegion(viewport()->rect()) - region).isEmpty();
    // The constructor marks the viewport opaque, so Qt clears nothing beforehand; without this
    // fill the margins around the rows would keep old pixels.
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
        // Recorded before the region test, so the list covers the rows in sight even when just a
        // part of them is painted; the comparison further down relies on that.
        painted.append({row.key, layout, rect});
        if (!region.intersects(across(rect))) continue;
        const bool swiped = swiping_ && row.key == pressKey_;
        if (!swiped && layout->paintsOnlyItself() &&
            pictures_.paint(p, rect, across(rect), viewport()->rect().contains(rect), row.key, layout, ratio, kBackground)) {
            continue;
        }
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
    paintCurrentMark(p);
    if (whole) {
        shown_ = painted;
        shownKnown_ = true;
    } else if (shownKnown_ && painted.size() == shown_.size()) {
        // a part painted now must match what the view believes it shows
        for (qsizetype i = 0; i < painted.size(); ++i) {
            const ShownRow& a = painted[i];
            const ShownRow& b = shown_[i];
            if (a.key != b.key || a.layout != b.layout || a.rect != b.rect) {
                // A mismatch means the record no longer describes the screen. Once it is dropped,
                // the next refreshViewport() asks for a whole paint.
                forgetShown();
                break;
            }
        }
    } else {
        forgetShown();
    }
    if (translationConversation_ != 0) startVisibleAutoTranslations();
    // Dropping a layout loses no height, since heights_ keeps it; a row that comes back into view
    // has its layout built again by layoutFor().
    if (layouts_.size() > 600) {
        QHash<QString, std::shared_ptr<const MessageRowLayout>> keep;
        for (int r : rows) keep.insert(model_->row(r).key, layoutFor(r));
        layouts_.swap(keep);
    }
    // With 20 rows in sight, trimming starts above 56 pictures, and the keys of the rows just
    // listed are handed over with that same limit.
    if (pictures_.size() > 2 * rows.size() + 16) {
        QList<QString> keys;
        keys.reserve(painted.size());
        for (const ShownRow& row : std::as_const(painted)) keys.append(row.key);
        pictures_.trim(keys, 2 * rows.size() + 16);
    }
}

QRect MessageListView::across(const QRect& rect) const { return QRect(0, rect.top(), viewport()->width(), rect.height()); }

QList<ShownRow> MessageListView::rowsInSight() const {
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

// Brings the screen up to date after a layout. It falls back to a whole paint when the record is
// missing or empty, a swipe is running, or a child widget is showing; otherwise strips are
// scrolled and the remaining dirty region is painted.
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
    const ListRepaint plan = planListRepaint(shown_, now, vp->rect());
    if (plan.all) return paintAll();
    // The record is replaced before pixels move, because the partial paints that follow compare
    // the rows with shown_ and would otherwise find the old positions and discard it.
    shown_ = now;
    for (const ListRepaint::Move& move : plan.moves) vp->scroll(0, move.dy, move.strip);
    if (!plan.dirty.isEmpty()) vp->update(plan.dirty);
}

}  // namespace quilta
