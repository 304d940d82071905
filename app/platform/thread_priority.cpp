#include "platform/thread_priority.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace quilta {

#if defined(__linux__)
namespace {

// The kernel's attributes of a thread's scheduling (the C library of this system has no wrapper).
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;  // for an ordinary thread: the slice it asks for
    std::uint64_t deadline;
    std::uint64_t period;
};

// The calling thread as an ordinary (SCHED_OTHER) thread at `nice` asking for `sliceNs`; false
// where the kernel refuses (then nothing changed).
bool setOwnScheduling(int nice, long long sliceNs) {
#if defined(SYS_sched_setattr)
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = nice;
    attr.runtime = std::uint64_t(sliceNs);
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    (void)nice;
    (void)sliceNs;
    return false;
#endif
}

}  // namespace
#endif

std::optional<int> currentThreadNice() {
#if defined(__linux__)
    // PRIO_PROCESS with a thread id reads that thread's own value.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (errno != 0) return std::nullopt;
    return now;
#else
    return std::nullopt;
#endif
}

std::optional<long long> currentThreadSliceNs() {
#if defined(__linux__) && defined(SYS_sched_getattr)
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, unsigned(sizeof attr), 0) != 0) return std::nullopt;
    return (long long)(attr.runtime);
#else
    return std::nullopt;
#endif
}

void runAsBackgroundWork() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
#if defined(__linux__)
    if (sched_getscheduler(0) != SCHED_OTHER) return;
    const std::optional<int> now = currentThreadNice();
    if (!now) return;
    const int nice = *now > kBackgroundThreadNice ? *now : kBackgroundThreadNice;
    // Raising one's own nice value is always allowed; where the kernel takes no slice, the nice
    // value alone.
    if (!setOwnScheduling(nice, kBackgroundThreadSliceNs) && nice != *now) setpriority(PRIO_PROCESS, id_t(gettid()), nice);
#endif
}

}  // namespace quilta
