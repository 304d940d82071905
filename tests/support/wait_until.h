#pragma once
#include <functional>

namespace quilta::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace quilta::test
