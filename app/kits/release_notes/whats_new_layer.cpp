/*
 * Runs the life of one in-window modal layer: it joins the stack of modal layers, covers the
 * window, takes focus and input, and later reports its end and goes. open() starts it; Escape, a
 * barrier click or the owner leads to close(). Both close() and the destructor pass through
 * beginClose(), so closed() goes out once, whichever comes first. content_ is a QPointer, so
 * geometry, focus and hit tests cope with content deleted elsewhere.
 */
#include "kits/release_notes/whats_new_layer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace quilta::whatsnew {

WhatsNewLayer::WhatsNewLayer(QWidget* window, Options options)
    : ModalLayer(window, &WhatsNewLayer::staticMetaObject), options_(options) {
    setObjectName(QStringLiteral("whats-new-layer"));
}

WhatsNewLayer::~WhatsNewLayer() {
    leaveStack();
    if (beginClose()) emit closed();
    // The content goes while this is still a layer: a dialog that reports its end from its own
    // destructor reaches handlers that call back into the layer (close(), which does nothing now).
    delete content_.data();
}

WhatsNewLayer* WhatsNewLayer::topmost(const QWidget* window) {
    return static_cast<WhatsNewLayer*>(topmostOf(&WhatsNewLayer::staticMetaObject, window));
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
    if (coveredWindow()) setGeometry(coveredWindow()->rect());
    if (content_ && place_) content_->setGeometry(place_(size()));
}

void WhatsNewLayer::open(QWidget* focus) {
    enterStack();
    relayout();
    show();
    raise();
    // The caller's choice comes first, then the content's first tab stop, then the layer itself,
    // so that keys do not stay with the window below.
    QWidget* target = focus ? focus : firstFocusable();
    (target ? target : this)->setFocus(Qt::PopupFocusReason);
}

void WhatsNewLayer::close() {
    if (!beginClose()) return;
    emit closed();
    restoreFocus();
    hide();
    // Deferred, because callers may still be using the object: mouseReleaseEvent() writes
    // pressOnBarrier_ after close() returns.
    deleteLater();
}

QWidget* WhatsNewLayer::firstFocusable() const {
    if (!content_) return nullptr;
    QWidget* w = content_->nextInFocusChain();
    // The focus chain is a ring through the whole window, so the walk ends on leaving the
    // content's subtree or on coming back to content_.
    while (w && w != content_ && content_->isAncestorOf(w)) {
        if (w->isVisibleTo(content_) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
        w = w->nextInFocusChain();
    }
    return nullptr;
}

bool WhatsNewLayer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && !isClosing() && topmost(coveredWindow()) == this) {
        // Keys pressed inside the layer are the layer's (Escape included), not the window's.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            // An accepted ShortcutOverride makes Qt send the key on as an ordinary key press,
            // which is how Escape can reach keyPressEvent().
            event->accept();
            return true;
        }
    }
    return ModalLayer::eventFilter(watched, event);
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
    // Press and release must both land on the barrier, so a drag that starts or ends over the
    // content closes nothing.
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
