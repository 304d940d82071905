/*
 * Supplies the directory's card rows to list views and paints them as tiles or slim rows. The
 * geometry functions turn a width into columns and tile size, and the grid delegate uses the
 * result for its size hints and picture widths, so it must be given a geometry before it lays out
 * tiles. The model tells a continued list from a new one by comparing ids in order. Both delegates
 * read whole rows through the model's row role and repaint when the image cache reports a picture.
 */
#include "screens/partners/partner_card_list.h"

#include "screens/partners/partner_widgets.h"
#include "widgets/image_cache.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>
#include <cmath>

namespace quilta {

PartnersGridGeometry partnersGridGeometry(double width) {
    PartnersGridGeometry g;
    // At width 1000, floor(990 / 280) gives 3 columns, and the four gaps of 10 leave tiles of 960
    // / 3 = 320. The cap of 8 is reached at 2250.
    g.columns = width >= 600 ? std::clamp(int(std::floor((width - 10) / 280)), 2, 8) : 2;
    g.tileWidth = (width - (g.columns + 1) * 10) / g.columns;
    g.tileHeight = g.tileWidth / kPartnerCardAspect + 76;
    return g;
}

PartnersGridGeometry companyGridGeometry(double width) {
    PartnersGridGeometry g;
    g.columns = width >= 720 ? 4 : (width >= 520 ? 3 : 2);
    g.tileWidth = (width - (g.columns + 1) * 10) / g.columns;
    g.tileHeight = g.tileWidth / kPartnerCardAspect + 66;
    return g;
}

PartnerCardModel::PartnerCardModel(QObject* parent) : QAbstractListModel(parent) {}

void PartnerCardModel::setRows(const QList<PartnerRow>& rows) {
    // Equal lists emit nothing, so views do no work for an unchanged reload.
    if (rows == rows_) return;
    const qsizetype old = rows_.size();
    const qsizetype common = std::min(old, rows.size());
    bool sameIds = true;
    for (qsizetype i = 0; sameIds && i < common; ++i) sameIds = rows.at(i).id == rows_.at(i).id;
    // With ids 1, 2, 3 held and 1, 2, 3, 4, 5 given, rows 0 to 2 are reported as changed and rows
    // 3 to 4 as inserted, so views keep their selection. A shorter list, a changed order or an
    // empty start falls through to the reset, which drops it.
    if (sameIds && rows.size() >= old && old > 0) {
        // The same cards (changed in place) and perhaps a further page after them.
        for (qsizetype i = 0; i < old; ++i) rows_[i] = rows.at(i);
        emit dataChanged(index(0), index(int(old - 1)));
        if (rows.size() > old) {
            beginInsertRows({}, int(old), int(rows.size() - 1));
            // The new rows must become visible between the begin and end calls; rowCount would
            // otherwise disagree with what views were told.
            rows_ = rows;
            endInsertRows();
        }
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// A flat list: rows have no children, so a valid parent gets 0.
int PartnerCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PartnerCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const PartnerRow& row = rows_.at(index.row());
    switch (role) {
    case PartnerRowRole: return QVariant::fromValue(row);
    case PartnerIdRole: return row.id;
    case Qt::DisplayRole:
    // A card with a blank name is shown and read out by its company.
    case Qt::AccessibleTextRole: return row.name.trimmed().isEmpty() ? row.company : row.name;
    default: return {};
    }
}

// Any arriving picture repaints the whole viewport, whichever it is. The view is the connection's
// context, so the connection ends with it.
void repaintOnPictures(QAbstractItemView* view) {
    QPointer<QAbstractItemView> guard(view);
    QObject::connect(&ImageCache::I(), &ImageCache::updated, view, [guard](const QString&) {
        if (guard) guard->viewport()->update();
    });
}

PartnerGridDelegate::PartnerGridDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    repaintOnPictures(view);
}

void PartnerGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PartnerRow row = index.data(PartnerRowRole).value<PartnerRow>();
    // The inset of 5 on each side puts neighbouring tiles 10 apart.
    const QRectF cell = QRectF(option.rect).adjusted(5, 5, -5, -5);
    const double dpr = view_ ? view_->devicePixelRatioF() : 1.0;
    painter->save();
    // The picture width is passed in device pixels: a 320 tile at ratio 1.5 asks for 480.
    paintPartnerGridCard(*painter, cell, row, int(std::lround(geometry_.tileWidth * dpr)),
                         option.state.testFlag(QStyle::State_MouseOver));
    painter->restore();
}

QSize PartnerGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // One pixel less than the cell keeps a row from wrapping early. At width 1000 the viewport has
    // 990 after its margins, and three cells of 329 take 987 where 330 would fill it exactly.
    return QSize(int(std::floor(geometry_.tileWidth + 10)) - 1, int(std::ceil(geometry_.tileHeight + 10)));
}

PartnerRowDelegate::PartnerRowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    repaintOnPictures(view);
}

void PartnerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PartnerRow row = index.data(PartnerRowRole).value<PartnerRow>();
    const double dpr = view_ ? view_->devicePixelRatioF() : 1.0;
    painter->save();
    paintPartnerSlimRow(*painter, QRectF(option.rect), row, table_, showCategory_, option.state.testFlag(QStyle::State_MouseOver), dpr);
    painter->restore();
}

QSize PartnerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Takes the width offered by the view and rounds the height up, so a fractional row is not cut
    // off.
    return QSize(option.rect.width(), int(std::ceil(partnerSlimRowHeight())));
}

}  // namespace quilta
