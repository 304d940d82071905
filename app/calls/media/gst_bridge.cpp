/*
 * Lets work done on GStreamer's threads reach coroutines on the Qt thread. A GstPromiseWait makes
 * a promise whose change callback posts through the relay; the posted function calls finish(),
 * which resumes the waiting coroutine, and await_resume() then hands over the reply or throws. The
 * relay must be closed before its target goes away.
 */
#include "calls/media/gst_bridge.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>

#include <mutex>

namespace quilta {

void ensureGstInitialised() {
    static std::once_flag once;
    static QString failure;
    // A failed start still counts as the one call, so it isn't tried again; the stored text makes
    // every later call throw too.
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            failure = QStringLiteral("GStreamer could not start");
            if (error) g_error_free(error);
        }
    });
    if (!failure.isEmpty()) throw CallEngineError(failure);
}

bool gstHasElement(const char* factory) {
    ensureGstInitialised();
    GstElementFactory* f = gst_element_factory_find(factory);
    if (!f) return false;
    // The lookup returned a reference of our own, which must be given back.
    gst_object_unref(f);
    return true;
}

GstElement* makeGstElement(const char* factory, const char* name) {
    ensureGstInitialised();
    GstElement* e = gst_element_factory_make(factory, name);
    if (!e) throw CallEngineError(QStringLiteral("media element missing: ") + QString::fromLatin1(factory));
    return e;
}

void GstRelay::post(std::function<void()> fn) {
    // Held until the function is queued, so close() can't slip in between the check and the use of
    // target_.
    QMutexLocker lock(&mutex_);
    if (!open_) return;
    // The target lives on while the relay is open (the engine closes it first), so queueing to
    // it here is safe; `alive_` drops what was queued before the close but runs after it.
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        target_,
        [alive, fn = std::move(fn)] {
            if (alive.lock()) fn();
        },
        Qt::QueuedConnection);
}

void GstRelay::close() {
    QMutexLocker lock(&mutex_);
    open_ = false;
    alive_.reset();
}

bool GstRelay::isOpen() const {
    QMutexLocker lock(&mutex_);
    return open_;
}

GstPromiseState::~GstPromiseState() {
    if (promise) gst_promise_unref(promise);
}

void GstPromiseState::finish(bool wasCancelled) {
    if (done) return;
    done = true;
    cancelled = wasCancelled;
    // The handle is cleared before resuming, because the coroutine may run on and drop its share
    // of this state. With no waiter yet, `done` alone lets a later co_await go on at once.
    if (std::coroutine_handle<> h = std::exchange(waiter, {})) h.resume();
}

namespace {

struct GstPromiseHook {
    // Weak, since the state owns the promise and the promise owns this hook; a strong pointer
    // would close a ring that never frees.
    std::weak_ptr<GstPromiseState> state;
    std::shared_ptr<GstRelay> relay;
};

void gstPromiseChanged(GstPromise*, gpointer data) {
    auto* hook = static_cast<GstPromiseHook*>(data);
    std::weak_ptr<GstPromiseState> state = hook->state;
    hook->relay->post([state] {
        if (std::shared_ptr<GstPromiseState> s = state.lock()) s->finish(false);
    });
}

void gstPromiseHookFree(gpointer data) { delete static_cast<GstPromiseHook*>(data); }

}  // namespace

GstPromiseWait::GstPromiseWait(const std::shared_ptr<GstRelay>& relay) : state_(std::make_shared<GstPromiseState>()) {
    auto* hook = new GstPromiseHook{state_, relay};
    state_->promise = gst_promise_new_with_change_func(gstPromiseChanged, hook, gstPromiseHookFree);
}

const GstStructure* GstPromiseWait::await_resume() const {
    // Tested first: a cancelled promise may still be pending, and gst_promise_wait() would then
    // block the Qt thread.
    if (state_->cancelled) throw CallEngineError(QStringLiteral("call_cancelled"));
    if (gst_promise_wait(state_->promise) != GST_PROMISE_RESULT_REPLIED) throw CallEngineError(failure_);
    const GstStructure* reply = gst_promise_get_reply(state_->promise);
    if (reply && gst_structure_has_field(reply, "error")) throw CallEngineError(failure_);
    return reply;
}

}  // namespace quilta
