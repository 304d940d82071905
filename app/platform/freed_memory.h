#pragma once
// The memory of freed blocks given back to the system. The C library keeps what a program frees
// for its next allocations, in one pool per thread that allocated; where large pictures come and
// go (a bake in a worker, copies made and dropped while drawing) the pools keep pages the process
// no longer uses, and it only grows. Called after such pictures went and every so often while
// they keep coming; it takes a millisecond or two.
#include "app_export.h"

namespace quilta {

// Returns the free pages of every pool to the system (nothing where the C library has no such call).
QUILTA_APP_EXPORT void releaseFreedMemory();

// Once at start-up: blocks of 256 KiB and more (pictures) get pages of their own, given back to the
// system as soon as they are freed. Left to itself the C library raises that size up to 32 MiB
// with every such block freed, and from then on keeps those pictures' pages in its pools.
QUILTA_APP_EXPORT void holdLessFreedMemory();

}  // namespace quilta
