/*
 * Lays items out in one pass that serves two callers: setGeometry places the items, while
 * heightForWidth runs the same pass without moving anything, so the measured height matches the
 * placement. The layout owns its items until takeAt hands them out, and the destructor takes and
 * deletes them until it gets null.
 */
#include "widgets/wrap_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace quilta {

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing, Options options)
    : QLayout(parent), h_(hSpacing), v_(vSpacing), options_(options) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

bool WrapLayout::skipped(const QLayoutItem* item) const {
    // isHidden() is true only for a widget hidden itself, so items still count while their parent
    // is not yet shown. Items without a widget are never skipped.
    return !options_.testFlag(KeepHidden) && item->widget() && item->widget()->isHidden();
}

QSize WrapLayout::sizeHint() const {
    if (options_.testFlag(HintIsMinimum)) return minimumSize();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (skipped(item)) continue;
        const QSize hint = item->sizeHint();
        // The gap goes before each shown item but the first: widths 40, 50 and 30 with spacing 8
        // give 136.
        width += hint.width() + (shown++ > 0 ? h_ : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool clamp = !options_.testFlag(NoClamp);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (skipped(item)) continue;
        const QSize hint = item->sizeHint();
        const int w = clamp ? std::min(hint.width(), std::max(1, area.width())) : hint.width();
        // QRect::right() is x + width - 1, hence the + 1: in a width of 100, an item of 52 at x 48
        // still fits. The first item of a line never wraps, however wide, which avoids an empty
        // line above it.
        if (x > area.x() && x + w > area.right() + 1) {
            x = area.x();
            y += lineHeight + v_;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(w, hint.height())));
        x += w + h_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // y already includes the top margin: two lines of 20 with spacing 6 and no margins give 46.
    return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace quilta
