/*
 * Hosts one AudioBubble in a widget, translating mouse events into its actions and its changed
 * signal into repaints and layout updates. The zone under a press is remembered in pressed_ until
 * the release: the wave reacts at once and during the drag, the button and the speed chip only on
 * release.
 */
#include "screens/chat/bodies/audio_bubble_view.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

AudioBubbleView::AudioBubbleView(AudioBubbleInputs inputs, QWidget* parent)
    : QWidget(parent), bubble_(new AudioBubble(std::move(inputs), this)) {
    setObjectName(QStringLiteral("audio-bubble-view"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    double lastHeight = bubble_->height();
    // lastHeight is the lambda's own copy and lives as long as the connection. Comparing against
    // it limits the layout request to real height changes, while position updates only repaint.
    connect(bubble_, &AudioBubble::changed, this, [this, lastHeight]() mutable {
        // the name line appears once the duration is known
        if (bubble_->height() != lastHeight) {
            lastHeight = bubble_->height();
            updateGeometry();
        }
        update();
    });
}

QSize AudioBubbleView::sizeHint() const {
    return {int(std::ceil(AudioBubble::kWidth)), int(std::ceil(bubble_->height()))};
}

void AudioBubbleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    bubble_->paint(p, QPointF(0, 0));
}

void AudioBubbleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = bubble_->zoneAt(event->position());
    if (pressed_ == AudioBubble::Zone::Wave && bubble_->canSeek()) bubble_->seekFraction(bubble_->fractionAt(event->position().x()));
    event->accept();
}

// The zone of the press decides, not the one under the pointer, so a drag keeps seeking after it
// leaves the waveform.
void AudioBubbleView::mouseMoveEvent(QMouseEvent* event) {
    const AudioBubble::Zone zone = bubble_->zoneAt(event->position());
    if (pressed_ == AudioBubble::Zone::Wave && (event->buttons() & Qt::LeftButton)) {
        if (bubble_->canSeek()) bubble_->seekFraction(bubble_->fractionAt(event->position().x()));
        return;
    }
    setCursor(zone == AudioBubble::Zone::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// The button and the chip act only if the release falls in the zone of the press, so sliding off
// cancels the click. pressed_ is cleared before toggle(), which may run outside code.
void AudioBubbleView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const AudioBubble::Zone pressed = pressed_;
    pressed_ = AudioBubble::Zone::None;
    if (pressed != bubble_->zoneAt(event->position())) return;
    if (pressed == AudioBubble::Zone::Button) bubble_->toggle();
    else if (pressed == AudioBubble::Zone::Speed) bubble_->cycleSpeed();
}

}  // namespace quilta
