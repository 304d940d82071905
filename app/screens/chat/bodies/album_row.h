#pragma once
// The list row of an album: a grid of up to four tiles (photos and videos) or a list of files, the
// "Download all" and "Forward all" chips, the merged reactions, the footer and the readers.
#include "app_export.h"
#include "screens/chat/bodies/album_runs.h"
#include "screens/chat/message_bubble.h"

#include <QtCore/QRectF>

#include <memory>

namespace quilta {

// The tile rectangles of a media grid of `count` messages (only the first four get tiles), inside
// a frame whose inner area starts at (2, 2).
QUILTA_APP_EXPORT QList<QRectF> albumTileRects(qsizetype count);
// The reaction chips of an album: one per emoji in order of first appearance, counts added, mine
// when any of them is the user's.
QUILTA_APP_EXPORT QList<Reaction> albumReactions(const QList<Message>& messages);

namespace rowparts {
std::shared_ptr<const MessageRowLayout> buildAlbumRow(const MessageListRow& row, double width, const RowViewState& state,
                                                      double dpr);
}  // namespace rowparts

}  // namespace quilta
