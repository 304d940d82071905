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
        std::optional<int> inWorker, afterSecondCall;
        long long sum = 0;
        onNewThread([&] {
            runAsBackgroundWork();
            inWorker = currentThreadNice();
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

    // The UI thread asks for short turns and keeps its nice value; a worker it starts gets the
    // background priority and the usual turn back. (On a fresh thread, so this test's own thread
    // is left as it was.)
    void theUiThreadAsksForShortTurns() {
        std::optional<int> uiNice, workerNice, niceBefore;
        std::optional<long long> uiSlice, workerSlice;
        onNewThread([&] {
            niceBefore = currentThreadNice();
            runAsUiThread();
            uiNice = currentThreadNice();
            uiSlice = currentThreadSliceNs();
            onNewThread([&] {
                runAsBackgroundWork();
                workerNice = currentThreadNice();
                workerSlice = currentThreadSliceNs();
            });
        });
        QCOMPARE(uiNice, niceBefore);
#if defined(__linux__)
        QVERIFY(uiSlice.has_value() && workerSlice.has_value());
        QCOMPARE(*workerNice, std::max(*niceBefore, kBackgroundThreadNice));
        // Kernels that keep no slice per thread report 0 for both.
        if (*uiSlice != 0) {
            QCOMPARE(*uiSlice, kUiThreadSliceNs);
            QCOMPARE(*workerSlice, kBackgroundThreadSliceNs);
        } else {
            QCOMPARE(*workerSlice, 0LL);
        }
#endif
    }
};
QUILTA_TEST(TestThreadPriority)

#include "test_thread_priority.moc"
