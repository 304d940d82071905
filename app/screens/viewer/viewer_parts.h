#pragma once
// The attachment viewer's own components: the progress ring of the bar and the PDF body (a value,
// or turning while none is known) and the zoomable picture (fitted, 1 to 6 times, panned by
// dragging, zoomed by the wheel and by a double-click).
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ViewerProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ViewerProgressRing(double size, const QColor& color, QWidget* parent = nullptr);
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return progress_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    QColor color_;
    std::optional<double> progress_;
    QTimer timer_;
    int phase_ = 0;
};

// A picture from an address (through the image cache) or a file, fitted inside the widget. The
// view can be zoomed from 1 to 6 times (wheel, double-click) and panned while zoomed.
class QUILTA_APP_EXPORT ViewerImage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 6;
    enum class State { Loading, Ready, Failed };

    // Decoded at twice the window's width (device pixels), worked out when first shown; `auth`
    // sends the signed-in headers (own hosts only).
    ViewerImage(const QString& source, bool auth, QWidget* parent = nullptr);
    State state() const { return state_; }
    bool sendsAuth() const { return auth_; }
    int decodeWidth() const { return decodeWidth_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom, QPointF anchor);

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void lookUp();
    QRectF fitted() const;
    void clampPan();

    QString source_;
    int decodeWidth_ = 0;
    bool started_ = false;
    bool auth_;
    State state_ = State::Loading;
    QImage image_;
    double zoom_ = 1;
    QPointF pan_;
    QPointF dragFrom_;
};

}  // namespace quilta
