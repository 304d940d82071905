#pragma once
// Background work behind the UI thread. Work that the user waits for (a reply decoded, a list
// read, the cache written) runs on worker threads beside the UI thread; on a machine with few
// cores, or busy with other programs, a worker that holds a core keeps the UI thread from its
// next turn for a scheduler's slice or more (several milliseconds). A background worker asks for
// less of the processor than the UI thread and for longer turns, so that the UI thread gets a core
// first when it wakes; the worker still gets its share when every core is busy (it is never left
// waiting for an idle processor).
#include "app_export.h"

#include <optional>

namespace quilta {

// The nice value a background worker runs at on Linux (the UI thread keeps 0).
inline constexpr int kBackgroundThreadNice = 2;
// On Linux, the turn (scheduler slice) a background worker asks for: longer than the kernel's
// usual one (0.75 ms times 1 + log2 of the cores, at most 3 ms), which the UI thread keeps. Where
// the kernel honours a thread's slice (Linux 6.12 and later) a waking thread with a shorter slice
// than the running one takes the core at once; older kernels go by the nice values alone.
inline constexpr long long kBackgroundThreadSliceNs = 6'000'000;

// At the start of each background task: lowers the calling thread's priority to the background
// workers' one, once per thread (later calls on that thread cost a flag check); on Linux a
// thread's nice value and slice are its own. The thread keeps it for every later task (a pool
// thread serves background work only). Nothing where the platform has no per-thread priority for
// ordinary threads; a thread already at a lower priority keeps it.
QUILTA_APP_EXPORT void runAsBackgroundWork();

// The calling thread's own nice value on Linux (0 is the usual one, higher runs behind); none
// where the platform has none.
QUILTA_APP_EXPORT std::optional<int> currentThreadNice();

// The scheduler slice the calling thread asks for on Linux, in ns (0 where the kernel keeps none
// per thread); none where the platform has none.
QUILTA_APP_EXPORT std::optional<long long> currentThreadSliceNs();

}  // namespace quilta
