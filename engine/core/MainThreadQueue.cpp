/*
 * Collects functions from any thread under _mutex and runs them in batches on the main thread.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/core/MainThread.h"

#include <utility>

namespace engine {

MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> function) {
    if (!function) {
        return;
    }
    MutexLock lock(_mutex);
    _pending.push_back(std::move(function));
}

size_t MainThreadQueue::runPending() {
    assertMainThread("MainThreadQueue::runPending");
    std::vector<std::function<void()>> batch;
    {
        MutexLock lock(_mutex);
        // The swap takes the whole list at once, so the lock is held only briefly and functions
        // posted during the run go to the emptied list.
        batch.swap(_pending);
    }
    for (auto& function : batch) {
        function();
    }
    return batch.size();
}

size_t MainThreadQueue::pendingCount() const {
    MutexLock lock(_mutex);
    return _pending.size();
}

void MainThreadQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        MutexLock lock(_mutex);
        // The dropped functions are destroyed when dropped leaves scope, after the lock is
        // released.
        dropped.swap(_pending);
    }
}

}  // namespace engine
