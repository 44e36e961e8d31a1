#include "engine/platform/linux/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/platform/linux/DisplayLink.h"

namespace {

using engine::DisplayLink;
using engine::RunLoop;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(RunLoop, RefreshPeriodIsOneSixtiethOfASecond) {
    EXPECT_EQ(std::chrono::duration_cast<nanoseconds>(RunLoop::kRefreshPeriod).count(), 16666666);
}

// Where the loop sleeps to: the next slot of a fixed grid from its start. A late wake-up skips
// the slots already past instead of running them back to back.
TEST(RunLoop, NextRefreshIsTheFirstGridSlotStrictlyAfterNow) {
    const RunLoop::Clock::time_point start{milliseconds(1000)};
    const auto period = milliseconds(10);
    struct Case {
        milliseconds now;
        milliseconds expected;
    } cases[] = {
        {milliseconds(1000), milliseconds(1010)},  // at the start: the first slot after it
        {milliseconds(1003), milliseconds(1010)},
        {milliseconds(1010), milliseconds(1020)},  // exactly on a slot: the one after
        {milliseconds(1047), milliseconds(1050)},  // four slots late: no catching up
        {milliseconds(990), milliseconds(1000)},   // before the start: the start itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunLoop::nextRefreshAfter(start, RunLoop::Clock::time_point{c.now}, period),
                  RunLoop::Clock::time_point{c.expected})
            << "now " << c.now.count() << " ms";
    }
}

TEST(RunLoop, VirtualTimeMovesOnePeriodPerStepAndFiresLinksByTheirInterval) {
    RunLoop loop(RunLoop::TimeMode::Virtual);
    const auto start = loop.now();
    int everyRefresh = 0;
    int everyThird = 0;
    auto fast = DisplayLink::create([&] { ++everyRefresh; });
    auto slow = DisplayLink::create([&] { ++everyThird; });
    slow->setFrameInterval(3);
    fast->addToRunLoop(loop);
    slow->addToRunLoop(loop);

    loop.step(7);

    EXPECT_EQ(loop.now() - start, 7 * RunLoop::kRefreshPeriod);
    EXPECT_EQ(loop.getRefreshCount(), 7u);
    EXPECT_EQ(everyRefresh, 7);
    EXPECT_EQ(everyThird, 2);
}

// An interval of 0 would ask for frames faster than the screen refreshes; it counts as 1.
TEST(RunLoop, FrameIntervalBelowOneCountsAsOne) {
    RunLoop loop(RunLoop::TimeMode::Virtual);
    int fired = 0;
    auto link = DisplayLink::create([&] { ++fired; });
    link->setFrameInterval(0);
    link->addToRunLoop(loop);
    loop.step(4);
    EXPECT_EQ(link->getFrameInterval(), 1);
    EXPECT_EQ(fired, 4);
}

// The frame driver replaces its own link from inside the link's call when the rate changes.
TEST(RunLoop, ALinkMayInvalidateAndDropItselfWhileFiring) {
    RunLoop loop(RunLoop::TimeMode::Virtual);
    std::shared_ptr<DisplayLink> current;
    std::vector<int> fired;
    current = DisplayLink::create([&] {
        fired.push_back(1);
        current->invalidate();
        current = DisplayLink::create([&] { fired.push_back(2); });
        current->addToRunLoop(loop);
    });
    current->addToRunLoop(loop);

    loop.step(3);

    EXPECT_EQ(fired, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(loop.getDisplayLinkCount(), 1u);
}

TEST(RunLoop, EachRefreshDrainsTheMainThreadQueueBeforeTheLinks) {
    RunLoop loop(RunLoop::TimeMode::Virtual);
    std::vector<const char*> order;
    auto link = DisplayLink::create([&] { order.push_back("frame"); });
    link->addToRunLoop(loop);
    engine::MainThreadQueue::getInstance().post([&] { order.push_back("posted"); });

    loop.step();

    EXPECT_EQ(order, (std::vector<const char*>{"posted", "frame"}));
}

TEST(RunLoop, RunReturnsAfterTheRefreshThatAskedToStop) {
    RunLoop loop(RunLoop::TimeMode::Virtual);
    int frames = 0;
    auto link = DisplayLink::create([&] {
        if (++frames == 5) loop.stop();
    });
    link->addToRunLoop(loop);
    loop.run();
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(loop.getRefreshCount(), 5u);
}

TEST(RunLoop, InvalidatedLinkNeverFiresAgain) {
    RunLoop loop(RunLoop::TimeMode::Virtual);
    int fired = 0;
    auto link = DisplayLink::create([&] { ++fired; });
    link->addToRunLoop(loop);
    loop.step(2);
    link->invalidate();
    loop.step(2);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(link->isValid());
}

}  // namespace
