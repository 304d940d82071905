/*
 * Paints the newest frame of one call picture. The constructor picks the slot for the own or the
 * other side and repaints on frameReady; paintEvent then takes the latest frame, places it with
 * callCoverRect and mirrors the own picture.
 */
#include "calls/call_video_view.h"

#include "calls/media/call_frame_slot.h"
#include "calls/media/desktop_calls.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace quilta {

QRectF callCoverRect(const QSizeF& frame, const QRectF& box) {
    if (frame.isEmpty() || box.isEmpty()) return box;
    // The larger scale fills both directions: a 640 by 480 frame in a 110 by 160 box scales by a
    // third to about 213 by 160, cutting some 52 px off each side. Returning early on empty sizes
    // avoids dividing by zero.
    const double scale = std::max(box.width() / frame.width(), box.height() / frame.height());
    const QSizeF size(frame.width() * scale, frame.height() * scale);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
}

QuiltaCallVideoView::QuiltaCallVideoView(bool local, DesktopCalls* calls, QWidget* parent) : QWidget(parent), local_(local) {
    DesktopCalls& source = calls ? *calls : DesktopCalls::I();
    slot_ = source.video(local);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (slot_) connect(slot_, &CallFrameSlot::frameReady, this, qOverload<>(&QWidget::update));
}

void QuiltaCallVideoView::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

void QuiltaCallVideoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = rect();
    if (radius_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(box, radius_, radius_);
        p.setClipPath(clip);
        // Done before the frame is checked, so a rounded box is black until a picture comes.
        p.fillRect(box, Qt::black);
    }
    if (!slot_) return;
    // Only the newest frame is ever painted: frames that came in between were dropped by the slot.
    const QImage frame = slot_->latest();
    if (frame.isNull()) return;
    ++shown_;
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);  // low filter quality, as video views do
    const QRectF target = callCoverRect(frame.size(), box);
    if (local_) {
        // The own picture as a mirror shows it.
        p.translate(box.center().x() * 2, 0);
        // In a box 110 wide, x becomes 110 - x, so the centred target lands on the same place,
        // flipped.
        p.scale(-1, 1);
    }
    p.drawImage(target, frame);
}

}  // namespace quilta
