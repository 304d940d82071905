/*
 * Implements a dismissible layer over a window: a scrim, a soft shadow and a rounded panel that
 * holds the content. open() puts the layer on the modal stack, moves the focus inside and fades it
 * in; close() gives the focus back, fades out and deletes the layer. Escape and presses on the
 * barrier go through dismiss(), which emits dismissed before close() emits finished, while a
 * direct close() emits finished alone. The finishedSent_ flag keeps finished to one emission,
 * whether the layer is closed or destroyed first.
 */
#include "widgets/overlay.h"

#include "widgets/escape_layers.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmath>
#include <vector>

namespace quilta {

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}

QWidget* hostWindowFor(const QWidget* context) {
    if (context) return context->window();
    if (QWidget* w = navigatorKey().window()) return w;
    return QApplication::activeWindow();
}

namespace {

// Blurs the alpha of an image in place with three box passes in each direction (close to a
// Gaussian of the given radius).
void boxBlur(QImage& img, int radius) {
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? img.scanLine(o)[i] : img.scanLine(i)[o];
            };
            // The sums read from this copy, since the pass overwrites the line as it goes.
            for (int i = 0; i < inner; ++i) line[i] = at(i);
            int sum = 0;
            const int win = radius * 2 + 1;
            for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / win);
                sum += line[std::clamp(i + radius + 1, 0, inner - 1)] - line[std::clamp(i - radius, 0, inner - 1)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// The soft shadow of a rounded panel of `size`, `reach` pixels around it.
QImage shadowImage(const QSize& size, double radius, bool topOnly, int reach) {
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1x%2/%3/%4/%5").arg(size.width()).arg(size.height()).arg(radius).arg(topOnly).arg(reach);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QImage mask(size + QSize(reach * 2, reach * 2), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner block ends the painter before boxBlur writes to the same image.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(QRectF(reach, reach, size.width(), size.height()), radius, radius);
    }
    // Three passes of a third of the reach spread the edge by at most the reach, which is the
    // margin around the mask: for 24 that is 3 * 8.
    boxBlur(mask, std::max(1, reach / 3));
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.fillRect(shadow.rect(), QColor(15, 23, 42, 46));
        // DestinationIn keeps the flat colour only to the degree that the mask is opaque, which
        // gives the blurred shape its tint.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    if (cache.size() > 32) cache.clear();
    cache.insert(key, shadow);
    return shadow;
}

// The panel: a white rounded surface with a light border; clicks inside never reach the barrier.
class Surface : public QWidget {
public:
    Surface(QWidget* parent, double radius, bool topOnly) : QWidget(parent), radius_(radius), topOnly_(topOnly) {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        // The half pixel inset puts the one pixel border on whole pixels. With top corners only,
        // the box runs past the bottom by the radius, so the lower curves fall outside the widget
        // and are cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, topOnly_ ? radius_ : -0.5);
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(uiTheme().dialog.background);
        p.drawRoundedRect(box, radius_, radius_);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    double radius_;
    bool topOnly_;
};


}  // namespace

// Subclasses share this kind too, so all overlays of a window form one stack.
Overlay::Overlay(QWidget* window, Options options) : ModalLayer(window, &Overlay::staticMetaObject), options_(options) {
    panel_ = new Surface(this, options.radius, options.topCornersOnly);
}

Overlay::~Overlay() {
    // Off the stack first, so that a listener to finished that asks for the topmost overlay does
    // not get this dying one.
    leaveStack();
    if (!finishedSent_) {
        finishedSent_ = true;
        emit finished();
    }
}

Overlay* Overlay::topmost(const QWidget* window) { return static_cast<Overlay*>(topmostOf(&Overlay::staticMetaObject, window)); }

