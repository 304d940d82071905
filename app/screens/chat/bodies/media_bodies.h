#pragma once
// The painted media parts of a message row: the picture card's media area (or its blurred gate),
// the sticker, the video poster (or its gate), the file card and the grey stand-in. Each part is
// laid out once (sizes depend only on the message) and paints pictures from the image cache when
// its row is painted, so only rows in view decode pictures, at the part's width × the device pixel
// ratio.
#include "app_export.h"
#include "core/models/message.h"
#include "screens/chat/bodies/body_facts.h"
#include "screens/chat/message_bubble.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

class QPainter;

namespace quilta {

// Draws a picture from an address into `box` with a fallback chain: `first` (with credentials
// when `auth`), then `second` when it differs, then the grey stand-in with `fallbackText`.
// "cover" unless `contain`. False while nothing is ready yet.
QUILTA_APP_EXPORT bool paintChainPicture(QPainter& painter, const QRectF& box, const QString& first, bool auth,
                                         const QString& second, bool contain, const QString& fallbackText, bool own);
// The grey stand-in: 12 px text centred on light grey (light blue on own messages).
QUILTA_APP_EXPORT void paintMediaFallback(QPainter& painter, const QRectF& box, const QString& text, bool own);
// The stand-in of media that may not load yet, in BlurredMediaPlaceholder's look: the light grey
// gradient, the tiny preview blurred (or the kind's slate glyph) and the "Download" pill with the
// size and the extra label.
QUILTA_APP_EXPORT void paintMediaGate(QPainter& painter, const QRectF& box, const QString& previewUrl, qint64 sizeBytes,
                                      const QString& icon, const QString& extraLabel);
// The pill text of a gate: the size and the extra label joined by " · ".
QUILTA_APP_EXPORT QString mediaGateLabel(qint64 sizeBytes, const QString& extraLabel);
// A round download button: `overlay` white mark on a dark translucent disc, else grey on light.
// While the attachment downloads (`progress` set) a ring shows the received part instead of the
// arrow (a quarter ring while the size is not known).
QUILTA_APP_EXPORT void paintDownloadButton(QPainter& painter, const QRectF& box, bool overlay,
                                           std::optional<std::optional<double>> progress = std::nullopt);
// The running download of a message's attachment, as `paintDownloadButton` takes it.
QUILTA_APP_EXPORT std::optional<std::optional<double>> downloadProgressOf(const Message& message);
// The round dark play badge.
QUILTA_APP_EXPORT void paintPlayBadge(QPainter& painter, const QPointF& centre, double diameter);

// The file card of a file message.
struct QUILTA_APP_EXPORT FileCardLook {
    static constexpr double kWidth = 240;
    static constexpr double kRowHeight = 58;
    static constexpr double kThumbHeight = 132;  // a PDF's first page above the row
    static constexpr double kChipLine = 20;      // the safety chip's own line under the meta line
    QString name;
    QString meta;
    QString ext;  // shown in capitals under the icon while the first page is not there
    QString icon;
    QColor iconColor;
    QString scanLabel;   // empty for no chip
    bool scanDanger = false;
    bool own = false;
    bool canOpen = false;      // an absolute address exists
    bool canDownload = false;
    // A PDF whose first page may be shown (previews allowed, not "danger", at most 20 MiB).
    QString thumbUrl;
    QString thumbName;
    qint64 sizeBytes = 0;
    QString downloadUrl;  // the address a download of this card runs under
    // `previews`: the automatic download rules allow the message's media.
    static FileCardLook of(const Message& message, bool previews);
    // The information row: the name, the meta line and, with a verdict to show, the chip below.
    double rowHeight() const { return kRowHeight + (scanLabel.isEmpty() ? 0 : kChipLine); }
    double height() const { return rowHeight() + (thumbUrl.isEmpty() ? 0 : kThumbHeight); }
    QRectF downloadRect() const { return QRectF(kWidth - 40, height() - rowHeight() + (rowHeight() - 30) / 2, 30, 30); }
    void paint(QPainter& painter, const QPointF& origin) const;

private:
    void paintThumb(QPainter& painter, const QRectF& box) const;
};

}  // namespace quilta
