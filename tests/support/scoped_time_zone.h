#pragma once
// Pins the process's local time zone for one test, then gives the old one back. The zone is a
// POSIX rule ("<-03>3": three hours west of UTC, no summer time), so it needs no zone files.
#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <ctime>

namespace quilta::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& posixRule) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", posixRule);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_;
    QByteArray old_;
};

}  // namespace quilta::test
