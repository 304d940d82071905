/*
 * Hands the newest picture to the slot's own thread: a mutex guards the image with its time stamp,
 * and an atomic flag lets one queued signal stand for many pushes.
 */
#include "calls/media/call_frame_slot.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>

namespace quilta {

CallFrameSlot::CallFrameSlot(QObject* parent) : QObject(parent) {}

qint64 CallFrameSlot::monotonicNs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Adding one keeps a stamp from being 0, the value that means no frame.
    return clock.nsecsElapsed() + 1;
}

void CallFrameSlot::push(QImage frame) {
    {
        QMutexLocker lock(&mutex_);
        frame_ = std::move(frame);
        frameNs_ = monotonicNs();
    }
    ++pushed_;
    // Three pushes before the event loop runs give one frameReady, with 2 counted as dropped.
    if (notifyPending_.exchange(true)) {
        // The screen has not looked since the last frame: that one is replaced unseen.
        ++dropped_;
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a push made while listeners run queues a new one.
            notifyPending_.store(false);
            Q_EMIT frameReady();
        },
        Qt::QueuedConnection);
}

QImage CallFrameSlot::latest() const {
    QMutexLocker lock(&mutex_);
    return frame_;
}

qint64 CallFrameSlot::latestPushedNs() const {
    QMutexLocker lock(&mutex_);
    return frameNs_;
}

void CallFrameSlot::clear() {
    {
        QMutexLocker lock(&mutex_);
        frame_ = QImage();
        frameNs_ = 0;
    }
    Q_EMIT frameReady();
}

}  // namespace quilta
