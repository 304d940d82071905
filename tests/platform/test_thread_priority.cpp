#include "platform/thread_priority.h"
#include "support/test_registry.h"

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <atomic>
#include <functional>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace quilta;

namespace {

// Runs `work` on a thread of its own (inheriting this thread's priority) and waits for it.
void onNewThread(const std::function<void()>& work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    QVERIFY(thread->wait(QDeadlineTimer(60000)));
}

}  // namespace

class TestThreadPriority : public QObject {
    Q_OBJECT

private slots:
    // A worker asks for less of the processor than the thread that started it and still does its
    // work; the starting thread keeps its own priority (it is per thread, not per process).
    void backgroundWorkRunsBehindTheThreadThatStartedIt() {
        const std::optional<int> before = currentThreadNice();
        const std::optional<long long> sliceBefore = currentThreadSliceNs();
        std::optional<int> inWorker, afterSecondCall;
        std::optional<long long> slice;
        long long sum = 0;
        onNewThread([&] {
            runAsBackgroundWork();
            inWorker = currentThreadNice();
            slice = currentThreadSliceNs();
            runAsBackgroundWork();  // once per thread: a second call changes nothing
            afterSecondCall = currentThreadNice();
            for (int i = 1; i <= 1000; ++i) sum += i;
        });
        QCOMPARE(sum, 500500LL);
        QCOMPARE(currentThreadNice(), before);
#if defined(__linux__)
        QVERIFY(before.has_value());
        QCOMPARE(*inWorker, std::max(*before, kBackgroundThreadNice));
        QCOMPARE(afterSecondCall, inWorker);
        // Kernels that keep a slice per thread report it (the usual one here); the worker asks for
        // a longer one. Others report 0 for both.
        QVERIFY(sliceBefore.has_value() && slice.has_value());
        QCOMPARE(currentThreadSliceNs(), sliceBefore);
        if (*sliceBefore != 0) QCOMPARE(*slice, kBackgroundThreadSliceNs);
        else QCOMPARE(*slice, 0LL);
#else
        QVERIFY(!inWorker);
#endif
    }

    // A thread already further behind (a nice value set from outside) is not moved ahead.
    void aThreadFurtherBehindKeepsItsPriority() {
#if defined(__linux__)
        std::optional<int> inWorker;
        onNewThread([&] {
            setpriority(PRIO_PROCESS, id_t(gettid()), kBackgroundThreadNice + 5);
            runAsBackgroundWork();
            inWorker = currentThreadNice();
        });
        QCOMPARE(inWorker, std::optional<int>(kBackgroundThreadNice + 5));
#else
        QSKIP("per-thread nice values are a Linux facility");
#endif
    }
};
QUILTA_TEST(TestThreadPriority)

#include "test_thread_priority.moc"
