#pragma once
// Values handed to another thread through a queue whose lock the thread sanitizer cannot see
// (Qt's thread pool is not built with it). handOff() on the giving side, before the values go
// into the queue, and tookOver() on the taking side, before it touches them, with the same
// token, tell it what the queue's lock already ensures: everything the giver wrote before happens
// before what the taker does after. Nothing outside the thread sanitizer build.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace quilta {

#if defined(__SANITIZE_THREAD__)
inline void handOff(const void* token) { __tsan_release(const_cast<void*>(token)); }
inline void tookOver(const void* token) { __tsan_acquire(const_cast<void*>(token)); }
#else
inline void handOff(const void*) {}
inline void tookOver(const void*) {}
#endif

}  // namespace quilta
