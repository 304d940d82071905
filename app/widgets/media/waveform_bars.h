#pragma once
// Voice-note waveforms on screen. WaveformBars draws a stored waveform as bars that fill as the
// note plays and seeks on a tap or a horizontal drag; LiveWaveform draws the levels of a recording
// in progress, newest at the right. Each repaints only its own box, and only when what it shows
// changes (bars are made again only when the width's bar count or the waveform changes).
#include "app_export.h"

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quilta {

// Draws `bars` into `box` (clipped to it): bar i in `playedColor` when (i + 0.5) / count <=
// fraction, else in `restColor`.
QUILTA_APP_EXPORT void paintWaveBars(QPainter& painter, const QRectF& box, const QList<double>& bars, double fraction,
                                     const QColor& playedColor, const QColor& restColor);

class QUILTA_APP_EXPORT WaveformBars : public QWidget {
    Q_OBJECT
public:
    // `levels`: the stored waveform (0..100, may be empty); `played`: 0..1; `onSeek`: called with
    // 0..1 on a tap or at the end of a drag (none: the bars take no input); `height` in logical
    // pixels (the voice-note player uses 26, the recording preview 28).
    WaveformBars(QList<int> levels, double played, QColor playedColor, QColor restColor,
                 std::function<void(double)> onSeek, double height = 26, QWidget* parent = nullptr);

    void setLevels(QList<int> levels);
    void setPlayed(double played);
    void setOnSeek(std::function<void(double)> onSeek);

    const QList<int>& levels() const { return levels_; }
    double played() const { return played_; }
    // The drag position while a drag is in progress.
    std::optional<double> dragPosition() const { return drag_; }
    // The fraction drawn: the drag position while dragging, else `played`.
    double fraction() const { return drag_.value_or(played_); }
    const QList<double>& bars() const;
    int barCount() const;
    // The colour bar `index` is drawn in now.
    QColor barColor(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Makes the bars again when the width's bar count or the waveform changed; true when it did.
    bool refreshBars() const;
    double positionAt(double x) const;
    int playedBars() const;
    void repaintIfPlayedBarsChanged(int before);

    QList<int> levels_;
    mutable QList<int> barsFrom_;
    double played_ = 0;
    QColor playedColor_;
    QColor restColor_;
    std::function<void(double)> onSeek_;
    double height_;
    mutable QList<double> bars_;
    mutable int count_ = -1;
    std::optional<double> drag_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool cancelled_ = false;
    QPointF pressAt_;
};

class QUILTA_APP_EXPORT LiveWaveform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;

    // `levels`: the recorder's levels 0..1, oldest first; `color`: red while recording, slate
    // while paused.
    explicit LiveWaveform(QList<double> levels = {}, QColor color = QColor(0xEF, 0x44, 0x44), QWidget* parent = nullptr);

    void setLevels(QList<double> levels);
    // Adds one sample at the right.
    void appendLevel(double level);
    void setColor(QColor color);

    const QList<double>& levels() const { return levels_; }
    QColor color() const { return color_; }
    // The bars drawn for the current width.
    const QList<double>& bars() const;
    int barCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool refreshBars() const;

    QList<double> levels_;
    QColor color_;
    mutable QList<double> bars_;
    mutable int count_ = -1;
};

}  // namespace quilta
