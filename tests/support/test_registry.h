#pragma once
// Registers QtTest classes so one executable can hold a whole area's tests. Declare a class in
// its .cpp with QUILTA_TEST(ClassName) at the start of a line; CTest runs each class separately.
#include <QtCore/QObject>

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
