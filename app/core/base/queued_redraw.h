#pragma once
// A page's redraw run once when the current event is done, however often it is asked for before
// then: a control is never deleted inside its own click, and a burst of changes (an answer, a
// save and its rollback) draws once. Held as a member of the object whose redraw it calls; the
// queued call goes with that object.
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <utility>

namespace quilta {

class QueuedRedraw {
public:
    QueuedRedraw(QObject* owner, std::function<void()> redraw) : owner_(owner), redraw_(std::move(redraw)) {}
    QueuedRedraw(const QueuedRedraw&) = delete;
    QueuedRedraw& operator=(const QueuedRedraw&) = delete;

    void schedule() {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, owner_, [this] {
            queued_ = false;
            redraw_();
        });
    }

private:
    QObject* owner_;
    std::function<void()> redraw_;
    bool queued_ = false;
};

}  // namespace quilta
