#pragma once
// The sanitizers' settings of every program of ours (the app, the demo server, the soak, the clip
// writer and the test programs), compiled in so they hold wherever a sanitizer build runs: in CTest,
// in build steps, in child processes. Include this in exactly one source of each program (the one
// with main); a build without sanitizers compiles nothing from it. ASAN_OPTIONS, UBSAN_OPTIONS
// and LSAN_OPTIONS in the environment still add to or change them.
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

#endif
