#pragma once
// Paints the editor canvas like paintStoryEdited, keeping what did not change as pictures at
// screen size: the filtered photo scaled once, the pixelation layer, the strokes up to the one
// being drawn, and each overlay's text or sticker as turned. A frame then costs a few copies and
// the newest stroke; an overlay being moved is only copied, one being scaled or turned is drawn
// anew into its picture. Every key is made from the item's current values, so
// editing the item needs no notice; a changed photo, filter, turn, crop, canvas size or pixel
// ratio makes new pictures.
#include "app_export.h"
#include "screens/stories/compose/story_edit_model.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtGui/QImage>

class QPainter;

namespace quilta {

class QUILTA_APP_EXPORT StoryEditPainter {
public:
    // Draws `item` at `geo` and writes every overlay's hitRect, as paintStoryEdited does.
    void paint(QPainter& p, StoryEditItem& item, const StoryGeo& geo, const StoryOverlay* selected = nullptr);
    // Drops every picture.
    void clear();

    // How often each picture was made (for tests and the benchmark).
    struct Counts {
        int photo = 0;
        int mosaic = 0;
        int strokes = 0;        // stroke pictures made from the photo up
        int strokesAdded = 0;   // stroke pictures extended by the newest strokes
        int overlays = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    struct OverlayPicture {
        size_t key = 0;
        QImage image;   // the overlay turned, its centre at `ink`'s origin
        QRectF ink;     // the picture's box around the overlay's centre (whole pixels)
        QSizeF box;
        bool seen = false;
    };
    QImage layerImage(double dpr) const;
    void beginLayer(QPainter& lp, const StoryGeo& geo) const;
    const OverlayPicture* overlayPicture(StoryOverlay& o, double d, double degrees, double dpr);

    QRect area_;    // the canvas pixels the pictures cover (geo.view, aligned outwards)
    size_t photoKey_ = 0;
    QImage photo_;  // filtered photo
    size_t mosaicKey_ = 0;
    QImage mosaic_;  // photo and pixelation
    size_t strokesBase_ = 0;  // mosaic key the stroke picture was made on
    qsizetype strokeCount_ = 0;
    size_t strokePrefix_ = 0;  // hash of the strokes in the picture
    QImage strokes_;  // photo, pixelation and strokes [0, strokeCount_)
    QHash<const StoryOverlay*, OverlayPicture> overlays_;
    Counts counts_;
};

}  // namespace quilta
