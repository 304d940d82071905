/*
 * Builds the outline from the guide and the area size on each paint and uses that one path twice,
 * first cut out of the dimmed rectangle and then stroked, so the clear window and its border
 * always match.
 */
#include "kits/profile/guide_painter.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace quilta {

QPainterPath GuidePainter::shape(CaptureGuide guide, const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    // Winding fill keeps overlapping parts solid: the legs start 0.4 b below the torso's top, but
    // the torso is 0.42 b tall, and odd-even filling would dim the shared strip.
    path.setFillRule(Qt::WindingFill);
    switch (guide) {
    case CaptureGuide::face: {
        const double ow = 0.56 * w;
        // The cap matters in wide areas: 800 by 400 gives ow 448 and a height of 591, cut to 300.
        const double oh = std::clamp(1.32 * ow, 0.0, 0.75 * h);
        const QPointF c(w / 2, 0.44 * h);
        path.addEllipse(QRectF(c.x() - ow / 2, c.y() - oh / 2, ow, oh));
        break;
    }
    case CaptureGuide::body: {
        const double b = 0.86 * h;
        const double t = (h - b) / 2;
        const double c = 0.12 * b;
        path.addEllipse(QRectF(w / 2 - 0.4 * c, t, 0.8 * c, c));
        const double d = 0.26 * b;
        const double e = 0.42 * b;
        path.addRoundedRect(QRectF(w / 2 - d / 2, t + 1.05 * c, d, e), 0.25 * d, 0.25 * d);
        const double legTop = t + 1.05 * c + 0.4 * b;
        const double legW = 0.36 * d;
        path.addRect(QRectF(w / 2 - 0.42 * d, legTop, legW, e));
        path.addRect(QRectF(w / 2 + 0.42 * d - legW, legTop, legW, e));
        break;
    }
    case CaptureGuide::card: {
        double cw = 0.9 * w;
        double ch = cw / kCardRatio;
        // Wide areas are bound by height: 800 by 400 gives 720 by 454, so the card shrinks to
        // 507.5 by 320 and keeps its ratio.
        if (ch > 0.8 * h) {
            ch = 0.8 * h;
            cw = kCardRatio * 0.8 * h;
        }
        path.addRoundedRect(QRectF(w / 2 - cw / 2, h / 2 - ch / 2, cw, ch), 14, 14);
        break;
    }
    }
    return path;
}

void GuidePainter::paint(QPainter& painter, const QSizeF& size) const {
    const QPainterPath outline = shape(guide_, size);
    QPainterPath whole;
    whole.addRect(QRectF(QPointF(0, 0), size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kDim));
    painter.drawPath(whole.subtracted(outline));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color_, kStroke));
    painter.drawPath(outline);
    painter.restore();
}

}  // namespace quilta
