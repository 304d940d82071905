/*
 * Watches a top-level window through an event filter and remembers whether it was active. Losing
 * the native id marks a surface change; the next event with an id ends it and, if the window
 * counted as active, queues the return of activation and focus for the next turn of the event
 * loop.
 */
#include "widgets/window_focus_keeper.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace quilta {
namespace {

const char* const kKeeperName = "quilta-focus-keeper";

class WindowFocusKeeper : public QObject {
public:
    explicit WindowFocusKeeper(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QString::fromLatin1(kKeeperName));
        // The window may already be active, and then no activation event would come to say so.
        active_ = window->isActiveWindow();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::ActivationChange:
            if (window_->isActiveWindow()) {
                active_ = true;
            } else {
                // A surface change deactivates the window just before the old surface goes, in
                // the same turn of the event loop: only a deactivation that outlives the turn
                // is the user's.
                QTimer::singleShot(0, this, [this] {
                    if (!changing_ && window_ && !window_->isActiveWindow()) active_ = false;
                });
            }
            break;
        case QEvent::WinIdChange:
            if (!window_->internalWinId()) {
                changing_ = true;
            } else if (changing_) {
                changing_ = false;
                // active_ is read now, not inside the timer, because a deactivation check queued
                // earlier may clear it before restore() runs.
                if (active_) QTimer::singleShot(0, this, [this] { restore(); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void restore() {
        if (!window_ || !window_->isVisible() || !window_->internalWinId()) return;
        // Activates only when no window of the application is active, so a dialog opened meanwhile
        // keeps the focus.
        if (!QApplication::activeWindow()) window_->activateWindow();
        // The window remembers its last focused child across the change.
        QWidget* focus = window_->focusWidget();
        if (focus && !focus->hasFocus() && focus->isVisible()) focus->setFocus(Qt::ActiveWindowFocusReason);
    }

    QPointer<QWidget> window_;
    bool active_ = false;
    bool changing_ = false;
};

}  // namespace

void keepFocusAcrossSurfaceChange(QWidget* window) {
    if (!window) return;
    window = window->window();
    // The name marks a window that already has its keeper. Only direct children count, so a keeper
    // in a nested window is not mistaken for this one's.
    if (window->findChild<QObject*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly)) return;
    new WindowFocusKeeper(window);
}

}  // namespace quilta
