#pragma once
// The modal layer under every in-window layer (the shared overlays, sheets and dialogs, and the
// release notes' own layers): a widget over the whole window that follows the window's size,
// keeps the keyboard focus inside while it is the top open layer of its kind, holds back the
// window's shortcuts and gives the focus back when it closes. It has no look of its own: the
// subclass draws the barrier and places its content.
//
// Layers of one kind form one stack per window; layers of other kinds are left alone (the focus
// is never pulled out of another modal layer, so two traps cannot hand it back and forth).
#include "app_export.h"
#include "core/base/scoped_connection.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QShortcutEvent;

namespace quilta {

class QUILTA_APP_EXPORT ModalLayer : public QWidget {
    Q_OBJECT
public:
    ~ModalLayer() override;

    bool isClosing() const { return closing_; }
    // The window the layer covers.
    QWidget* coveredWindow() const { return window_; }

protected:
    // A hidden layer over `window`; `kind` names the stack it belongs to (its base class).
    ModalLayer(QWidget* window, const QMetaObject* kind);

    // The top open layer of `kind` in `window` (in any window when it is null) that is not closing.
    static ModalLayer* topmostOf(const QMetaObject* kind, const QWidget* window);
    bool isTopOfKind() const { return topmostOf(kind_, window_) == this; }
    // Remembers the widget that has the focus and puts the layer on top of its stack.
    void enterStack();
    // Takes the layer off its stack (a destructor calls it before it tells anyone).
    void leaveStack();
    // Marks the layer closing; false when it already was.
    bool beginClose();
    // Gives the focus back to the widget that had it on opening, when that one still shows.
    void restoreFocus();

    // The widget inside the layer that takes the focus (none: the layer itself).
    virtual QWidget* focusTarget() const = 0;
    // The covered window was resized (by default the layer covers it again).
    virtual void followWindow();
    // A shortcut of the window below that the layer holds back.
    virtual void heldShortcut(QShortcutEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trapFocus(QWidget* old, QWidget* now);

    const QMetaObject* kind_;
    QPointer<QWidget> window_;
    QPointer<QWidget> focusBefore_;
    bool closing_ = false;
    ScopedConnection focusTrap_;  // ends before ~QWidget moves the focus out of the dying layer
};

}  // namespace quilta
