#pragma once
// NetImage: a picture from an http(s) address (cached on disk), an SVG address (drawn as a
// vector picture) or a local file, with placeholder and error components.
#include "app_export.h"
#include "widgets/image_cache.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

enum class ImageFit { Cover, Contain, Fill, FitWidth, FitHeight, None, ScaleDown };

// Where a picture of `source` size lands in `box`: the part of the source to draw and the target
// rectangle (cover crops the source, contain letterboxes the target).
struct FitRects {
    QRectF source;
    QRectF target;
};
QUILTA_APP_EXPORT FitRects fitRects(const QSizeF& source, const QRectF& box, ImageFit fit);

// Draws a ready picture (raster or SVG) into `box` with `fit`.
QUILTA_APP_EXPORT void paintPicture(QPainter& painter, const QRectF& box, const ImageCache::Result& picture,
                                    ImageFit fit);

class QUILTA_APP_EXPORT NetImage : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Empty, Placeholder, Picture, Error };

    explicit NetImage(const QString& url = {}, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    QString url() const { return url_; }
    // Width and height in logical pixels; absent ones follow the layout.
    void setImageSize(std::optional<double> width, std::optional<double> height);
    void setFit(ImageFit fit);
    void setAuth(bool auth);
    void setCacheWidth(std::optional<double> cacheWidth);
    // Components shown while loading and after a failure (taken over as children).
    void setPlaceholder(QWidget* placeholder);
    void setErrorWidget(QWidget* error);

    // What the view shows now.
    Shown shown() const;
    // The decode width in device pixels (none: the picture's own size).
    std::optional<int> decodeWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageCache::Result lookup() const;
    void refreshChildren();

    QString url_;
    QString key_;
    std::optional<double> width_;
    std::optional<double> height_;
    std::optional<double> cacheWidth_;
    ImageFit fit_ = ImageFit::Cover;
    bool auth_ = false;
    QPointer<QWidget> placeholder_;
    QPointer<QWidget> error_;
};

}  // namespace quilta
