/*
 * Tells whether a window can be seen and emits changed() when that may be different. WindowCover
 * follows the window's own signals and events; on xcb, listen() also asks the X server for
 * visibility notices. WindowCoverNative picks these out of the raw event stream and passes them to
 * setCovered() of the watchers with the same window id.
 */
#include "desktop/window_cover.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QList>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quilta {

// The one reader of the X server's visibility notices, handing each to the watchers of its window.
class WindowCoverNative : public QAbstractNativeEventFilter {
public:
    // Needs the application object, on which the filter is installed at first use; the reader is
    // never deleted.
    static WindowCoverNative& I() {
        static WindowCoverNative* one = [] {
            auto* n = new WindowCoverNative;
            qApp->installNativeEventFilter(n);
            return n;
        }();
        return *one;
    }
    QList<WindowCover*> watchers;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
        const auto* notice = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
        // Walks a copy, since a slot on changed() may alter the list.
        for (WindowCover* w : QList<WindowCover*>(watchers))
            if (w->native_ == notice->window) w->setCovered(notice->state == XCB_VISIBILITY_FULLY_OBSCURED);
        return false;
    }
};

WindowCover::WindowCover(QWindow* window, QObject* parent) : QObject(parent), window_(window) {
    if (!window) return;
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &WindowCover::changed);
    connect(window, &QWindow::windowStateChanged, this, &WindowCover::changed);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        WindowCoverNative::I().watchers.append(this);
        listen();
    }
}

WindowCover::~WindowCover() {
    // The list holds plain pointers, so a watcher has to leave it before it goes.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) WindowCoverNative::I().watchers.removeAll(this);
}

bool WindowCover::seen() const {
    if (!window_ || !window_->isVisible() || !window_->isExposed() || covered_) return false;
    return !(window_->windowStates() & Qt::WindowMinimized) && window_->visibility() != QWindow::Hidden;
}

void WindowCover::listen() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // winId() would create a native window where none exists, so the handle is checked first.
    if (!x11 || !window_ || !window_->handle()) return;
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window_->winId());
    // With an unchanged id the notices are already asked for, and the covered state is kept. A new
    // native window starts as not covered.
    if (!c || id == native_) return;
    native_ = id;
    covered_ = false;
    // Qt's own event mask stays; the visibility notices are added to it.
    xcb_get_window_attributes_reply_t* now = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (!now) return;
    // Setting a mask replaces this client's whole mask, so the present bits are carried over.
    const uint32_t mask = now->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(now);
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

void WindowCover::setCovered(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    emit changed();
}

bool WindowCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        // The window records its new exposure before the event reaches it (and this filter).
        case QEvent::Expose:
            emit changed();
            break;
        // The native window may appear or be replaced after construction, so both events lead to
        // listen() again.
        case QEvent::PlatformSurface:
        case QEvent::Show:
            if (QGuiApplication::platformName() == QLatin1String("xcb")) listen();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quilta
