#pragma once
// What keeps the message list cheap to repaint: kept pictures of the rows that paint only
// themselves, and the plan of what to move and what to paint again after a layout.
#include "screens/chat/message_bubble.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>

#include <memory>

class QPainter;

namespace quilta {

// Pictures of rows by row key; a picture belongs to one layout of its row and spans the view's
// width. A layout's first paint is direct (a row that arrives and changes again soon costs no
// picture); its second keeps one.
class RowPictures {
public:
    // Paints the row `layout`, placed at `rect`, from its picture across `line` (the row's place
    // widened to the view); false when it is to be painted directly: off whole device pixels, a
    // height that is not the layout's, or the first paint of a row the view shows whole.
    bool paint(QPainter& p, const QRect& rect, const QRect& line, bool wholeInView, const QString& key,
               const std::shared_ptr<const MessageRowLayout>& layout, qreal ratio, const QColor& background);
    // Keeps only the pictures of `keys` once more than `limit` are held.
    void trim(const QList<QString>& keys, qsizetype limit);
    void clear() { pictures_.clear(); }
    qsizetype size() const { return pictures_.size(); }

private:
    struct Picture {
        std::shared_ptr<const MessageRowLayout> layout;
        QPixmap pixmap;  // null until the layout is painted a second time
        int left = 0;    // where the row starts in it
    };
    QHash<QString, Picture> pictures_;
};

// A row as the window shows it: its key, the layout painted and its place.
struct ShownRow {
    QString key;
    std::shared_ptr<const MessageRowLayout> layout;
    QRect rect;
};

// What a change of the rows in sight needs on screen.
struct ListRepaint {
    bool all = false;  // paint the whole view (nothing below applies)
    struct Move {
        QRect strip;  // where the pixels move (where they were and where they go)
        int dy = 0;
    };
    QList<Move> moves;  // pixels of rows that only moved, to move first
    QRegion dirty;      // then paint these again
};

// From the rows shown before to the rows in sight now, in a view of `area`: rows on screen before
// and after with the same picture form bands (neighbours moved by the same distance) whose pixels
// move; everything else is painted again, including every place where a row that went or changed
// left its pixels. The whole view when moving cannot be done safely.
ListRepaint planListRepaint(const QList<ShownRow>& before, const QList<ShownRow>& now, const QRect& area);

}  // namespace quilta
