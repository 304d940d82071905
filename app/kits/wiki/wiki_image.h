#pragma once
// WikiImage: a wiki picture shown through the stored picture file (VarenoWiki::imageFile). While
// the file is asked for it shows the placeholder, or a 160-high grey area with a small spinner;
// without a file it loads the picture straight from its address (https only). A picture that
// cannot be had or decoded shows the placeholder, or a 72-high grey area with an image glyph.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class VarenoWiki;

class QUILTA_APP_EXPORT WikiImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };
    enum class State { Loading, Shown, Failed };

    WikiImage(const QString& url, VarenoWiki* wiki, Fit fit, Qt::Alignment alignment = Qt::AlignCenter,
              std::function<QWidget*()> placeholder = {}, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    const QString& url() const { return url_; }
    State state() const { return state_; }
    const QPixmap& pixmap() const { return pixmap_; }
    // The most height a contained picture takes (0: none).
    void setMaxHeight(int height) { maxHeight_ = height; updateGeometry(); }
    // Rounds the shown picture's corners (0: square).
    void setCornerRadius(double radius) { radius_ = radius; update(); }
    double cornerRadius() const { return radius_; }

    bool hasHeightForWidth() const override { return fit_ == Fit::Contain; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void stateChanged();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    QCoro::Task<void> load(int generation);
    void finish(const QPixmap& pixmap);
    void showPlaceholder();

    QString url_;
    QPointer<VarenoWiki> wiki_;
    Fit fit_;
    Qt::Alignment alignment_;
    std::function<QWidget*()> placeholder_;
    QPointer<QWidget> placeholderWidget_;
    QWidget* spinner_ = nullptr;
    State state_ = State::Loading;
    QPixmap pixmap_;
    int generation_ = 0;
    int maxHeight_ = 0;
    double radius_ = 0;
};

}  // namespace quilta
