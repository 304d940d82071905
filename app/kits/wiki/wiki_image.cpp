/*
 * Loads one wiki picture asynchronously and paints it, keeping the widget's state, height and
 * placeholder in step. A new address runs start(), which resets the widget to Loading and launches
 * load(). That asks the wiki for a stored file, then if there is none for the raw bytes, and hands
 * the outcome to finish(), which settles on Shown or Failed. Sizing and painting both read state_,
 * so each change of state is followed by updateGeometry(), update() and stateChanged().
 */
#include "kits/wiki/wiki_image.h"

#include "core/base/fire_and_forget.h"
#include "kits/wiki/vareno_wiki.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <algorithm>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

WikiImage::WikiImage(const QString& url, VarenoWiki* wiki, Fit fit, Qt::Alignment alignment,
                     std::function<QWidget*()> placeholder, QWidget* parent)
    : QWidget(parent), url_(url), wiki_(wiki), fit_(fit), alignment_(alignment), placeholder_(std::move(placeholder)) {
    setObjectName(QStringLiteral("wiki-image"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only a contained picture lets its width decide its height; a covering one fills whatever box
    // the layout gives it.
    policy.setHeightForWidth(fit_ == Fit::Contain);
    setSizePolicy(policy);
    start();
}

void WikiImage::setUrl(const QString& url) {
    // The same address again does nothing, so a failed picture is not retried this way.
    if (url == url_) return;
    url_ = url;
    start();
}

void WikiImage::start() {
    // Makes every load() still waiting outdated: on waking it finds another number and leaves
    // without touching the new state.
    ++generation_;
    state_ = State::Loading;
    pixmap_ = QPixmap();
    if (placeholderWidget_) placeholderWidget_->deleteLater();
    if (spinner_) spinner_->deleteLater();
    spinner_ = nullptr;
    if (placeholder_) {
        placeholderWidget_ = placeholder_();
        if (placeholderWidget_) {
            placeholderWidget_->setParent(this);
            placeholderWidget_->setGeometry(rect());
            placeholderWidget_->show();
        }
    }
    if (!placeholderWidget_) {
        spinner_ = new Spinner(18, QColor(), this);
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
        spinner_->show();
    }
    updateGeometry();
    update();
    emit stateChanged();
    // Comes last because load() runs at once up to its first wait; with no wiki it calls finish()
    // before start() returns, even inside the constructor.
    fireAndForget(load(generation_));
}

QCoro::Task<void> WikiImage::load(int generation) {
    QPointer<WikiImage> self(this);
    QPointer<VarenoWiki> wiki = wiki_;
    const QString url = url_;
    if (!wiki) {
        finish(QPixmap());
        co_return;
    }
    const std::optional<QString> file = co_await wiki->imageFile(url);
    // The widget may have been deleted during the wait, so self is tested before generation_,
    // which is a member, is read.
    if (!self || generation != generation_) co_return;
    QPixmap pixmap;
    if (file && pixmap.load(*file)) {
        finish(pixmap);
        co_return;
    }
    // No stored file: straight from the address (the same https rule).
    if (!file && wiki) {
        // Reached only when there is no stored file. A stored file that does not decode leaves the
        // pixmap null and ends as Failed without asking for the bytes.
        const std::optional<QByteArray> bytes = co_await wiki->imageBytes(url);
        if (!self || generation != generation_) co_return;
        if (bytes) pixmap.loadFromData(*bytes);
    }
    finish(pixmap);
}

void WikiImage::finish(const QPixmap& pixmap) {
    if (spinner_) spinner_->deleteLater();
    spinner_ = nullptr;
    if (pixmap.isNull()) {
        state_ = State::Failed;
        pixmap_ = QPixmap();
        showPlaceholder();
    } else {
        state_ = State::Shown;
        pixmap_ = pixmap;
        if (placeholderWidget_) placeholderWidget_->deleteLater();
    }
    updateGeometry();
    update();
    emit stateChanged();
}

void WikiImage::showPlaceholder() {
    // The placeholder shown while loading normally still stands and is kept for the failed state.
    if (placeholderWidget_) return;
    if (placeholder_) {
        placeholderWidget_ = placeholder_();
        if (placeholderWidget_) {
            placeholderWidget_->setParent(this);
            placeholderWidget_->setGeometry(rect());
            placeholderWidget_->show();
        }
    }
}

int WikiImage::heightForWidth(int width) const {
    if (state_ == State::Loading) return placeholderWidget_ ? 56 : 160;
    if (state_ == State::Failed) return placeholderWidget_ ? 56 : 72;
    if (pixmap_.isNull() || pixmap_.width() <= 0) return 72;
    const double dpr = pixmap_.devicePixelRatio();
    const double w = pixmap_.width() / dpr;
    const double h = pixmap_.height() / dpr;
    // Shrinks to the width but never enlarges: an 800 x 400 picture at ratio 1 is 160 high for
    // width 320, and stays 400 high for width 1000.
    int height = int(h * std::min(1.0, width / w));
    if (maxHeight_ > 0) height = std::min(height, maxHeight_);
    return std::max(height, 1);
}

QSize WikiImage::sizeHint() const {
    if (fit_ == Fit::Contain) return QSize(320, heightForWidth(320));
    return QSize(56, 56);
}

void WikiImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (placeholderWidget_) placeholderWidget_->setGeometry(rect());
    if (spinner_) spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void WikiImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box = rect();
    if (state_ == State::Loading && !placeholderWidget_) {
        p.fillRect(box, Tone::slate100);
        return;
    }
    if (state_ == State::Failed) {
        if (placeholderWidget_) return;
        p.fillRect(box, Tone::slate50);
        paintIcon(p, QRectF(box.center().x() - 14, box.center().y() - 14, 28, 28), QStringLiteral("image"), Tone::slate400, 28);
        return;
    }
    if (pixmap_.isNull()) return;
    const QSizeF source = pixmap_.deviceIndependentSize();
    QSizeF target = source;
    // Cover may exceed the box: a 200 x 100 picture in a 56 x 56 box becomes 112 x 56, centred at
    // left -28, and the clip below cuts the sides.
    if (fit_ == Fit::Cover) target = source.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    else target = source.scaled(box.size(), Qt::KeepAspectRatio);
    QRectF place(QPointF(), target);
    if (alignment_ & Qt::AlignLeft) place.moveLeft(0);
    else place.moveLeft((box.width() - target.width()) / 2);
    if (alignment_ & Qt::AlignTop) place.moveTop(0);
    else place.moveTop((box.height() - target.height()) / 2);
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius_, radius_);
        p.setClipPath(clip);
    } else {
        p.setClipRect(box);
    }
    // The target is in logical units but the source rectangle is in the pixmap's own pixels, hence
    // size() here and not the device-independent size.
    p.drawPixmap(place, pixmap_, QRectF(QPointF(), pixmap_.size()));
}

void WikiImage::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the picture does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quilta
