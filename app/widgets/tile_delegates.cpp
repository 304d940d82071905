/*
 * Paints list rows straight from model data and tells the view how high each row is. Both
 * delegates follow one path: read the role's QVariant, turn it into a tile model, then measure or
 * paint that, with rows of any other data left to the base class. Conversation rows with live
 * activity also keep a repaint loop running between paint and tick, sharing a set of rows and a
 * timer.
 */
#include "widgets/tile_delegates.h"

#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "widgets/badges.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

namespace quilta {

namespace {

// Repaints the view when a picture arrives and re-lays it out when text size or language change.
void watch(QAbstractItemView* view, QStyledItemDelegate* delegate) {
    // The whole viewport repaints, without working out which rows show the new picture. The
    // delegate is the context object, so the connection ends with it, and the guarded pointer
    // covers a view that is already gone.
    QObject::connect(&ImageCache::I(), &ImageCache::updated, delegate, [view = QPointer<QAbstractItemView>(view)] {
        if (view) view->viewport()->update();
    });
    // The views connect this signal to a new layout of their items, so the invalid index stands
    // for no particular row. It takes effect only on a view that has this delegate installed.
    auto relayout = [delegate] { emit delegate->sizeHintChanged(QModelIndex()); };
    QObject::connect(&TextScale::value(), &ObservableBase::changed, delegate, relayout);
    QObject::connect(&AppLang::code(), &ObservableBase::changed, delegate, relayout);
}

bool hovered(const QStyleOptionViewItem& option) {
    return option.state.testFlag(QStyle::State_MouseOver) && option.state.testFlag(QStyle::State_Enabled);
}

}  // namespace

ConversationTileDelegate::ConversationTileDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    if (view) {
        // Rows light up under the pointer with no button pressed, so the view has to receive such
        // moves.
        view->setMouseTracking(true);
        view->viewport()->setAttribute(Qt::WA_Hover, true);
        watch(view, this);
    }
    // About 30 frames a second. The timer is not started here but by the first paint of a row with
    // activity.
    timer_.setInterval(33);
    connect(&timer_, &QTimer::timeout, this, &ConversationTileDelegate::tick);
}

// One turn of the loop: the set is emptied, its rows are asked to repaint, and paint puts back
// those still active. When a whole interval passes with no such paint, the set is empty and the
// timer stops.
void ConversationTileDelegate::tick() {
    if (!view_ || animating_.isEmpty()) {
        timer_.stop();
        return;
    }
    // Only the rows painted with activity since the last frame are asked to paint again; a row
    // that scrolled away or lost its activity drops out.
    const QSet<QPersistentModelIndex> rows = std::exchange(animating_, {});
    for (const QPersistentModelIndex& row : rows) {
        if (row.isValid()) view_->viewport()->update(view_->visualRect(row));
    }
}

void ConversationTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QVariant v = index.data(ConversationTileRole);
    if (!v.canConvert<ConversationTileData>()) return QStyledItemDelegate::paint(painter, option, index);
    const ConversationTileData data = v.value<ConversationTileData>();
    const ConversationTileModel m = conversationTileModel(data);
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    paintConversationTile(*painter, QRectF(option.rect), m, avatarPhoto(m.avatar, dpr), typingClock(), hovered(option));
    if (!m.activityLabel.isEmpty() && animationsEnabled()) {
        // A persistent index still points to the same row when others are inserted above it before
        // the next tick, and turns invalid when the row is removed.
        animating_.insert(QPersistentModelIndex(index));
        if (!timer_.isActive()) timer_.start();
    }
}

QSize ConversationTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant v = index.data(ConversationTileRole);
    if (!v.canConvert<ConversationTileData>()) return QStyledItemDelegate::sizeHint(option, index);
    // Rows span the viewport. Without a view the width is the option's, but at least 320.
    const double width = view_ ? view_->viewport()->width() : std::max(option.rect.width(), 320);
    // Only the presence of a third line changes the height, so no text is measured here, which
    // keeps long lists quick to lay out.
    const bool third = conversationTileHasThirdLine(v.value<ConversationTileData>().conversation);
    return QSize(int(width), int(conversationTileHeight(third)));
}

PersonTileDelegate::PersonTileDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
    if (view) {
        view->setMouseTracking(true);
        view->viewport()->setAttribute(Qt::WA_Hover, true);
        watch(view, this);
    }
}

void PersonTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant v = index.data(PersonTileRole);
    if (!v.canConvert<PersonTileData>()) return QStyledItemDelegate::paint(painter, option, index);
    const PersonTileModel m = personTileModel(v.value<PersonTileData>().user, AppLang::current());
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    paintPersonTile(*painter, QRectF(option.rect), m, avatarPhoto(m.avatar, dpr), hovered(option));
}

QSize PersonTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant v = index.data(PersonTileRole);
    if (!v.canConvert<PersonTileData>()) return QStyledItemDelegate::sizeHint(option, index);
    const double width = view_ ? view_->viewport()->width() : std::max(option.rect.width(), 320);
    // Built from the same user and language as in paint, so the height reserved fits what is
    // drawn; the width matters too, as the geometry is worked out for it.
    const PersonTileModel m = personTileModel(v.value<PersonTileData>().user, AppLang::current());
    return QSize(int(width), int(personTileGeometry(m, width).height));
}

}  // namespace quilta
