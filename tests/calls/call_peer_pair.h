#pragma once
// Two in-process desktop engines that call each other over loopback: each one's "call_ice"
// events are handed to the other, the offer and answer are carried by the test. Every event is
// recorded with whether it arrived on the Qt thread.
#include "calls/media/call_engine.h"
#include "calls/media/desktop_calls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QVariantMap>

#include "call_run.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quilta::test {

// Test sources, loopback only, no sound output.
inline CallEngineOptions loopbackCallOptions() {
    CallEngineOptions o;
    o.sources = CallEngineOptions::Sources::Test;
    o.localAddresses = {QStringLiteral("127.0.0.1")};
    o.audioOutput = false;
    o.videoWidth = 320;
    o.videoHeight = 240;
    o.videoFps = 15;
    return o;
}

struct CallPeer {
    explicit CallPeer(const CallEngineOptions& options) : calls(std::make_unique<DesktopCalls>(options)) {
        QObject::connect(&calls->events(), &CallEventBus::callEvent, &calls->events(), [this](const QVariantMap& e) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offThread;
            events << e;
        });
    }

    QStringList states(const QString& type) const {
        QStringList out;
        for (const QVariantMap& e : events) {
            if (e.value(QStringLiteral("type")) == type) out << e.value(QStringLiteral("state")).toString();
        }
        return out;
    }
    int count(const QString& type) const {
        int n = 0;
        for (const QVariantMap& e : events) n += e.value(QStringLiteral("type")) == type ? 1 : 0;
        return n;
    }
    bool connected() const { return states(QStringLiteral("connection")).contains(QStringLiteral("CONNECTED")); }
    CallEngine::Stats stats() const { return calls->engine() ? calls->engine()->stats() : CallEngine::Stats{}; }

    std::unique_ptr<DesktopCalls> calls;
    QList<QVariantMap> events;
    int offThread = 0;
};

// Hands each side's candidates to the other.
inline void trickleBetween(CallPeer& a, CallPeer& b) {
    const auto forward = [](CallPeer* to) {
        return [to](const QVariantMap& e) {
            if (e.value(QStringLiteral("type")) != QLatin1String("call_ice")) return;
            runCallTask(to->calls->remoteIce(e.value(QStringLiteral("candidate"))));
        };
    };
    QObject::connect(&a.calls->events(), &CallEventBus::callEvent, b.calls.get(), forward(&b));
    QObject::connect(&b.calls->events(), &CallEventBus::callEvent, a.calls.get(), forward(&a));
}

}  // namespace quilta::test
