#pragma once
// Functions handed to the main thread from any thread, run there in the order they were
// posted. The platform's frame driver drains the queue once per tick, before the director's
// frame, so work posted by the sound loader or the HTTP worker lands between frames and never
// in the middle of one.
//
// Unlike Scheduler::performFunctionInEngineThread this queue belongs to the platform, not to
// the director: it exists before the director is made and keeps running while the director is
// paused or gone.
//
// Threads: `post` from any thread; `runPending` on the main thread only. `_mutex` guards the
// pending list; functions run with the mutex released, so a function may post again (the new
// one runs at the next drain, not this one).

#include "engine/core/ThreadSafety.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    // The process-wide queue the platform drains.
    static MainThreadQueue& getInstance();

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread: queues the function. An empty function is ignored.
    void post(std::function<void()> function) EXCLUDES(_mutex);

    // Main thread: runs every function queued before the call, oldest first; returns how many
    // ran. Functions posted while they run wait for the next call.
    size_t runPending() EXCLUDES(_mutex);

    // Any thread: how many functions wait.
    size_t pendingCount() const EXCLUDES(_mutex);

    // Main thread: drops every waiting function unrun (at shutdown).
    void clear() EXCLUDES(_mutex);

  private:
    mutable Mutex _mutex;
    std::vector<std::function<void()>> _pending GUARDED_BY(_mutex);
};

}  // namespace engine
