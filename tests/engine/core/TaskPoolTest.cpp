/*
 * Tests the engine's task pool singleton: a task runs, then its callback receives the parameter
 * given to enqueue, and destroyInstance lets a task that is already running finish while dropping
 * queued tasks, so neither their work nor their callbacks run. Each test ends by destroying the
 * pool, so the next getInstance starts from a fresh pool.
 */
#include "engine/core/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/StateWait.h"

namespace {

using engine::TaskPool;

// Runs a step when destroyed: shows when a dropped task's captures go away.
class OnDestroy {
  public:
    explicit OnDestroy(std::function<void()> step) : _step(std::move(step)) {}
    OnDestroy(const OnDestroy&) = delete;
    ~OnDestroy() { _step(); }

  private:
    std::function<void()> _step;
};

// Calling destroyInstance with no pool, even twice in a row, must be harmless.
TEST(TaskPool, DestroyWithoutAPoolDoesNothing) {
    TaskPool::destroyInstance();
    TaskPool::destroyInstance();
}

TEST(TaskPool, RunsTasksThenTheirCallbacksWithTheirParameter) {
    std::promise<void*> delivered;
    std::atomic<bool> ran{false};
    int param = 0;
    TaskPool::getInstance()->enqueue(
        TaskPool::TaskType::IO, [&ran] { ran = true; },
        [&delivered, &ran](void* p) {
            // The callback checks that the task already ran, so callbacks must come after their
            // task, never before or alongside it.
            EXPECT_TRUE(ran);
            delivered.set_value(p);
        },
        &param);
    auto result = delivered.get_future();
    // The wait is bounded, so a callback that never comes fails the test instead of hanging it.
    ASSERT_EQ(result.wait_for(test_support::kWatchdog), std::future_status::ready);
    EXPECT_EQ(result.get(), &param);
    TaskPool::destroyInstance();
}

TEST(TaskPool, DestroyLetsTheRunningTaskFinishAndDropsPendingOnes) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    std::atomic<bool> runningFinished{false};
    std::atomic<bool> pendingRan{false};
    std::atomic<bool> pendingCallbackRan{false};

    TaskPool* pool = TaskPool::getInstance();
    pool->enqueue(TaskPool::TaskType::NETWORK, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        runningFinished = true;
    });
    {
        // The main thread waits until the first task has started and is blocked, so the second
        // task is enqueued while the first is still running.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    // Dropping this task destroys its captures, which lets the running task go on; had the
    // task been run instead, destroyInstance would wait forever.
    auto release = std::make_shared<OnDestroy>([&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    });
    pool->enqueue(
        TaskPool::TaskType::NETWORK, [&pendingRan, release] { pendingRan = true; },
        [&pendingCallbackRan](void*) { pendingCallbackRan = true; });
    // After this reset the queued lambda holds the last reference, so released turns true only
    // when the pool destroys that lambda.
    release.reset();

    TaskPool::destroyInstance();
    EXPECT_TRUE(runningFinished);
    EXPECT_FALSE(pendingRan);
    EXPECT_FALSE(pendingCallbackRan);
}

}  // namespace
