// The kept screen: what a view shows, the kept view with the plates, name tags, balloons and the
// view's controls over it, brought up to date frame by frame like the kept view itself (only the
// places that changed are put on again), and copied onto the window where it changed.
#include "office/view/office_painter.h"
#include "office/view/painter_kept_p.h"
#include "office/view/painter_pixels.h"

#include "office/overlay/office_labels.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPaintEngine>

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// Whole device pixels under logical rectangles, with a pixel to spare (smooth edges).
std::vector<QRect> devicePixels(const std::vector<QRectF>& rects, double dpr, const QRect& within) {
    std::vector<QRect> out;
    for (const QRectF& r : rects) {
        const QRect d = QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1) & within;
        if (!d.isEmpty()) out.push_back(d);
    }
    return out;
}

}  // namespace

void officeShowScreen(QPainter& p, const QImage& screen, const QRegion& region) {
    const double dpr = screen.devicePixelRatio();
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
    auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const QTransform dt = p.deviceTransform();
    const bool whole = std::abs(dt.dx() - std::round(dt.dx())) < 1e-6 && std::abs(dt.dy() - std::round(dt.dy())) < 1e-6;
    if (!image || (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) ||
        p.hasClipping() || dt.type() > QTransform::TxScale || dt.m11() != dpr || dt.m22() != dpr || !whole) {
        // The painter copies it, kept to the region.
        p.save();
        p.setClipRegion(region);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), screen);
        p.restore();
        return;
    }
    // Straight into the device's pixels, inside the part being repainted.
    const int dx = int(std::round(dt.dx())), dy = int(std::round(dt.dy()));
    const QRegion system = engine->systemClip();
    const QRegion limit = system.isEmpty() ? QRegion(image->rect()) : system;
    for (const QRect& r : region) {
        const QRect pixels =
            QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect() & screen.rect();
        for (const QRect& allowed : limit) {
            const QRect to = pixels.translated(dx, dy) & allowed & image->rect();
            if (!to.isEmpty()) officeCopyPixels(*image, to.topLeft(), screen, to.translated(-dx, -dy));
        }
    }
}

QRegion OfficePainter::paintScreen(OfficeKeptScreen& screen, const OfficePaintInput& in,
                                    const std::function<std::vector<OfficeScreenBlit>()>& chrome) {
    const double dpr = in.dpr > 0 ? in.dpr : 1;
    const QSize pixels(int(std::ceil(in.size.width() * dpr)), int(std::ceil(in.size.height() * dpr)));
    if (screen.img.size() != pixels || screen.img.devicePixelRatio() != dpr) {
        screen.img = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        screen.img.setDevicePixelRatio(dpr);
        screen.valid = false;
    }
    const QRect all = screen.img.rect();
    const bool drawable = ready(in) && in.images;
    // The world first: on a screen that holds the last frame, the kept view puts only its
    // changed parts there.
    deviceKeeps_ = screen.valid;
    shown_.clear();
    keptShown_ = false;
    overlayDeferred_ = true;
    QPainter sp(&screen.img);
    if (!drawable) sp.fillRect(QRectF(QPointF(0, 0), in.size), QColor::fromRgba(in.backdrop.value_or(0xFF000000u)));
    else paint(sp, in);
    overlayDeferred_ = false;
    deviceKeeps_ = false;
    const bool partial = screen.valid && keptShown_;

    // What goes over it: plates and name tags, the balloons, then the view's controls.
    QElapsedTimer overlayTime;
    overlayTime.start();
    std::vector<OfficeScreenBlit> blits;
    std::vector<QRectF> balloonRects;
    const OfficeOverlayFrame f = overlayFrame(in);
    if (in.overlay && drawable) {
        in.overlay->recordTo = &blits;
        in.overlay->overlayLabels(sp, f);
        in.overlay->recordTo = nullptr;
        balloonRects = in.overlay->balloonRects(f);
    }
    const size_t overlayEnd = blits.size();
    if (chrome)
        for (OfficeScreenBlit& b : chrome()) blits.push_back(std::move(b));
    std::vector<OfficeKeptScreen::Put> puts;
    for (const OfficeScreenBlit& b : blits) {
        const std::vector<QRect> px = devicePixels({b.rect()}, dpr, all);
        const QRectF r = b.rect();
        puts.push_back({px.empty() ? QRect() : px.front(),
                        quint64(qHashMulti(0, b.img.cacheKey(), r.x(), r.y(), r.width(), r.height(), b.source.x(), b.source.y(),
                                           b.source.width(), b.source.height()))});
    }
    const std::vector<QRect> balloons = devicePixels(balloonRects, dpr, all);

    std::vector<char> redraw(blits.size(), partial ? 0 : 1);
    std::vector<QRect> changed;
    if (partial) {
        // Puts that are new, gone, moved or changed (matched in order: a put drawn in another
        // order counts as changed), and every balloon, old and new, are drawn again; so is any
        // put on a part drawn again (it must be drawn whole, over the kept view).
        std::vector<QRect> restore = shown_;
        std::vector<char> used(screen.puts.size(), 0);
        size_t from = 0;
        for (size_t i = 0; i < puts.size(); ++i) {
            size_t j = from;
            while (j < screen.puts.size() && !(screen.puts[j] == puts[i])) ++j;
            if (j < screen.puts.size()) {
                used[j] = 1;
                from = j + 1;
            } else {
                redraw[i] = 1;
                restore.push_back(puts[i].rect);
            }
        }
        for (size_t j = 0; j < screen.puts.size(); ++j)
            if (!used[j]) restore.push_back(screen.puts[j].rect);
        restore.insert(restore.end(), screen.balloons.begin(), screen.balloons.end());
        restore.insert(restore.end(), balloons.begin(), balloons.end());
        // The kept view goes back in whole squares (partsOf): a put that only shares a square with
        // a place taken back loses its pixels there too, so it is tested against the squares.
        std::vector<QRect> taken;
        for (const QRect& r : restore)
            if (const QRect q = kept::keptSquares(r, all); !q.isEmpty()) taken.push_back(q);
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < puts.size(); ++i) {
                if (redraw[i] || puts[i].rect.isEmpty()) continue;
                if (std::any_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(puts[i].rect); })) {
                    redraw[i] = 1;
                    restore.push_back(puts[i].rect);
                    taken.push_back(kept::keptSquares(puts[i].rect, all));
                    grew = true;
                }
            }
        }
        // The kept view where things go again (what it showed already is among them).
        changed = kept::partsOf(restore, all.size());
        if (drawable) kept::showOnDevice(sp, in.images->kept.view, &changed);
    } else {
        changed = {all};
    }
    for (size_t i = 0; i < overlayEnd; ++i)
        if (redraw[i]) officeDrawBlit(sp, blits[i]);
    if (in.overlay && drawable) in.overlay->screenOverlay(sp, f);
    for (size_t i = overlayEnd; i < blits.size(); ++i)
        if (redraw[i]) blits[i].draw(sp);
    sp.end();
    split.overlay = overlayTime.nsecsElapsed() / 1e6;
    screen.puts = std::move(puts);
    screen.balloons = balloons;
    screen.valid = true;
    qint64 area = 0;
    QRegion region;
    for (const QRect& r : changed) {
        area += qint64(r.width()) * r.height();
        region += QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
    }
    screen.share = double(area) / (double(all.width()) * all.height());
    return region;
}

}  // namespace quilta::office
