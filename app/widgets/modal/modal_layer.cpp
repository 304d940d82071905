/*
 * Keeps one application-wide stack of in-window layers and lets the top layer of each kind hold
 * the window's keyboard focus and shortcuts. A subclass calls enterStack on opening, then
 * beginClose and restoreFocus on closing, and the destructor takes the layer off the stack. The
 * focus trap and the shortcut filter are connected from construction on, but they act only while
 * isTopOfKind holds, so a layer that has not entered the stack leaves the window alone.
 */
#include "widgets/modal/modal_layer.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace quilta {

namespace {

QList<QPointer<ModalLayer>>& modalStack() {
    static QList<QPointer<ModalLayer>> layers;
    return layers;
}

// Whether the focus sits in another modal layer (whatever its kind) rather than in `self`.
bool insideOtherModalLayer(const QWidget* now, const QWidget* self) {
    for (const QWidget* w = now; w; w = w->parentWidget()) {
        if (w == self) return false;
        if (w->property("quiltaModalLayer").toBool()) return true;
    }
    return false;
}

}  // namespace

ModalLayer::ModalLayer(QWidget* window, const QMetaObject* kind) : QWidget(window), kind_(kind), window_(window) {
    setProperty("quiltaModalLayer", true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    qApp->installEventFilter(this);
    focusTrap_ = connect(qApp, &QApplication::focusChanged, this, &ModalLayer::trapFocus);
    hide();
}

ModalLayer::~ModalLayer() { leaveStack(); }

ModalLayer* ModalLayer::topmostOf(const QMetaObject* kind, const QWidget* window) {
    const auto& layers = modalStack();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        ModalLayer* l = *it;
        // A closing layer is passed over although it is still on the stack, so the one below it
        // counts as the top while this one is still going away.
        if (l && l->kind_ == kind && !l->closing_ && (!window || l->window_ == window)) return l;
    }
    return nullptr;
}

void ModalLayer::enterStack() {
    focusBefore_ = QApplication::focusWidget();
    modalStack().append(this);
}

void ModalLayer::leaveStack() {
    modalStack().removeAll(QPointer<ModalLayer>(this));
    // A QPointer turns null once its layer is destroyed, so this sweeps out entries left by dead
    // layers.
    modalStack().removeAll(QPointer<ModalLayer>());
}

bool ModalLayer::beginClose() {
    if (closing_) return false;
    closing_ = true;
    return true;
}

void ModalLayer::restoreFocus() {
    if (focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::PopupFocusReason);
}

void ModalLayer::followWindow() {
    if (window_) setGeometry(window_->rect());
}

void ModalLayer::heldShortcut(QShortcutEvent*) {}

void ModalLayer::trapFocus(QWidget*, QWidget* now) {
    // Another layer's trap may move the focus from inside this call; taking it again from there
    // would never end.
    static bool trapping = false;
    if (trapping) return;
    const QScopedValueRollback<bool> guard(trapping, true);
    // A null `now` means that no widget has the focus, as when the application loses it; focus in
    // another top-level window is left there too.
    if (closing_ || !now || !window_ || now->window() != window_) return;
    if (!isTopOfKind()) return;
    if (now == this || isAncestorOf(now) || insideOtherModalLayer(now, this)) return;
    QWidget* target = focusTarget();
    (target ? target : this)->setFocus(Qt::OtherFocusReason);
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        followWindow();
        return false;
    }
    // Qt sends this event to the QShortcut object, which is not a widget, so the parents are
    // climbed to the widget owning it. Shortcuts owned by the layer or its children still pass.
    if (event->type() == QEvent::Shortcut && !closing_ && isTopOfKind()) {
        // The window's shortcuts wait until the layer is gone.
        QObject* o = watched;
        while (o && !o->isWidgetType()) o = o->parent();
        auto* w = static_cast<QWidget*>(o);
        if (w && w->window() == window_ && w != this && !isAncestorOf(w)) {
            heldShortcut(static_cast<QShortcutEvent*>(event));
            return true;
        }
    }
    return false;
}

}  // namespace quilta
