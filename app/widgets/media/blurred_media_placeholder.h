#pragma once
// BlurredMediaPlaceholder: what stands in for a photo or video that may not be fetched by itself
// (the automatic media download rules said no). A heavily blurred 160-px preview from the server
// (or the glyph of the media kind when there is none), and a "Download" pill with the size and,
// for videos, the length. The whole box is one button that runs `onDownload`. It never fetches
// the full file.
#include "app_export.h"

#include <QtCore/QString>
#include <QtGui/QImage>

class QPainter;
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace quilta {

// A Gaussian blur of `image` with standard deviation `sigma` in its own pixels, edges clamped
// (the border pixels continue outwards). Works on premultiplied ARGB; answers that format.
QUILTA_APP_EXPORT QImage gaussianBlur(const QImage& image, double sigma);

class QUILTA_APP_EXPORT BlurredMediaPlaceholder : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 14;        // logical pixels of the drawn preview
    static constexpr double kPreviewDecodeWidth = 80;
    static constexpr double kGlyphPx = 34;
    static constexpr double kDefaultWidth = 250;    // asked for when no width is given

    // `previewUrl`: the tiny preview (tinyPreviewUrl), empty for none; `width`: none takes the
    // width the parent gives; `sizeBytes` zero or less: no size; `icon`: the media kind's glyph
    // (an icon name, e.g. "image" or "videocam"); `extraLabel`: e.g. the video length.
    BlurredMediaPlaceholder(QString previewUrl, std::function<void()> onDownload, std::optional<double> width,
                            double height, qint64 sizeBytes, QString icon, QString extraLabel,
                            QWidget* parent = nullptr);

    QString previewUrl() const { return previewUrl_; }
    // The pill's text: the size and the extra label joined by " · " (either may be missing).
    QString label() const;
    static QString labelFor(qint64 sizeBytes, const QString& extraLabel);

    // The placeholder's look painted into `box` of any painter: lists that paint their rows draw
    // gated media with it, so a gated photo, video or album tile looks the same everywhere.
    struct Look {
        QString previewUrl;
        qint64 sizeBytes = 0;
        QString icon;
        QString extraLabel;
        bool hovered = false;
    };
    static void paintBox(QPainter& painter, const QRectF& box, const Look& look);
    // The pill's rectangle for a box and a label.
    static QRectF pillRectIn(const QRectF& box, const QString& label);
    // The blurred preview is drawn now (else the glyph or the bare background).
    bool previewShown() const;
    // The pill's rectangle in the widget.
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int decodeWidth() const;

    QString previewUrl_;
    std::function<void()> onDownload_;
    std::optional<double> width_;
    double height_;
    qint64 sizeBytes_;
    QString icon_;
    QString extraLabel_;
    bool hovered_ = false;
    bool focusRing_ = false;
};

}  // namespace quilta
