#include "kits/release_notes/whats_new_layer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace quilta::whatsnew {

namespace {

QList<QPointer<WhatsNewLayer>>& wnOpenLayers() {
    static QList<QPointer<WhatsNewLayer>> layers;
    return layers;
}


// Modal layers of the window mark themselves; the kits keep layers of their own, so a layer does
// not pull focus back out of another one (two traps would hand focus back and forth forever).
bool wnInsideOtherLayer(const QWidget* now, const QWidget* self) {
    for (const QWidget* w = now; w; w = w->parentWidget()) {
        if (w == self) return false;
        if (w->property("quiltaModalLayer").toBool()) return true;
    }
    return false;
}

}  // namespace

WhatsNewLayer::WhatsNewLayer(QWidget* window, Options options) : QWidget(window), options_(options), window_(window) {
    setObjectName(QStringLiteral("whats-new-layer"));
    setProperty("quiltaModalLayer", true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    qApp->installEventFilter(this);
    focusTrap_ = connect(qApp, &QApplication::focusChanged, this, &WhatsNewLayer::trapFocus);
    hide();
}

WhatsNewLayer::~WhatsNewLayer() {
    wnOpenLayers().removeAll(QPointer<WhatsNewLayer>(this));
    wnOpenLayers().removeAll(QPointer<WhatsNewLayer>());
    if (!closing_) {
        closing_ = true;
        emit closed();
    }
    // The content goes while this is still a layer: a dialog that reports its end from its own
    // destructor reaches handlers that call back into the layer (close(), which does nothing now).
    delete content_.data();
}

WhatsNewLayer* WhatsNewLayer::topmost(const QWidget* window) {
    const auto& layers = wnOpenLayers();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        WhatsNewLayer* l = *it;
        if (l && !l->closing_ && (!window || l->window_ == window)) return l;
    }
    return nullptr;
}

void WhatsNewLayer::setContent(QWidget* content, Place place) {
    content_ = content;
    place_ = std::move(place);
    if (content) {
        content->setParent(this);
        content->show();
    }
    relayout();
}

void WhatsNewLayer::relayout() {
    if (window_) setGeometry(window_->rect());
    if (content_ && place_) content_->setGeometry(place_(size()));
}

void WhatsNewLayer::open(QWidget* focus) {
    focusBefore_ = QApplication::focusWidget();
    wnOpenLayers().append(this);
    relayout();
    show();
    raise();
    QWidget* target = focus ? focus : firstFocusable();
    (target ? target : this)->setFocus(Qt::PopupFocusReason);
}

void WhatsNewLayer::close() {
    if (closing_) return;
    closing_ = true;
    emit closed();
    if (focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::PopupFocusReason);
    hide();
    deleteLater();
}

QWidget* WhatsNewLayer::firstFocusable() const {
    if (!content_) return nullptr;
    QWidget* w = content_->nextInFocusChain();
    while (w && w != content_ && content_->isAncestorOf(w)) {
        if (w->isVisibleTo(content_) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
        w = w->nextInFocusChain();
    }
    return nullptr;
}

void WhatsNewLayer::trapFocus(QWidget*, QWidget* now) {
    if (closing_ || !now || !window_ || now->window() != window_) return;
    if (topmost(window_) != this) return;
    if (now == this || isAncestorOf(now) || wnInsideOtherLayer(now, this)) return;
    QWidget* target = firstFocusable();
    (target ? target : this)->setFocus(Qt::OtherFocusReason);
}

bool WhatsNewLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        relayout();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && !closing_ && topmost(window_) == this) {
        // Keys pressed inside the layer are the layer's (Escape included), not the window's.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::Shortcut && !closing_ && topmost(window_) == this) {
        // The window's shortcuts wait until the layer is gone.
        QObject* o = watched;
        while (o && !o->isWidgetType()) o = o->parent();
        auto* w = static_cast<QWidget*>(o);
        if (w && w->window() == window_ && w != this && !isAncestorOf(w)) return true;
    }
    return false;
}

void WhatsNewLayer::paintEvent(QPaintEvent*) {
    if (options_.barrier.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), options_.barrier);
}

void WhatsNewLayer::mousePressEvent(QMouseEvent* e) {
    e->accept();
    pressOnBarrier_ = !(content_ && content_->geometry().contains(e->position().toPoint()));
}

void WhatsNewLayer::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool onBarrier = !(content_ && content_->geometry().contains(e->position().toPoint()));
    if (pressOnBarrier_ && onBarrier) {
        emit barrierClicked();
        if (options_.barrierCloses) close();
    }
    pressOnBarrier_ = false;
}

void WhatsNewLayer::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        emit escapePressed();
        if (options_.escapeCloses) close();
        return;
    }
    e->accept();  // keys never reach the window below
}

}  // namespace quilta::whatsnew