void Overlay::open() {
    // Comes before any focus change, because it records the widget that restoreFocus will return
    // to. Open a layer once: a second call would add another entry and overwrite that widget.
    enterStack();
    if (coveredWindow()) setGeometry(coveredWindow()->rect());
    layoutPanel();
    show();
    raise();
    if (QWidget* f = initialFocus()) {
        f->setFocus(Qt::PopupFocusReason);
    } else {
        setFocus(Qt::PopupFocusReason);
    }
    if (animationsEnabled() && options_.fadeInMs > 0) fade(0.0, 1.0, options_.fadeInMs, nullptr);
}

void Overlay::close() {
    // Marking the layer as closing also disarms its focus trap, which would otherwise pull the
    // focus straight back after restoreFocus.
    if (!beginClose()) return;
    if (!finishedSent_) {
        finishedSent_ = true;
        emit finished();
    }
    restoreFocus();
    // Clicks reach the window again while the layer is still fading out.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (animationsEnabled() && options_.fadeOutMs > 0 && isVisible()) {
        // Closing during the fade-in continues from the opacity reached so far; with no effect
        // left, the layer is fully opaque and starts at 1.
        fade(opacity_ ? opacity_->opacity() : 1.0, 0.0, options_.fadeOutMs, [this] { deleteLater(); });
    } else {
        hide();
        deleteLater();
    }
}

void Overlay::fade(double from, double to, int ms, std::function<void()> done) {
    if (!opacity_) {
        opacity_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity_);
    }
    // A stopped animation does not emit finished, so the handler of an interrupted fade never runs
    // and cannot remove the effect the new one uses.
    if (anim_) anim_->stop();
    auto* anim = new QVariantAnimation(this);
    anim_ = anim;
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(to > from ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    opacity_->setOpacity(from);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (opacity_) opacity_->setOpacity(v.toDouble());
    });
    connect(anim, &QVariantAnimation::finished, this, [this, to, done = std::move(done)] {
        if (to >= 1.0) {
            // A finished fade-in leaves no effect behind: painting through it costs on every frame.
            setGraphicsEffect(nullptr);
            // setGraphicsEffect has deleted the effect, so the pointer must go too; the next fade
            // then creates a new one.
            opacity_ = nullptr;
        }
        if (done) done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* Overlay::initialFocus() const { return firstField(panel_); }

void Overlay::requestEscape() {
    if (isClosing() || !options_.escapeDismisses) return;
    dismiss();
}

void Overlay::dismiss() {
    if (isClosing()) return;
    emit dismissed();
    close();
}

void Overlay::heldShortcut(QShortcutEvent* event) {
    // Escape of the window below (the shell's) belongs to the innermost open layer.
    if (event->key() == QKeySequence(Qt::Key_Escape) && coveredWindow()) EscapeLayers::dispatch(coveredWindow());
}

void Overlay::resizeEvent(QResizeEvent*) { layoutPanel(); }

void Overlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (options_.scrim.alpha() > 0) p.fillRect(rect(), options_.scrim);
    if (options_.shadow > 0 && panel_->isVisible() && !panel_->size().isEmpty()) {
        const int reach = options_.shadow;
        const QImage shadow = shadowImage(panel_->size(), options_.radius, options_.topCornersOnly, reach);
        // The image is larger than the panel by the reach on each side, hence the shift up and
        // left; a quarter of the reach is added back downwards, so a reach of 24 drops the shadow
        // by 6 pixels.
        p.drawImage(panel_->pos() + QPoint(-reach, -reach + reach / 4), shadow);
    }
}

void Overlay::mousePressEvent(QMouseEvent* e) {
    // Accepted even when nothing is dismissed, so the press does not travel on to the window
    // below.
    e->accept();
    if (options_.barrierDismissible && !panel_->geometry().contains(e->position().toPoint())) dismiss();
}

void Overlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // A popover inside the layer closes first.
        if (!coveredWindow() || !EscapeLayers::dispatch(coveredWindow())) requestEscape();
        return;
    }
    e->accept();  // keys never leak to the window below
}

}  // namespace quilta
