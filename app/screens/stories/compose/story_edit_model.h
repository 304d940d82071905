#pragma once
// The edit data of one photo or video of the story editor and the one paint routine that draws
// an edited photo on screen and for export. Positions are fractions of the turned photo and
// widths and sizes fractions of g (the square root of the drawn photo's area), so the edit does
// not depend on the size it is drawn at.
#include "api/stories/story_image_tools.h"
#include "app_export.h"
#include "screens/stories/compose/story_pick.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <memory>
#include <optional>

class QPainter;

namespace quilta {

struct QUILTA_APP_EXPORT StoryStroke {
    QString kind;  // "pen", "mosaic", "rect", "ellipse" or "arrow"
    QColor color = Qt::black;
    double width = 0.012;
    QList<QPointF> points;
};

struct QUILTA_APP_EXPORT StoryOverlay {
    QString kind;  // "text", "emoji" or "sticker"
    QString text;
    QImage image;  // the sticker picture (null until loaded)
    QColor color = Qt::white;
    bool background = false;
    QPointF position{0.5, 0.5};
    double size = 0.075;
    double rotation = 0;
    QRectF hitRect;  // where it was last drawn (canvas coordinates)

    static double defaultSize(const QString& kind);
};
using StoryOverlayPtr = std::shared_ptr<StoryOverlay>;

using StoryColorMatrix = std::array<double, 20>;

struct QUILTA_APP_EXPORT StoryEditItem {
    explicit StoryEditItem(StoryPick p = {}) : pick(std::move(p)) {}
    StoryPick pick;
    QImage image;   // decoded photo (null while decoding, after a failure and for videos)
    QImage mosaic;  // the photo 48 px wide
    bool failed = false;
    int quarterTurns = 0;
    QRectF crop{0, 0, 1, 1};  // left, top, right, bottom as fractions of the turned photo
    QString filter = QStringLiteral("none");
    QList<StoryStroke> strokes;
    QList<StoryOverlayPtr> overlays;
    QString caption;

    bool isVideo() const { return pick.kind == QLatin1String("video"); }
    bool decoding() const { return !isVideo() && image.isNull() && !failed; }
    bool ready() const { return !isVideo() && !image.isNull(); }
    double rotW() const;
    double rotH() const;
    // Stores the decoded photo and makes its 48-px pixelation source.
    void setImage(const QImage& decoded);
    void release();

    // The photo and the pixelation source under the current filter (kept per filter).
    const QImage& filteredImage();
    const QImage& filteredMosaic();

private:
    QString cachedFilter_;
    QImage filtered_;
    QString cachedMosaicFilter_;
    QImage filteredMosaic_;
};
using StoryEditItemPtr = std::shared_ptr<StoryEditItem>;

struct QUILTA_APP_EXPORT StoryGeo {
    QRectF view;  // where the cropped photo shows
    QRectF full;  // where the whole turned photo would lie
    double g() const;
    static QRectF contain(const QSizeF& size, double aspect);
    static StoryGeo of(const StoryEditItem& item, const QSizeF& size, bool cropMode = false);
    QPointF toCanvas(const QPointF& norm) const;
    QPointF toNorm(const QPointF& canvas) const;
};

// The named filters' 4 × 5 colour matrices on 0–255 values; any other name the identity.
QUILTA_APP_EXPORT StoryColorMatrix storyFilterMatrix(const QString& name);
QUILTA_APP_EXPORT StoryColorMatrix storyMatrixProduct(const StoryColorMatrix& a, const StoryColorMatrix& b);
QUILTA_APP_EXPORT QImage applyStoryMatrix(const QImage& image, const StoryColorMatrix& m);
QUILTA_APP_EXPORT QStringList storyFilterNames();
QUILTA_APP_EXPORT QString storyFilterLabel(const QString& name);

// WCAG relative luminance and the text colour on a filled box of `fill`.
QUILTA_APP_EXPORT double storyLuminance(const QColor& c);
QUILTA_APP_EXPORT QColor storyTextOn(const QColor& fill);

// Draws the edited photo; writes every overlay's hitRect.
QUILTA_APP_EXPORT void paintStoryEdited(QPainter& p, StoryEditItem& item, const StoryGeo& geo,
                                        const StoryOverlay* selected = nullptr);

// The steps of paintStoryEdited, in its order, for painters that keep some of them as pictures.
// The caller clips to geo.view and turns on antialiasing and smooth scaling.
// The filtered photo; the pixelation layer (nothing without pixelation strokes); the strokes
// [from, to) other than pixelation.
QUILTA_APP_EXPORT void paintStoryPhoto(QPainter& p, StoryEditItem& item, const StoryGeo& geo);
QUILTA_APP_EXPORT bool storyHasMosaic(const StoryEditItem& item);
QUILTA_APP_EXPORT void paintStoryMosaic(QPainter& p, StoryEditItem& item, const StoryGeo& geo);
QUILTA_APP_EXPORT void paintStoryStrokes(QPainter& p, const StoryEditItem& item, const StoryGeo& geo, qsizetype from,
                                         qsizetype to);
// One overlay of size d (pixels) centred on the painter's origin, unturned; its box; the box
// with its shadow and a margin (what the overlay may ink); the selection frame round a box; the
// hit rectangle of a box centred on c.
QUILTA_APP_EXPORT void paintStoryOverlayBody(QPainter& p, const StoryOverlay& o, double d);
QUILTA_APP_EXPORT QSizeF storyOverlayBox(const StoryOverlay& o, double d);
QUILTA_APP_EXPORT QRectF storyOverlayInk(const StoryOverlay& o, double d, const QSizeF& box);
QUILTA_APP_EXPORT void paintStorySelection(QPainter& p, const QSizeF& box);
QUILTA_APP_EXPORT QRectF storyOverlayHitRect(const QPointF& c, const QSizeF& box);
QUILTA_APP_EXPORT double storyRadiansToDegrees(double radians);

// One clockwise quarter turn of the photo, its crop, strokes and overlays.
QUILTA_APP_EXPORT void rotateStoryItem(StoryEditItem& item);
// Removes the selected overlay, else the last stroke, else the last overlay; false when nothing
// was there to undo. Clears `selected`.
QUILTA_APP_EXPORT bool undoStoryEdit(StoryEditItem& item, StoryOverlayPtr& selected);

// The crop handle at canvas point p of the crop `view` (-1 none, 0–3 corners, 4 move).
QUILTA_APP_EXPORT int storyCropHandleAt(const QRectF& view, const QPointF& p);
// The crop after dragging `handle` by `delta` (fractions of the turned photo) from `start`.
QUILTA_APP_EXPORT QRectF storyCropMoved(int handle, const QRectF& start, const QPointF& delta);

// The export size of an edited photo: its crop in photo pixels within 1080 px (1600 with HD),
// never enlarged.
QUILTA_APP_EXPORT QSize storyExportSize(const StoryEditItem& item, bool hd);
// The rendered export picture (null without a photo).
QUILTA_APP_EXPORT QImage renderStoryExport(StoryEditItem& item, bool hd);
// Renders and encodes; none without a photo or when encoding fails.
QUILTA_APP_EXPORT QCoro::Task<std::optional<PreparedImage>> exportStoryItem(StoryEditItemPtr item, bool hd);

}  // namespace quilta
