#pragma once
// How GStreamer's threads reach the Qt thread, for the engine's own sources only (this header
// includes GStreamer; the engine's public headers do not).
//
// - GstRelay: callbacks of webrtcbin, its ICE agent and the streaming threads never touch a
//   QObject; they post a function through the relay, which queues it to the engine's thread while
//   the relay is open. The engine closes it before it stops the pipeline, so nothing it posted
//   afterwards runs.
// - GstPromiseWait: a GstPromise as something a coroutine awaits; the change function resumes
//   the coroutine on the Qt thread. Closing the engine resumes every waiting coroutine with
//   CallEngineError("call_cancelled") instead of leaving it waiting for ever.
#include "calls/media/call_engine_types.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <gst/gst.h>

#include <coroutine>
#include <functional>
#include <memory>

namespace quilta {

// Initialises GStreamer once; throws CallEngineError when it cannot be.
void ensureGstInitialised();
// Whether an element factory is installed.
bool gstHasElement(const char* factory);
// Makes an element; throws CallEngineError naming the missing element.
GstElement* makeGstElement(const char* factory, const char* name = nullptr);

class GstRelay {
public:
    explicit GstRelay(QObject* target) : target_(target) {}
    // Any thread: queues `fn` to the target's thread; dropped when closed (or the target is gone
    // when it would run).
    void post(std::function<void()> fn);
    // The target's thread: nothing posted from now on runs.
    void close();
    bool isOpen() const;

private:
    mutable QMutex mutex_;
    QObject* target_;
    bool open_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct GstPromiseState {
    GstPromise* promise = nullptr;  // owned
    bool done = false;
    bool cancelled = false;
    std::coroutine_handle<> waiter;
    ~GstPromiseState();
    // The Qt thread: marks it done (or cancelled) and resumes the waiting coroutine.
    void finish(bool wasCancelled);
};

class GstPromiseWait {
public:
    // A promise whose reply reaches the Qt thread through `relay`.
    explicit GstPromiseWait(const std::shared_ptr<GstRelay>& relay);
    GstPromise* promise() const { return state_->promise; }
    std::shared_ptr<GstPromiseState> state() const { return state_; }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    // The reply (owned by the promise, valid while this object lives); throws
    // CallEngineError("call_cancelled") when the engine closed first, and CallEngineError with
    // `failure` when the promise was not replied or carries an error.
    const GstStructure* await_resume() const;
    void setFailureText(const QString& failure) { failure_ = failure; }

private:
    std::shared_ptr<GstPromiseState> state_;
    QString failure_ = QStringLiteral("media negotiation failed");
};

}  // namespace quilta
