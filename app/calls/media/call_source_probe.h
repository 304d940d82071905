#pragma once
// CallSourceProbe: whether a capture source really streams on this machine. A source that opens
// (reaches READY) may still fail as soon as it runs: an automatic sound source that picks a
// device without a working microphone, a camera node that cannot deliver. So the probe runs the
// source into a sink that discards it until its first buffer arrives, an error is posted, or the
// time-out passes; only a first buffer counts as working.
//
// Probes run on a worker thread (they only touch GStreamer) and each source is probed once per
// run: the result is kept, and a source that fails during a call is marked failed so later calls
// use the test source straight away.
#include <QtCore/QString>

namespace quilta {

class CallSourceProbe {
public:
    enum class Result { Unknown, Works, Fails };

    // The kept result for a source description (gst-launch syntax, e.g. "autoaudiosrc").
    static Result cached(const QString& description);
    // Starts a probe on a worker thread unless one ran or runs for this description.
    static void probeInBackground(const QString& description, int timeoutMs = kTimeoutMs);
    // Runs a probe on the calling thread and keeps its result.
    static Result probeNow(const QString& description, int timeoutMs = kTimeoutMs);
    // Runs a probe on the calling thread and keeps nothing (a device looked for again).
    static Result check(const QString& description, int timeoutMs = kTimeoutMs);
    // A source that failed while in use, or one that works again.
    static void markFailed(const QString& description);
    static void markWorks(const QString& description);
    // Tests: forget every result.
    static void resetForTest();

    static constexpr int kTimeoutMs = 2500;
};

}  // namespace quilta
