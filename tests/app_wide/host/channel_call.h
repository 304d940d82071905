#pragma once
// Calls a channel through a real messenger and waits for its answer.
#include <quilta/method_channel.h>

#include "support/wait_until.h"

#include <QtTest/QtTest>

#include <optional>

namespace hosttest {

inline std::optional<quilta::bridge::MethodResponse> callChannel(quilta::bridge::Messenger& messenger, const QString& channel,
                                                                  const QString& method, const QVariant& argument = {},
                                                                  int timeoutMs = 5000) {
    auto got = std::make_shared<std::optional<quilta::bridge::MethodResponse>>();
    quilta::bridge::MethodChannel(&messenger, channel).invokeMethod(method, argument, [got](const quilta::bridge::MethodResponse& r) {
        if (got->has_value()) qFatal("a call was answered twice");
        *got = r;
    });
    // QtTest's own wait (the host tests link no test support library), with the same give-up limit.
    (void)QTest::qWaitFor([got] { return got->has_value(); }, quilta::test::scaledWaitMs(timeoutMs));
    return *got;
}

// Starts a call and returns the slot its answer lands in, for answers that come later.
inline std::shared_ptr<std::optional<quilta::bridge::MethodResponse>> startCall(quilta::bridge::Messenger& messenger, const QString& channel,
                                                                               const QString& method, const QVariant& argument = {}) {
    auto got = std::make_shared<std::optional<quilta::bridge::MethodResponse>>();
    quilta::bridge::MethodChannel(&messenger, channel).invokeMethod(method, argument, [got](const quilta::bridge::MethodResponse& r) {
        if (got->has_value()) qFatal("a call was answered twice");
        *got = r;
    });
    return got;
}

}  // namespace hosttest
