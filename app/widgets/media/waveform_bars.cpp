/*
 * Paints stored and live waveforms through one shared function and turns mouse gestures on a
 * stored one into seeks. Both widgets keep their bars in mutable caches that refreshBars() renews
 * on demand, so painting and the const getters first bring them up to date for the current width.
 * A seek runs from press through move to release: moving only changes the drawn fraction, and the
 * callback is called once, on release.
 */
#include "widgets/media/waveform_bars.h"

#include "core/media/waveform.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>

namespace quilta {

void paintWaveBars(QPainter& painter, const QRectF& box, const QList<double>& bars, double fraction,
                   const QColor& playedColor, const QColor& restColor) {
    if (bars.isEmpty()) return;
    painter.save();
    // Intersecting keeps a clip the caller has already set, and save/restore hands the painter
    // back unchanged.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const int count = int(bars.size());
    for (int i = 0; i < count; ++i) {
        const QRectF bar = waveBarRect(i, bars.at(i), box.height()).translated(box.topLeft());
        if (bar.left() >= box.right()) break;  // the rest does not fit
        // By the rule in the header, 40 bars at fraction 0.5 give bar 19 (19.5 / 40 = 0.4875) the
        // played colour and bar 20 (0.5125) the rest colour.
        painter.setBrush(waveBarPlayed(i, count, fraction) ? playedColor : restColor);
        painter.drawRoundedRect(bar, kWaveBarRadius, kWaveBarRadius);
    }
    painter.restore();
}

// ---- WaveformBars ------------------------------------------------------------------------------

WaveformBars::WaveformBars(QList<int> levels, double played, QColor playedColor, QColor restColor,
                           std::function<void(double)> onSeek, double height, QWidget* parent)
    : QWidget(parent),
      levels_(std::move(levels)),
      played_(std::isfinite(played) ? played : 0),
      playedColor_(playedColor),
      restColor_(restColor),
      height_(std::max(1.0, height)) {
    setObjectName(QStringLiteral("audio-wave"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rounded up so that a fractional height is not cut: 26.4 takes 27 pixels.
    setFixedHeight(int(std::ceil(height_)));
    // Goes through the setter so that cursor and mouse transparency match the callback from the
    // start.
    setOnSeek(std::move(onSeek));
}

void WaveformBars::setOnSeek(std::function<void(double)> onSeek) {
    onSeek_ = std::move(onSeek);
    // Without a seek action the bars take no input: clicks reach what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents, !onSeek_);
    setCursor(onSeek_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Losing the callback ends a gesture in progress. A drag_ left set would keep overriding
    // played_ in fraction().
    if (!onSeek_) {
        pressed_ = dragging_ = false;
        if (drag_) {
            drag_.reset();
            update();
        }
    }
}

void WaveformBars::setLevels(QList<int> levels) {
    if (levels == levels_) return;
    levels_ = std::move(levels);
    if (refreshBars()) update();
}

int WaveformBars::playedBars() const {
    refreshBars();
    int n = 0;
    for (int i = 0; i < bars_.size(); ++i)
        if (waveBarPlayed(i, int(bars_.size()), fraction())) ++n;
    return n;
}

void WaveformBars::repaintIfPlayedBarsChanged(int before) {
    if (playedBars() != before) update();
}

// During a drag the new value is stored but not shown, because fraction() prefers drag_; it
// appears once the drag ends.
void WaveformBars::setPlayed(double played) {
    if (!std::isfinite(played) || played == played_) return;
    const int before = playedBars();
    played_ = played;
    repaintIfPlayedBarsChanged(before);
}

QColor WaveformBars::barColor(int index) const {
    refreshBars();
    return waveBarPlayed(index, int(bars_.size()), fraction()) ? playedColor_ : restColor_;
}

// The cache is keyed by bar count and source levels. Keeping the source list is cheap, since QList
// shares its data until one copy is changed.
bool WaveformBars::refreshBars() const {
    const int count = waveBarCount(width() > 0 ? std::optional<double>(width()) : std::nullopt);
    if (count == count_ && levels_ == barsFrom_) return false;
    count_ = count;
    barsFrom_ = levels_;
    bars_ = resampleWave(levels_, count_);
    return true;
}

const QList<double>& WaveformBars::bars() const {
    refreshBars();
    return bars_;
}

int WaveformBars::barCount() const {
    refreshBars();
    return count_;
}

QSize WaveformBars::sizeHint() const { return QSize(int(kWaveUnboundedWidth), int(std::ceil(height_))); }

QSize WaveformBars::minimumSizeHint() const { return QSize(0, int(std::ceil(height_))); }

void WaveformBars::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (refreshBars()) update();
}

void WaveformBars::paintEvent(QPaintEvent*) {
    refreshBars();
    QPainter p(this);
    paintWaveBars(p, QRectF(0, 0, width(), height()), bars_, fraction(), playedColor_, restColor_);
}

// A pointer dragged past an edge stays at that end: at width 200, x = 50 gives 0.25 and x = 230
// gives 1. The width check avoids a division by zero.
double WaveformBars::positionAt(double x) const {
    if (width() <= 0) return 0;
    return std::clamp(x / width(), 0.0, 1.0);
}

void WaveformBars::mousePressEvent(QMouseEvent* event) {
    if (!onSeek_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    dragging_ = false;
    cancelled_ = false;
    pressAt_ = event->position();
    event->accept();
}

void WaveformBars::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || cancelled_ || !onSeek_) return;
    const QPointF delta = event->position() - pressAt_;
    if (!dragging_) {
        const double slop = QApplication::startDragDistance();
        // Tested before the horizontal threshold, and only until a drag has begun. With a drag
        // distance of 10, a move of (4, 12) cancels the gesture until the next press, while (12,
        // 12) is not mainly vertical and starts a drag.
        if (std::abs(delta.y()) > slop && std::abs(delta.y()) > std::abs(delta.x())) {
            cancelled_ = true;  // a vertical movement is no seek
            return;
        }
        if (std::abs(delta.x()) < slop) return;
        dragging_ = true;
    }
    const int before = playedBars();
    drag_ = positionAt(event->position().x());
    repaintIfPlayedBarsChanged(before);
}

void WaveformBars::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (cancelled_ || !onSeek_) return;
    std::optional<double> target;
    if (dragging_) {
        dragging_ = false;
        // The target and the old bar count are both read before drag_ is cleared. From here the
        // bars show played_ again until the owner sets a new position.
        const int before = playedBars();
        target = drag_;
        drag_.reset();
        repaintIfPlayedBarsChanged(before);
    } else {
        // A tap seeks to where the button was released, not to where it was pressed.
        target = positionAt(event->position().x());
    }
    if (target) {
        // Called through a local copy, because the callback may replace onSeek_ while it runs. No
        // member is touched afterwards.
        const std::function<void(double)> seek = onSeek_;
        seek(*target);
    }
}

// ---- LiveWaveform ------------------------------------------------------------------------------

LiveWaveform::LiveWaveform(QList<double> levels, QColor color, QWidget* parent)
    : QWidget(parent), levels_(std::move(levels)), color_(color) {
    setObjectName(QStringLiteral("live-wave"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

void LiveWaveform::setLevels(QList<double> levels) {
    if (levels == levels_) return;
    levels_ = std::move(levels);
    // refreshBars() here compares only the bar count, so new levels must invalidate it or the old
    // bars would stay.
    count_ = -1;
    if (refreshBars()) update();
}

void LiveWaveform::appendLevel(double level) {
    // A non-finite sample is stored as 0 rather than dropped, so it still takes its place in the
    // sequence; 1.7 becomes 1.
    levels_.append(std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0);
    count_ = -1;
    if (refreshBars()) update();
}

void LiveWaveform::setColor(QColor color) {
    if (color == color_) return;
    color_ = color;
    update();
}

// Returns true only when the resulting bars differ, so a new sample that leaves them equal causes
// no repaint.
bool LiveWaveform::refreshBars() const {
    const int count = waveBarCount(width() > 0 ? std::optional<double>(width()) : std::nullopt);
    if (count == count_) return false;
    count_ = count;
    QList<double> next = liveWaveBars(levels_, count_);
    if (next == bars_) return false;
    bars_ = std::move(next);
    return true;
}

const QList<double>& LiveWaveform::bars() const {
    refreshBars();
    return bars_;
}

int LiveWaveform::barCount() const {
    refreshBars();
    return count_;
}

QSize LiveWaveform::sizeHint() const { return QSize(int(kWaveUnboundedWidth), kHeight); }

QSize LiveWaveform::minimumSizeHint() const { return QSize(0, kHeight); }

void LiveWaveform::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (refreshBars()) update();
}

void LiveWaveform::paintEvent(QPaintEvent*) {
    refreshBars();
    QPainter p(this);
    // Both colours are the same, so the fraction has no visible effect.
    paintWaveBars(p, QRectF(0, 0, width(), height()), bars_, 1.0, color_, color_);
}

}  // namespace quilta
