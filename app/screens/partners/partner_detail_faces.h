#pragma once
// The photos of one card on its page: a face of the card's aspect (the front with its coloured
// initial under the photo, the back photo or a light-grey box) and the full-screen viewer that
// shows a photo whole and zooms it by pinch or wheel up to five times, with panning.
#include "api/partners/partners_records.h"
#include "app_export.h"

#include <QtWidgets/QWidget>

namespace quilta {

// A row that reports a left click released inside it.
class QUILTA_APP_EXPORT PartnerTapRow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class QUILTA_APP_EXPORT PartnerDetailFace : public QWidget {
    Q_OBJECT
public:
    // The front of `row`, or (back) the photo at `backUrl`.
    PartnerDetailFace(const PartnerRow& row, bool back, const QString& backUrl, QWidget* parent = nullptr);
    bool isBack() const { return back_; }
    // The photo address a tap opens; "" when the face has no photo.
    QString photoUrl() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PartnerRow row_;
    bool back_;
    QString backUrl_;
};

// The faces one above the other, 8 apart, each at most 560 wide and centred.
class QUILTA_APP_EXPORT PartnerFacesColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxFaceWidth = 560;
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(kMaxFaceWidth, heightForWidth(kMaxFaceWidth)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<PartnerDetailFace*> faces() const;
};

// The black full-screen page of one photo.
class QUILTA_APP_EXPORT PartnerCardImageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 5.0;
    PartnerCardImageViewer(const QString& url, const QString& title, QWidget* parent = nullptr);
    QString url() const { return url_; }
    double zoom() const { return zoom_; }
    QPointF pan() const { return pan_; }
    // Zooms by `factor` around `at` (widget coordinates), kept within 1 … 5.
    void zoomBy(double factor, const QPointF& at);
    void panBy(const QPointF& delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF photoArea() const;
    QRectF fittedRect() const;
    void clampPan();

    QString url_;
    QString title_;
    QWidget* header_;
    double zoom_ = 1.0;
    QPointF pan_;
    QPointF dragFrom_;
};

}  // namespace quilta
