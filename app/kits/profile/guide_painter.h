#pragma once
// The outlines drawn over the capture preview: a face oval, a standing figure and an ID-1 card.
// Outside the outline the preview is dimmed with black at 40 %; the outline is stroked 3 px wide
// in the guide colour.
#include "app_export.h"

#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>

class QPainter;

namespace quilta {

enum class CaptureGuide { face, body, card };

class QUILTA_APP_EXPORT GuidePainter {
public:
    GuidePainter(CaptureGuide guide, QColor color) : guide_(guide), color_(color) {}
    CaptureGuide guide() const { return guide_; }
    QColor color() const { return color_; }

    // The outline over an area of `size` logical pixels (all parts in one path).
    static QPainterPath shape(CaptureGuide guide, const QSizeF& size);
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const GuidePainter& previous) const {
        return previous.guide_ != guide_ || previous.color_ != color_;
    }

    static constexpr double kCardRatio = 1.586;
    static constexpr unsigned kDim = 0x66000000;
    static constexpr double kStroke = 3;

private:
    CaptureGuide guide_;
    QColor color_;
};

}  // namespace quilta
