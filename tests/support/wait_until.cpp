#include "wait_until.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QtGlobal>

namespace quilta::test {

namespace {

// Slower builds (the sanitizer run) give every wait more room through QUILTA_TEST_WAIT_SCALE; a
// wait that is met returns as soon as it is, so passing tests take no longer.
int waitScale() {
    static const int scale = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("QUILTA_TEST_WAIT_SCALE", &ok);
        return ok && n > 1 ? n : 1;
    }();
    return scale;
}

}  // namespace

int scaledWaitMs(int timeoutMs) { return timeoutMs * waitScale(); }

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QDeadlineTimer deadline(qint64(timeoutMs) * waitScale());
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    tick.start();
    loop.exec();
    return done();
}

}  // namespace quilta::test
