#pragma once
#include <QtCore/QtGlobal>

#include <algorithm>
#include <functional>

namespace quilta::test {

// Runs the event loop until `done` holds, or gives up; returns `done()`. Use it for something that
// is bound to happen (a reply, a signal's effect, a request in a fake server's log): it returns as
// soon as `done` holds, so the limit only says when to stop waiting for something that never
// comes. That limit is never below kGiveUpFloorMs, whatever `timeoutMs` says: on a loaded machine
// (a CI run with every core busy) a reply that takes milliseconds here can take many seconds, and
// a shorter limit then fails a sound test. Times QUILTA_TEST_WAIT_SCALE when set (the sanitizer run
// is slower). To check that something does NOT happen, do not use this: let the events that could
// cause it run (a fake server's reply, the manual Clock) and then look.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// The least time a wait for an event gives it before giving up.
inline constexpr int kGiveUpFloorMs = 30000;

// How long a wait for an event given `timeoutMs` may take before it gives up: at least
// kGiveUpFloorMs, times QUILTA_TEST_WAIT_SCALE (1 when unset). Slower builds (the sanitizer run) give
// every wait more room this way; a wait that is met returns as soon as it is, so passing tests
// take no longer. Inline: every test program uses it through QtTest's QTRY_ macros.
inline int scaledWaitMs(int timeoutMs) {
    static const int scale = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("QUILTA_TEST_WAIT_SCALE", &ok);
        return ok && n > 1 ? n : 1;
    }();
    return std::max(timeoutMs, kGiveUpFloorMs) * scale;
}

// Waits until `spy` (a QSignalSpy) holds more than `seen` signals: QSignalSpy::wait, with
// waitUntil's give-up limit, and without missing a signal sent before the wait began.
template <class Spy>
bool waitForSignals(const Spy& spy, qsizetype seen, int timeoutMs = kGiveUpFloorMs) {
    return waitUntil([&spy, seen] { return spy.count() > seen; }, timeoutMs);
}

}  // namespace quilta::test
