/*
 * Runs a nested event loop while a 2 ms timer rechecks the condition.
 */
#include "wait_until.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QtGlobal>

namespace quilta::test {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QDeadlineTimer deadline(scaledWaitMs(timeoutMs));
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    tick.start();
    loop.exec();
    // Asked once more, so a condition met right at the deadline counts as success.
    return done();
}

}  // namespace quilta::test
