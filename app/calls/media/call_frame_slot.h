#pragma once
// The hand-off of video pictures from the media threads to the screen: one slot that holds only
// the newest frame. A frame that arrives before the previous one was taken replaces it (the
// older one is dropped, never painted late), and the screen is told once per batch.
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtGui/QImage>

#include <atomic>

namespace quilta {

class CallFrameSlot : public QObject {
    Q_OBJECT
public:
    explicit CallFrameSlot(QObject* parent = nullptr);

    // Any thread: makes `frame` the newest one and tells the slot's thread (once until it looks).
    void push(QImage frame);
    // The slot's thread: the newest frame (a null image when none, or after clear()).
    QImage latest() const;
    // Forgets the frame (at the end of a call) and tells the screen.
    void clear();

    // Frames pushed, and frames replaced before anyone was told of them.
    quint64 pushed() const { return pushed_.load(); }
    quint64 dropped() const { return dropped_.load(); }
    // Nanoseconds on a monotonic clock at which the newest frame was pushed (0 when none).
    qint64 latestPushedNs() const;
    // The monotonic clock the slot stamps frames with.
    static qint64 monotonicNs();

Q_SIGNALS:
    void frameReady();

private:
    mutable QMutex mutex_;
    QImage frame_;
    qint64 frameNs_ = 0;
    std::atomic<bool> notifyPending_{false};
    std::atomic<quint64> pushed_{0};
    std::atomic<quint64> dropped_{0};
};

}  // namespace quilta
