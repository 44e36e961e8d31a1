#pragma once
// Which thread is the engine's main thread, and a debug-build check that main-thread-only
// entry points (reference counts, the node tree, event dispatch) are not reached from another
// one. Those paths use plain integers and unguarded containers; a call from a loader or
// network thread is a data race that rarely shows, so debug builds stop at the first one.
//
// The main thread is the one that loaded the engine (static initialisation runs there) unless
// markMainThread names another; the application's start calls markMainThread to be explicit.
// Release builds (NDEBUG) compile the check out.

namespace engine {

// Makes the calling thread the main thread.
void markMainThread();
bool isMainThread();

// Called with the name of the entry point when the check fails. The default one logs
// "<where> called off the main thread" and aborts. Tests install a recorder; null restores
// the default. Returns the previous handler (null for the default).
using MainThreadViolationHandler = void (*)(const char* where);
MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler);

#ifdef NDEBUG
inline void assertMainThread(const char*) {}
#else
// Reports a violation when the calling thread is not the main thread.
void assertMainThread(const char* where);
#endif

}  // namespace engine
