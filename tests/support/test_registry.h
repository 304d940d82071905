#pragma once
// Registers QtTest classes so one executable can hold a whole area's tests. Declare a class in
// its .cpp with QUILTA_TEST(ClassName) at the start of a line; CTest runs each class separately.
#include "wait_until.h"

#include <QtCore/QObject>
#include <QtTest/qtestcase.h>

#include <functional>
#include <memory>
#include <vector>

namespace quilta::test {

struct Entry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

inline std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

struct Registrar {
    Registrar(const char* name, std::function<std::unique_ptr<QObject>()> make) {
        registry().push_back({name, std::move(make)});
    }
};

}  // namespace quilta::test

#define QUILTA_TEST(Class) \
    static const ::quilta::test::Registrar quiltaTestRegistrar_##Class(#Class, [] { return std::unique_ptr<QObject>(new Class); });

// QtTest's QTRY_ waits give up no sooner than waitUntil does (scaledWaitMs: never below its floor,
// more in slower builds): a wait that is met still returns at once, and one on a loaded machine is
// not failed for being slow. Same steps as QtTest's own definition.
#ifdef QTRY_IMPL
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout) \
    const int qt_test_step = (timeout) < 350 ? (timeout) / 7 + 1 : 50; \
    const int qt_test_timeoutValue = ::quilta::test::scaledWaitMs(timeout); \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
#endif
