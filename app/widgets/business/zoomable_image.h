#pragma once
// The picture view of the document viewer: the file decoded off the UI thread at
// round(screen width × device pixel ratio × 3) pixels wide, clamped to 1…8192 and to about 64
// megapixels in all, shown fitted in the view ("contain") and zoomable from 1 to 8: Ctrl+wheel
// around the pointer, a drag pans, a double-click zooms to 2.5 around the click or back to the
// fitted picture over 200 ms.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ZoomableImage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxScale = 8;
    static constexpr int kMaxWidth = 8192;
    static constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;
    static constexpr int kMoveMs = 200;

    explicit ZoomableImage(const QString& path, QWidget* parent = nullptr);

    // The width a picture is decoded at for a screen `logicalWidth` wide at `ratio`.
    static int decodeWidth(double logicalWidth, double ratio);
    // The decode size of a picture of `source` size: at most `maxWidth` wide (never wider than
    // the source) and at most kMaxPixels in all, proportions kept.
    static QSize decodeSize(const QSize& source, int maxWidth);
    // Decodes the file; a null image and the reason when it cannot.
    static QImage decode(const QString& path, int maxWidth, QString* error);

    bool isReady() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }
    std::optional<QString> errorText() const { return error_; }
    double scale() const { return scale_; }
    void toggleZoomAt(QPointF point);

signals:
    void ready();
    void failed(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF fittedRect() const;
    void setView(double scale, QPointF offset);
    void clampOffset();

    QImage image_;
    std::optional<QString> error_;
    double scale_ = 1;
    QPointF offset_;  // translation applied after scaling around the origin
    QPointF dragFrom_;
    QVariantAnimation anim_;
    double animFromScale_ = 1, animToScale_ = 1;
    QPointF animFromOffset_, animToOffset_;
};

}  // namespace quilta
