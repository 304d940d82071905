#pragma once
#include <QtCore/QtGlobal>

#include <functional>

namespace quilta::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed (times QUILTA_TEST_WAIT_SCALE
// when set: the sanitizer run is slower); returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// `timeoutMs` times QUILTA_TEST_WAIT_SCALE (1 when unset). Slower builds (the sanitizer run) give
// every wait more room this way; a wait that is met returns as soon as it is, so passing tests
// take no longer. Inline: every test program uses it through QtTest's QTRY_ macros.
inline int scaledWaitMs(int timeoutMs) {
    static const int scale = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("QUILTA_TEST_WAIT_SCALE", &ok);
        return ok && n > 1 ? n : 1;
    }();
    return timeoutMs * scale;
}

}  // namespace quilta::test
