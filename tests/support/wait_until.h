#pragma once
#include <functional>

namespace quilta::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed (times QUILTA_TEST_WAIT_SCALE
// when set: the sanitizer run is slower); returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// `timeoutMs` times QUILTA_TEST_WAIT_SCALE (1 when unset).
int scaledWaitMs(int timeoutMs);

}  // namespace quilta::test
