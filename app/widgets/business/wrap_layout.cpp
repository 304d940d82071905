/*
 * Lays out the items in rows, with one walk serving both the measuring and the placing.
 * heightForWidth runs arrange as a dry run to learn the height, and setGeometry runs it again to
 * move the items, so the two agree on where lines break.
 */
#include "widgets/business/wrap_layout.h"

#include <QtWidgets/QWidget>

namespace quilta {

// The layout adds no margins, so arrange can use the given rect as it is.
WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), h_(hSpacing), v_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The items belong to the layout, and takeAt returns null once the list is empty, which ends the
// loop.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize WrapLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->widget() && !item->widget()->isVisibleTo(item->widget()->parentWidget())) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ > 0 ? h_ : 0);
        height = std::max(height, hint.height());
    }
    return QSize(width, height);
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

int WrapLayout::arrange(const QRect& rect, bool dryRun) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->widget() && !item->widget()->isVisibleTo(item->widget()->parentWidget())) continue;
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + h_;
        // right() is x + width - 1, hence the + 1. At width 100 and spacing 10, a third item of 40
        // would end at 140 and wraps. An item that is first on its line stays there however wide
        // it is.
        if (nextX - h_ > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y += lineHeight + v_;
            nextX = x + hint.width() + h_;
            lineHeight = 0;
        }
        if (!dryRun) item->setGeometry(QRect(QPoint(x, y), QSize(std::min(hint.width(), rect.width()), hint.height())));
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

}  // namespace quilta
