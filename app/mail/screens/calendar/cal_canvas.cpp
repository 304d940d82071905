/*
 * Measures and paints through the same build() of the subclass, which also registers the areas
 * that react to the mouse. relayout() runs build() against a throwaway recording to learn the
 * height, and each paint runs it again and refills hits_. Pointers into hits_ therefore last only
 * until the next build, and a press is remembered by its id. From there either the hold timer or
 * the release decides which callback runs.
 */
#include "mail/screens/calendar/cal_canvas.h"

#include "mail/core/icons.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QTextDocument>
#include <QtWidgets/QToolTip>

namespace lettra {

// The values are positional: Sunday, Saturday, then the two backgrounds in the same order.
CalColors CalColors::of(bool dark) {
    if (dark) return {QColor(0xf2, 0x8b, 0x82), QColor(0x8a, 0xb4, 0xf8), QColor(0x2b, 0x22, 0x23), QColor(0x20, 0x24, 0x2d)};
    return {QColor(0xd9, 0x30, 0x25), QColor(0x1a, 0x73, 0xe8), QColor(0xfd, 0xf5, 0xf5), QColor(0xf4, 0xf7, 0xfe)};
}

QColor calArgb(quint32 argb) { return QColor::fromRgba(argb); }

// Returns a reference to one shared function, so assigning to it changes the opener for every
// caller.
std::function<void(const QUrl&)>& calUrlOpener() {
    static std::function<void(const QUrl&)> fn = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return fn;
}

QFont calFont(const QFont& base, double px, int weight) {
    QFont f = base;
    // Rounds to whole pixels, 12.5 to 13, and stays at 1 or more because Qt refuses a pixel size
    // of zero.
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void calIcon(QPainter& p, const QString& name, const QRectF& box, const QColor& colour) {
    const int side = int(qMin(box.width(), box.height()));
    const QImage img = KIcon::image(name, side, colour, 2.0);
    p.drawImage(QRectF(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side), img);
}

CalCanvas::CalCanvas(QWidget* parent) : QWidget(parent) {
    hold_.setSingleShot(true);
    hold_.setInterval(kHoldMs);
    connect(&hold_, &QTimer::timeout, this, [this] {
        // Set before the callback, so that the release that follows is not taken as a tap as well.
        held_ = true;
        // A copy, since the callback may lead to another press that changes pressed_.
        const QString id = pressed_;
        holdHit(id);
    });
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void CalCanvas::relayout() {
    hits_.clear();
    QPicture pic;
    QPainter p(&pic);
    // A painter on a QPicture does not take over the widget's font, and text measured in another
    // font would give a wrong height.
    p.setFont(font());
    const int w = qMax(1, width());
    height_ = build(p, w);
    p.end();
    // Stored before the height is set, because that can call resizeEvent(), which compares against
    // it.
    builtWidth_ = w;
    setFixedHeight(height_);
    update();
}

int CalCanvas::heightForWidth(int) const { return height_; }

const CalHit* CalCanvas::hitById(const QString& id) const {
    for (const CalHit& h : hits_)
        if (h.id == id) return &h;
    return nullptr;
}

bool CalCanvas::tapHit(const QString& id) {
    const CalHit* h = hitById(id);
    if (!h || !h->tap) return false;
    // Copied because the callback may cause a rebuild, which clears hits_ and would destroy the
    // function while it runs.
    const auto fn = h->tap;
    fn();
    return true;
}

bool CalCanvas::holdHit(const QString& id) {
    const CalHit* h = hitById(id);
    if (!h || !h->hold) return false;
    const auto fn = h->hold;
    fn();
    return true;
}

const CalHit* CalCanvas::hitAt(const QPointF& pos) const {
    // Later areas lie over earlier ones.
    for (auto it = hits_.crbegin(); it != hits_.crend(); ++it)
        if (it->rect.contains(pos) && (it->tap || it->hold)) return &*it;
    return nullptr;
}

void CalCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), calArgb(tokens().surface));
    hits_.clear();
    // The new height is not applied to the widget here; content that grows or shrinks needs
    // relayout().
    height_ = build(p, width());
    builtWidth_ = width();
}

void CalCanvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (width() != builtWidth_) relayout();
}

void CalCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const CalHit* h = hitAt(e->position());
    pressed_ = h ? h->id : QString();
    held_ = false;
    if (h && h->hold) hold_.start();
}

void CalCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    hold_.stop();
    if (held_ || pressed_.isEmpty()) return;
    const CalHit* h = hitAt(e->position());
    // A tap needs press and release on the same id; comparing pointers would fail after a repaint
    // in between.
    if (h && h->id == pressed_) tapHit(pressed_);
}

void CalCanvas::contextMenuEvent(QContextMenuEvent* e) {
    hold_.stop();
    // Keeps the release of the same press from tapping too.
    held_ = true;
    if (const CalHit* h = hitAt(e->pos())) holdHit(h->id);
}

bool CalCanvas::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // Does not use hitAt(), which skips areas without a callback; an area with only a tip must
        // be found as well.
        for (auto it = hits_.crbegin(); it != hits_.crend(); ++it) {
            if (it->rect.contains(help->pos()) && !it->tip.isEmpty()) {
                // Shown as plain text whatever it holds.
                QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(it->tip, Qt::WhiteSpaceNoWrap), this, it->rect.toRect());
                return true;
            }
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace lettra
