#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Workers post while the main thread keeps draining, as the sound loader and the HTTP worker
// do between frames. Every function runs once, on the draining thread, in its poster's order.
TEST(MainThreadQueue, PostsFromOtherThreadsRunOnTheDrainingThreadInOrder) {
    engine::MainThreadQueue queue;
    constexpr int kWorkers = 4;
    constexpr int kPostsPerWorker = 500;
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<std::vector<int>> seen(kWorkers);  // touched only on the main thread
    int offMainThread = 0;
    std::atomic<int> workersDone{0};

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kPostsPerWorker; ++i) {
                queue.post([&, w, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    seen[static_cast<size_t>(w)].push_back(i);
                });
            }
            workersDone.fetch_add(1);
        });
    }
    size_t ran = 0;
    while (workersDone.load() < kWorkers) ran += queue.runPending();
    for (auto& worker : workers) worker.join();
    ran += queue.runPending();

    EXPECT_EQ(ran, static_cast<size_t>(kWorkers * kPostsPerWorker));
    EXPECT_EQ(offMainThread, 0);
    for (int w = 0; w < kWorkers; ++w) {
        const auto& order = seen[static_cast<size_t>(w)];
        ASSERT_EQ(order.size(), static_cast<size_t>(kPostsPerWorker)) << "worker " << w;
        for (int i = 0; i < kPostsPerWorker; ++i) {
            ASSERT_EQ(order[static_cast<size_t>(i)], i) << "worker " << w;
        }
    }
    EXPECT_EQ(queue.pendingCount(), 0u);
}

// A function that posts again must not run its follow-up in the same drain: a function that
// re-posts itself would otherwise hold the main thread forever.
TEST(MainThreadQueue, FunctionPostedWhileDrainingWaitsForTheNextDrain) {
    engine::MainThreadQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });

    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueue, EmptyFunctionsAreIgnoredAndClearDropsWithoutRunning) {
    engine::MainThreadQueue queue;
    queue.post(nullptr);
    EXPECT_EQ(queue.pendingCount(), 0u);

    bool ran = false;
    queue.post([&] { ran = true; });
    queue.clear();
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_FALSE(ran);
}

}  // namespace
