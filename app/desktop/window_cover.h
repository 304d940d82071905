#pragma once
// Whether anything of a window can be seen: shown, not minimised, exposed, and not fully covered
// by other windows. The last is what an X11 server without a compositor tells its clients by
// visibility notices; Qt does not turn them into expose events (a window under another one stays
// "exposed"), so the watcher asks the server for them on the window and reads them itself. With
// a compositor, and on other platforms, a window is never reported covered and the rest holds.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QWindow>

namespace quilta {

class QUILTA_APP_EXPORT WindowCover : public QObject {
    Q_OBJECT
public:
    explicit WindowCover(QWindow* window, QObject* parent = nullptr);
    ~WindowCover() override;

    QWindow* window() const { return window_; }
    // Fully covered by other windows (X11's visibility notice).
    bool covered() const { return covered_; }
    // Shown, not minimised, exposed and not covered.
    bool seen() const;

signals:
    // Any of the above may have changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WindowCoverNative;
    // Asks the X server for the window's visibility notices (again after its native window was
    // made anew).
    void listen();
    void setCovered(bool covered);

    QPointer<QWindow> window_;
    quintptr native_ = 0;
    bool covered_ = false;
};

}  // namespace quilta
