#pragma once
// The sanitizers' settings of every program of ours (the app, the demo server, the soak, the clip
// writer and the test programs), compiled in so they hold wherever a sanitizer build runs: in CTest,
// in build steps, in child processes. Include this in exactly one source of each program (the one
// with main); a build without sanitizers compiles nothing from it. ASAN_OPTIONS, UBSAN_OPTIONS
// and LSAN_OPTIONS in the environment still add to or change them (TSAN_OPTIONS in a thread
// sanitizer build, below).
#if defined(__SANITIZE_ADDRESS__)

extern "C" {

// Stop at the first report, and watch stack memory used after its function returned (a string
// builder or a view of a temporary handed out of a lambda reads exactly that).
//
// The leak check at exit is off by default: what it lists there is memory a test program still
// holds when it ends, mostly frames of coroutines whose request was still waiting when its owner
// went away (such a coroutine is never resumed, so its frame is never freed) and caches inside Qt
// and OpenSSL whose stacks end in libraries built without frame pointers, which no suppression can
// tell from ours. ASAN_OPTIONS=detect_leaks=1 turns it on for a look (the suppressions below then
// hold).
//
// A program that loads QtWebEngine (the app, whose mail bodies are web views) defines
// QUILTA_LOADS_WEB_ENGINE before including this. QtWebEngine's own library frees some of its
// objects with a delete of another size than their new (new-delete-type-mismatch, inside
// libQt6WebEngineCore, not in our code; the app stops on it as soon as a second mail opens). That
// kind of report cannot be suppressed by library, so such a program turns that one check off;
// every other check stays on. The test programs that link the web view get the same through
// their test environment.
#if defined(QUILTA_LOADS_WEB_ENGINE)
#define QUILTA_ASAN_WEB_ENGINE_OPTIONS ":new_delete_type_mismatch=0"
#else
#define QUILTA_ASAN_WEB_ENGINE_OPTIONS ""
#endif
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:halt_on_error=1:detect_leaks=0" QUILTA_ASAN_WEB_ENGINE_OPTIONS;
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

// Memory that other projects' libraries keep for the life of the process (caches and registries
// filled once), which the leak check would otherwise report at exit. Only frames inside those
// libraries are matched; a leak whose stack is ours alone is still reported.
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return
        // GLib and GStreamer: type system, plugin registry, element factories, thread pools
        "leak:libglib-2.0.so\n"
        "leak:libgobject-2.0.so\n"
        "leak:libgio-2.0.so\n"
        "leak:libgstreamer-1.0.so\n"
        "leak:libgstbase-1.0.so\n"
        // fonts and text shaping
        "leak:libfontconfig.so\n"
        "leak:libfreetype.so\n"
        // the D-Bus and sound server client libraries
        "leak:libdbus-1.so\n"
        "leak:libpulse.so\n"
        "leak:libpulsecommon\n"
        // Chromium inside QtWebEngine
        "leak:libQt6WebEngineCore.so\n";
}

}  // extern "C"

#elif defined(__SANITIZE_THREAD__)

// The thread sanitizer build (QUILTA_SANITIZE=thread: opt-in, not part of CI; see README.md). It
// sees only what is compiled with it: our code and the inline parts of Qt's headers. Qt, GLib,
// GStreamer and the rest are not, so their own locks and hand-offs are invisible to it. Every
// report left after the settings below fails the test program (exit code 66).

extern "C" {

// ignore_noninstrumented_modules: memory that a library built without the sanitizer reads, writes
// or frees through the C library (Qt's allocations and copies, GLib's slice allocator, GStreamer's
// buffers) is not checked; what our code does to the same memory still is. Without it nearly every
// test program reported thousands of races inside Qt's thread pool and event queue, none of them
// in our code. Every report of a run is printed, not only the first; a child started with fork
// (QProcess) carries on; a longer history keeps the earlier access's stack of a report.
__attribute__((used, visibility("default"))) const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1:halt_on_error=0:die_after_fork=0:history_size=7";
}

// Hand-offs through Qt that the sanitizer cannot see, matched by the Qt function on the side that
// the hand-off orders; a race anywhere else still shows.
__attribute__((used, visibility("default"))) const char* __tsan_default_suppressions() {
    return
        // QtConcurrent::run: the task and the values it captured are made on the calling thread
        // before QThreadPool::start queues it, and read on the pool thread that takes it from the
        // queue; the queue's lock is inside Qt. Only the making of a task matches, not its run (the
        // one race this hides with it: another thread writing, at that moment, what is copied
        // into the new task).
        "race:QtConcurrent::NonPromiseTaskResolver\n"
        // QFuture::then on a thread pool: the continuation, with what its function captured, is
        // made where the future it follows finished and queued on the pool the same way; only its
        // making matches.
        "race:QtPrivate::Continuation*::create\n"
        // A shared value's count block, made where the value was (its first, plain write) and
        // counted down atomically on the thread that lets go of it last, after the value went
        // there through a QFuture's results and a pool's queue. A value handed over without that
        // order still shows, on the shared pointer itself or on the value.
        "race:std::_Sp_counted_base*::_Sp_counted_base\n"
        // A QFuture's results are cleared by whichever side lets go of it last, after a reference
        // count that Qt keeps inside its library.
        "race:QtPrivate::ResultStoreBase::clear\n"
        // GLib and GStreamer (the media clip writer at build time, the media and call tests):
        // pipeline threads hand buffers and events to each other under GLib's locks, and GLib's
        // slice allocator reuses blocks between threads; none of it runs code of ours.
        "race:libglib-2.0.so\n"
        "race:libgobject-2.0.so\n"
        "race:libgio-2.0.so\n"
        "race:libgstreamer-1.0.so\n"
        "race:libgstbase-1.0.so\n";
}

}  // extern "C"

#endif
