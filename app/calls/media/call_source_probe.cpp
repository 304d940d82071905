/*
 * Finds out whether a GStreamer source delivers data by running it into a discarding sink, and
 * remembers the verdict per description in one process-wide cache. Background and immediate probes
 * both store through keep(), while check() bypasses the cache and the mark functions overwrite it.
 * The cache mutex is held for the table accesses but not while a probe runs, so readers of
 * cached() do not wait for a device.
 */
#include "calls/media/call_source_probe.h"

#include "calls/media/gst_bridge.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QThreadPool>

#include <atomic>

namespace quilta {

Q_LOGGING_CATEGORY(lcCallProbe, "quilta-call-media")

namespace {

// Both tables are keyed by the exact description text and guarded by the mutex. A description
// without an entry in results reads as Unknown.
struct ProbeCache {
    QMutex mutex;
    QHash<QString, CallSourceProbe::Result> results;
    QHash<QString, bool> running;
};

ProbeCache& probeCache() {
    static ProbeCache cache;
    return cache;
}

// Runs on a streaming thread, hence the atomic; the flag behind data must outlive the streaming.
GstPadProbeReturn probeFirstBuffer(GstPad*, GstPadProbeInfo*, gpointer data) {
    static_cast<std::atomic<bool>*>(data)->store(true);
    return GST_PAD_PROBE_OK;
}

CallSourceProbe::Result runProbe(const QString& description, int timeoutMs) {
    try {
        ensureGstInitialised();
    } catch (const CallEngineError&) {
        return CallSourceProbe::Result::Fails;
    }
    GError* error = nullptr;
    // TRUE adds ghost pads for unlinked pads, which lets the bin be linked to the sink as one
    // element.
    GstElement* source = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    // The parser may report an error and still return an element, so both are released.
    if (error) {
        g_error_free(error);
        if (source) gst_object_unref(source);
        return CallSourceProbe::Result::Fails;
    }
    if (!source) return CallSourceProbe::Result::Fails;
    GstElement* pipeline = gst_pipeline_new("quilta-call-probe");
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink) {
        gst_object_unref(source);
        gst_object_unref(pipeline);
        return CallSourceProbe::Result::Fails;
    }
    // Without sync the sink does not hold buffers back for the clock, and without async the change
    // to PLAYING does not wait for a first buffer.
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    // From here the pipeline owns source and sink, so releasing it releases them too.
    gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
    CallSourceProbe::Result result = CallSourceProbe::Result::Fails;
    std::atomic<bool> buffered{false};
    if (gst_element_link(source, sink)) {
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, probeFirstBuffer, &buffered, nullptr);
        gst_object_unref(pad);
        GstBus* bus = gst_element_get_bus(pipeline);
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
            QElapsedTimer waited;
            waited.start();
            bool failed = false;
            // Waits in slices of up to 20 ms because a first buffer posts no message to wake the
            // bus. With 2500 ms, a source that stays silent takes about 125 slices and ends as
            // Fails.
            while (!buffered.load() && !failed && waited.elapsed() < timeoutMs) {
                GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_MSECOND, GST_MESSAGE_ERROR);
                if (message) {
                    failed = true;
                    gst_message_unref(message);
                }
            }
            if (buffered.load() && !failed) result = CallSourceProbe::Result::Works;
        }
        gst_object_unref(bus);
    }
    // Stopping joins the streaming threads, so the probe's counter is no longer touched.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

void keep(const QString& description, CallSourceProbe::Result result) {
    ProbeCache& cache = probeCache();
    QMutexLocker lock(&cache.mutex);
    cache.running.remove(description);
    // A failure seen during a call is not overturned by a probe that ended later.
    if (cache.results.value(description) != CallSourceProbe::Result::Fails) cache.results.insert(description, result);
}

}  // namespace

CallSourceProbe::Result CallSourceProbe::cached(const QString& description) {
    ProbeCache& cache = probeCache();
    QMutexLocker lock(&cache.mutex);
    return cache.results.value(description, Result::Unknown);
}

void CallSourceProbe::probeInBackground(const QString& description, int timeoutMs) {
    {
        ProbeCache& cache = probeCache();
        QMutexLocker lock(&cache.mutex);
        // Lookup and entry share one lock, so two callers cannot both start a probe. A kept Fails
        // also prevents a new one here.
        if (cache.results.contains(description) || cache.running.value(description)) return;
        cache.running.insert(description, true);
    }
    try {
        ensureGstInitialised();  // once, on this thread, before any worker uses GStreamer
    } catch (const CallEngineError&) {
        keep(description, Result::Fails);
        return;
    }
    QThreadPool::globalInstance()->start([description, timeoutMs] {
        const Result r = runProbe(description, timeoutMs);
        keep(description, r);
        qCInfo(lcCallProbe).noquote() << "source" << description
                                      << (r == Result::Works ? "streams" : "does not stream");
    });
}

CallSourceProbe::Result CallSourceProbe::probeNow(const QString& description, int timeoutMs) {
    const Result r = runProbe(description, timeoutMs);
    keep(description, r);
    // Reads the cache instead of returning r: if a failure was already kept, a probe that now
    // works still yields Fails.
    return cached(description);
}

CallSourceProbe::Result CallSourceProbe::check(const QString& description, int timeoutMs) {
    return runProbe(description, timeoutMs);
}

void CallSourceProbe::markWorks(const QString& description) {
    ProbeCache& cache = probeCache();
    QMutexLocker lock(&cache.mutex);
    // Written directly, because keep() would leave an earlier Fails in place.
    cache.results.insert(description, Result::Works);
}

void CallSourceProbe::markFailed(const QString& description) {
    ProbeCache& cache = probeCache();
    QMutexLocker lock(&cache.mutex);
    cache.results.insert(description, Result::Fails);
}

void CallSourceProbe::resetForTest() {
    ProbeCache& cache = probeCache();
    QMutexLocker lock(&cache.mutex);
    cache.results.clear();
}

}  // namespace quilta
