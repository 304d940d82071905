#pragma once
// Delegates that paint conversation and person rows from a model's data, for long lists (a list
// view of 10,000 rows paints only what is on screen and creates no widget per row).
//
// The model answers ConversationTileRole with a ConversationTileData and PersonTileRole with a
// PersonTileData. Taps arrive through the view's `clicked`; right clicks through its context
// menu request.
#include "app_export.h"
#include "widgets/chat_tiles.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

namespace quilta {

enum TileRole : int {
    ConversationTileRole = Qt::UserRole + 400,
    PersonTileRole,
};

struct QUILTA_APP_EXPORT PersonTileData {
    ChatUser user;
};

class QUILTA_APP_EXPORT ConversationTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Sets itself up on `view`: repaints rows when their avatar arrives, animates rows with live
    // activity, and re-lays out the view when the text scale changes.
    explicit ConversationTileDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Rows drawn with live activity since the last animation frame (for tests).
    int animatedRows() const { return int(animating_.size()); }

private:
    void tick();

    QPointer<QAbstractItemView> view_;
    mutable QSet<QPersistentModelIndex> animating_;
    mutable QTimer timer_;
};

class QUILTA_APP_EXPORT PersonTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PersonTileDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QAbstractItemView> view_;
};

}  // namespace quilta

Q_DECLARE_METATYPE(quilta::PersonTileData)
