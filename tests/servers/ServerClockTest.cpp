// The servers' clocks: the manual clock a test moves, its wake-ups, and the timer queue on it.

#include "servers/ManualServerClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "servers/TimerQueue.h"

using namespace servers;
using std::chrono::milliseconds;

TEST(ManualServerClock, MovesOnlyForwardAndWakesEachWakerUntilItIsRemoved) {
    ManualServerClock clock;
    const ServerClock::TimePoint start = clock.now();
    EXPECT_FALSE(clock.movesByItself());
    int first = 0;
    int second = 0;
    const ServerClock::WakerId one = clock.addWaker([&] { ++first; });
    clock.addWaker([&] { ++second; });

    clock.advance(milliseconds(10));
    EXPECT_EQ(start + milliseconds(10), clock.now());
    clock.advanceTo(start + milliseconds(5));  // the past: nothing moves, nobody is woken
    // A zero step wakes nobody, like the step into the past, so first stays at the 1 it got from
    // the 10 ms advance.
    clock.advance(milliseconds(0));
    EXPECT_EQ(start + milliseconds(10), clock.now());
    EXPECT_EQ(1, first);
    clock.removeWaker(one);
    // Only the remaining waker is woken now, so second counts both forward moves (10 ms and 30 ms)
    // while first stays at 1.
    clock.advanceTo(start + milliseconds(30));
    EXPECT_EQ(start + milliseconds(30), clock.now());
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);

    // The steady clock moves by itself, so it takes no wakers and addWaker answers kNoWaker.
    EXPECT_TRUE(ServerClock::steady().movesByItself());
    EXPECT_EQ(ServerClock::kNoWaker, ServerClock::steady().addWaker([] {}));
}

TEST(TimerQueue, OnAManualClockRunsWhatIsDueByTheClocksTimeInOrder) {
    ManualServerClock clock;
    TimerQueue timers(clock);
    std::vector<int> ran;
    timers.schedule(milliseconds(700), [&] { ran.push_back(700); });
    timers.schedule(milliseconds(5), [&] { ran.push_back(5); });
    const TimerQueue::Id cancelled = timers.schedule(milliseconds(5), [&] { ran.push_back(-1); });
    timers.schedule(milliseconds(0), [&] { ran.push_back(0); });
    // Only the cancelled entry is dropped; the other timer due at 5 ms still runs.
    timers.cancel(cancelled);

    struct Step {
        milliseconds by;
        std::vector<int> ran;
    };
    // The steps add up to 0, 4, 5, 699 and 700 ms. Each timer runs on the first runDue at or after
    // its delay, so 5 runs at the 4+1 step and 700 at the last one.
    const Step steps[] = {{milliseconds(0), {0}},
                          {milliseconds(4), {0}},
                          {milliseconds(1), {0, 5}},
                          {milliseconds(694), {0, 5}},
                          {milliseconds(1), {0, 5, 700}}};
    for (const Step& step : steps) {
        clock.advance(step.by);
        timers.runDue();
        EXPECT_EQ(step.ran, ran) << "after " << step.by.count() << " ms more";
    }
    // Once every timer has run, nothing is left due.
    EXPECT_FALSE(timers.nextDue());
}

TEST(TimerQueue, ACallbackThatSchedulesAnotherForNowLeavesItForTheNextRun) {
    ManualServerClock clock;
    TimerQueue timers(clock);
    int runs = 0;
    // Each run schedules the same callback again for now. runDue leaves that new entry for the
    // next call, so runs rises by exactly one per call instead of looping.
    std::function<void()> again = [&] {
        ++runs;
        timers.schedule(milliseconds(0), again);
    };
    timers.schedule(milliseconds(0), again);
    for (int call = 1; call <= 3; ++call) {
        timers.runDue();
        EXPECT_EQ(call, runs);
    }
}
