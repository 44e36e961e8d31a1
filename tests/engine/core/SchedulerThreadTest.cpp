#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Worker threads hand work to the main thread while it keeps ticking, as the HTTP client and
// the loaders do. Every function must run once, on the ticking thread, in each worker's order.
TEST(SchedulerThreads, FunctionsFromOtherThreadsRunOnTheTickingThreadInOrder) {
    engine::Scheduler scheduler;
    constexpr int kWorkers = 4;
    constexpr int kFunctionsPerWorker = 500;
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<std::vector<int>> seen(kWorkers);  // touched only on the main thread
    int offMainThread = 0;
    std::atomic<int> workersDone{0};

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kFunctionsPerWorker; ++i) {
                scheduler.performFunctionInEngineThread([&, w, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    seen[static_cast<size_t>(w)].push_back(i);
                });
            }
            workersDone.fetch_add(1);
        });
    }
    while (workersDone.load() < kWorkers) scheduler.update(0.016f);
    for (auto& worker : workers) worker.join();
    scheduler.update(0.016f);

    EXPECT_EQ(offMainThread, 0);
    for (int w = 0; w < kWorkers; ++w) {
        const auto& values = seen[static_cast<size_t>(w)];
        ASSERT_EQ(values.size(), static_cast<size_t>(kFunctionsPerWorker));
        for (int i = 0; i < kFunctionsPerWorker; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i);
    }
}

}  // namespace
