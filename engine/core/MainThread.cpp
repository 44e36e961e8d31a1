#include "engine/core/MainThread.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/log/Log.h"

namespace engine {

namespace {

// Claimed by the first caller; the load-time claim below makes that the thread running the
// static initialisers, before any test or loader thread exists.
std::atomic<std::thread::id>& mainThreadId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}
[[maybe_unused]] const bool g_claimedAtLoad = (mainThreadId(), true);

std::atomic<MainThreadViolationHandler> g_violationHandler{nullptr};

}  // namespace

void markMainThread() { mainThreadId().store(std::this_thread::get_id()); }

bool isMainThread() { return mainThreadId().load() == std::this_thread::get_id(); }

MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler) {
    return g_violationHandler.exchange(handler);
}

#ifndef NDEBUG
void assertMainThread(const char* where) {
    if (isMainThread()) return;
    if (MainThreadViolationHandler handler = g_violationHandler.load()) {
        handler(where);
        return;
    }
    log("%s called off the main thread", where);
    std::abort();
}
#endif

}  // namespace engine
