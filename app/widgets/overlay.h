#pragma once
// Modal layers drawn inside the main window (menus, sheets, dialogs, message bars): the root
// window handles, the layer with its barrier, and the awaitable result of a layer.
#include "app_export.h"
#include "widgets/modal/modal_layer.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <coroutine>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace quilta {

// The global handle of the root navigator: the window that holds it. The root view attaches its
// window; dialogs, menus and sheets without a context of their own open there.
class QUILTA_APP_EXPORT NavigatorKey {
public:
    void attach(QWidget* window) { window_ = window; }
    QWidget* window() const { return window_; }
    // The navigator widget itself (the screens' Navigator), set by the root view.
    void attachNavigator(QWidget* navigator) { navigator_ = navigator; }
    QWidget* navigatorWidget() const { return navigator_; }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> navigator_;
};
QUILTA_APP_EXPORT NavigatorKey& navigatorKey();

// The window a layer opens in: the context's window, else the navigator's, else the active one.
QUILTA_APP_EXPORT QWidget* hostWindowFor(const QWidget* context);

// The result of a layer, awaited by the coroutine that opened it. Completing it more than once
// keeps the first value; the waiting coroutine resumes from the event loop, never inside the
// layer's own event handling.
template <class T>
class Pending {
public:
    struct State {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

    void complete(std::optional<T> value) const {
        if (state_->done) return;
        state_->value = std::move(value);
        state_->done = true;
        if (std::coroutine_handle<> h = std::exchange(state_->waiter, {})) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    }
    bool done() const { return state_->done; }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    std::optional<T> await_resume() { return std::move(state_->value); }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A layer over the whole window: a barrier (optionally tinted) that blocks the window below,
// and one panel the subclass places. Input to the window below is blocked while it is open:
// clicks land on the barrier, keyboard focus stays inside the layer and window shortcuts wait.
class QUILTA_APP_EXPORT Overlay : public ModalLayer {
    Q_OBJECT
public:
    struct Options {
        bool barrierDismissible = true;  // a click outside the panel dismisses
        bool escapeDismisses = true;     // Escape dismisses
        QColor scrim = Qt::transparent;  // barrier tint
        double radius = 12;              // panel corners (the shadow follows them)
        bool topCornersOnly = false;     // bottom sheets
        int shadow = 16;                 // shadow reach, 0 for none
        int fadeInMs = 150;
        int fadeOutMs = 100;
    };

    Overlay(QWidget* window, Options options);
    ~Overlay() override;

    // The panel: the surface the content lives in.
    QWidget* panel() const { return panel_; }
    // Shows the layer above everything in its window and moves the focus into it.
    void open();
    // Closes the layer (fading out when animations are on) and deletes it.
    void close();
    // Escape reached the layer: it is dismissed when Escape may dismiss it (else Escape is
    // simply taken, so it never reaches the window below).
    void requestEscape();
    // The topmost open layer of a window, if any.
    static Overlay* topmost(const QWidget* window);

signals:
    // Barrier click or Escape (when allowed). The layer closes itself after emitting.
    void dismissed();
    // Emitted once, just before the layer is deleted.
    void finished();

protected:
    // Places the panel for the layer's current size.
    virtual void layoutPanel() = 0;
    // The widget that takes the focus on opening (default: the panel's first text field, else
    // its first focusable child).
    virtual QWidget* initialFocus() const;
    virtual void dismiss();
    QWidget* focusTarget() const override { return initialFocus(); }
    void heldShortcut(QShortcutEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    Options options_;

private:
    void fade(double from, double to, int ms, std::function<void()> done);

    QWidget* panel_;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QPointer<QVariantAnimation> anim_;
    bool finishedSent_ = false;
};

}  // namespace quilta
