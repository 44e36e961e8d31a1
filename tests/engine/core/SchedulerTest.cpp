/*
 * Tests engine::Scheduler with timers on Ref targets and with per-frame callbacks keyed by target
 * pointers. Recorder logs each call with a shared tick number and the delta time. runFrames sets
 * that tick before each update, so calls can be grouped per frame. The tests pin down when timers
 * fire and the order in which callbacks run. They also cover what happens when a callback
 * unschedules, reschedules or destroys a target during an update, along with pausing, time scale
 * and bulk unscheduling.
 */
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Scheduler;
using engine::scheduleSelector;

namespace {

// A timer target that records every call it gets, with the tick it came in.
class Recorder : public engine::Ref {
  public:
    // One log entry: the tick the test set before the update, the method name with the recorder's
    // name in front, and the delta the scheduler passed in.
    struct Call {
        int tick;
        std::string what;
        float dt;
    };

    explicit Recorder(std::vector<Call>* log, std::string name = "")
        : _log(log), _name(std::move(name)) {}

    void tickA(float dt) {
        // The call is logged before the hook runs, so a hook that unschedules or releases acts
        // only after its own call is on record.
        _log->push_back({currentTick, _name + "A", dt});
        if (onA) onA();
    }
    void tickB(float dt) {
        _log->push_back({currentTick, _name + "B", dt});
        if (onB) onB();
    }
    void update(float dt) { _log->push_back({currentTick, _name + "update", dt}); }

    std::function<void()> onA;
    std::function<void()> onB;
    // Static because the scheduler passes a callback only dt; the tests set it before every update
    // so each call can be stamped with its frame.
    static int currentTick;

  private:
    std::vector<Call>* _log;
    std::string _name;
};
int Recorder::currentTick = 0;

// Runs frames of the given lengths and groups the recorded delta times per frame.
std::vector<std::vector<float>> runFrames(Scheduler& scheduler, const std::vector<float>& frames,
                                          const std::vector<Recorder::Call>& log) {
    // One bucket per frame, so a frame that fires nothing stays empty; log must be the vector the
    // recorders write into, since it is read only after every frame has run.
    std::vector<std::vector<float>> perFrame(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        Recorder::currentTick = static_cast<int>(i);
        scheduler.update(frames[i]);
    }
    for (const auto& call : log) perFrame[static_cast<size_t>(call.tick)].push_back(call.dt);
    return perFrame;
}

// firesPerFrame lists the dt of each call in each frame; scheduledAfterwards says whether the
// timer must still be registered after the last frame.
struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> frames;
    std::vector<std::vector<float>> firesPerFrame;
    bool scheduledAfterwards;
};

TEST(SchedulerTimers, FireAsIntervalRepeatAndDelayAsk) {
    const unsigned int forever = Scheduler::REPEAT_FOREVER;
    // Traces: with repeat 2, frame 0 only starts the clock, frames 1 to 3 fire once each (the
    // first call plus two repeats) and the timer is then removed. A 2.5 s frame fires twice and
    // carries 0.5 over, so a later 0.5 frame completes another second. A delay fire reports the
    // delay as dt, e.g. 0.4 + 0.4 passes 0.5 and fires with 0.5. A zero interval fires with the
    // frame's own dt.
    const std::vector<TimerCase> cases = {
        {"zero interval fires every tick with the elapsed time, not on the first",
         0.0f,
         forever,
         0.0f,
         {0.1f, 0.2f, 0.3f},
         {{}, {0.2f}, {0.3f}},
         true},
        {"repeat 2 fires three times and is cancelled",
         1.0f,
         2,
         0.0f,
         {0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
         {{}, {1.0f}, {1.0f}, {1.0f}, {}},
         false},
        {"a long frame fires several times in one tick",
         1.0f,
         forever,
         0.0f,
         {0.0f, 2.5f, 0.5f},
         {{}, {1.0f, 1.0f}, {1.0f}},
         true},
        {"a long frame stops at the last repeat",
         1.0f,
         2,
         0.0f,
         {0.0f, 2.5f, 1.0f, 1.0f},
         {{}, {1.0f, 1.0f}, {1.0f}, {}},
         false},
        {"delay first, then every interval",
         1.0f,
         forever,
         0.5f,
         {0.0f, 0.5f, 1.0f, 1.0f},
         {{}, {0.5f}, {1.0f}, {1.0f}},
         true},
        {"delay not yet reached", 1.0f, forever, 0.5f, {0.0f, 0.4f, 0.4f}, {{}, {}, {0.5f}}, true},
        {"once after a delay",
         0.0f,
         0,
         1.0f,
         {0.0f, 0.5f, 0.7f, 1.0f},
         {{}, {}, {1.0f}, {}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler scheduler;
        std::vector<Recorder::Call> log;
        Recorder target(&log);
        // The arguments are interval, repeat, delay and paused; paused is false so the first
        // update starts the clock.
        scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, c.interval, c.repeat,
                           c.delay, false);
        auto fires = runFrames(scheduler, c.frames, log);
        ASSERT_EQ(fires.size(), c.firesPerFrame.size());
        for (size_t i = 0; i < fires.size(); ++i) {
            ASSERT_EQ(fires[i].size(), c.firesPerFrame[i].size()) << "frame " << i;
            for (size_t k = 0; k < fires[i].size(); ++k)
                EXPECT_FLOAT_EQ(fires[i][k], c.firesPerFrame[i][k]);
        }
        // A timer with a finite repeat must have been removed after its last fire; a forever timer
        // must still be there.
        EXPECT_EQ(scheduler.isScheduled(scheduleSelector(&Recorder::tickA), &target),
                  c.scheduledAfterwards);
    }
}

// Frame deltas are floats whose sums miss whole seconds by rounding; a timer still fires in
// the frame that reaches its time: at 60 Hz a 1 s countdown every 60 frames, a 2 s tip at
// frame 120, a 10 s wait at frame 600 and a 25 s turn at frame 1500 (frame 0 starts the clock).
TEST(SchedulerTimers, FireInTheFrameThatReachesTheirTime) {
    // frames lists every frame in which the timer must fire.
    struct Case {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<int> frames;
    } cases[] = {
        {"countdown", 1.0f, 3, 0.0f, {60, 120, 180, 240}},
        {"tip", 2.0f, 1, 0.0f, {120, 240}},
        {"ready", 0.0f, 0, 10.0f, {600}},
        {"turn", 25.0f, 0, 0.0f, {1500}},
        {"delay, then an interval", 0.5f, 1, 1.5f, {90, 120}},
    };
    // Both deltas are run, the exact quotient and a truncated literal, because each one rounds
    // differently when summed.
    for (const float dt : {1.0f / 60.0f, 0.016666666f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at dt " + std::to_string(dt));
            Scheduler scheduler;
            std::vector<Recorder::Call> log;
            Recorder target(&log);
            scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, c.interval, c.repeat,
                               c.delay, false);
            // Frame 0 passes 0 to start the clock, and the loop runs one frame past the last
            // expected fire so that a late or extra fire also shows up in fired.
            for (int frame = 0; frame <= c.frames.back() + 1; ++frame) {
                Recorder::currentTick = frame;
                scheduler.update(frame == 0 ? 0.0f : dt);
            }
            std::vector<int> fired;
            for (const auto& call : log) fired.push_back(call.tick);
            EXPECT_EQ(fired, c.frames);
        }
    }
}

TEST(SchedulerTimers, SchedulingTheSameSelectorAgainOnlyChangesTheInterval) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 1.0f, Scheduler::REPEAT_FOREVER,
                       0.0f, false);
    // This second call leaves the repeat and delay as they were; only the 2 s interval takes
    // effect.
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 2.0f, 0, 0.0f, false);
    auto fires = runFrames(scheduler, {0.0f, 2.0f, 2.0f, 2.0f}, log);
    // Still forever (the repeat of 0 was not taken), now every 2 s.
    EXPECT_EQ(fires, (std::vector<std::vector<float>>{{}, {2.0f}, {2.0f}, {2.0f}}));
}

// The first update only starts the clocks, and the second fires each zero-interval timer once,
// which shows the order.
TEST(SchedulerTimers, TargetsTickInTheOrderTheyWereFirstScheduled) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &b, 0.0f, false);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &a, 0.0f, false);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &c, 0.0f, false);
    // tickB joins b's existing entry, so it runs right after bA and ahead of c.
    scheduler.schedule(scheduleSelector(&Recorder::tickB), &b, 0.0f, false);
    scheduler.unscheduleAllForTarget(&a);
    // The removed entry does not keep its place: a comes back behind c.
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &a, 0.0f, false);
    scheduler.update(0.0f);
    scheduler.update(0.1f);
    std::vector<std::string> order;
    for (const auto& call : log) order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"bA", "bB", "cA", "aA"}));
}

TEST(SchedulerTimers, TimerThatUnschedulesItselfFinishesAndTheNextTimerStillRuns) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    target.onA = [&] { scheduler.unschedule(scheduleSelector(&Recorder::tickA), &target); };
    // Both timers have a 1 s interval, so the 3 s frame below would fire each of them three times.
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 1.0f, false);
    scheduler.schedule(scheduleSelector(&Recorder::tickB), &target, 1.0f, false);
    // A three-second frame would fire each timer three times; A stops after its first call.
    auto fires = runFrames(scheduler, {0.0f, 3.0f, 1.0f}, log);
    std::vector<std::string> order;
    for (const auto& call : log) order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "B", "B", "B"}));
    EXPECT_FALSE(scheduler.isScheduled(scheduleSelector(&Recorder::tickA), &target));
    EXPECT_TRUE(scheduler.isScheduled(scheduleSelector(&Recorder::tickB), &target));
}

TEST(SchedulerTimers, TargetEmptiedDuringItsTickIsDroppedAfterTheTick) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    // Removing every timer of the target from inside tickA means tickB, although due in the same
    // tick, is never called.
    target.onA = [&] { scheduler.unscheduleAllForTarget(&target); };
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 0.0f, false);
    scheduler.schedule(scheduleSelector(&Recorder::tickB), &target, 0.0f, false);
    runFrames(scheduler, {0.0f, 0.1f, 0.1f}, log);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "A");
    // A fresh schedule starts a new entry, which must start its clock again.
    scheduler.schedule(scheduleSelector(&Recorder::tickB), &target, 0.0f, false);
    // The first update after scheduling starts the new entry's clock, and the second one fires it.
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(log.size(), 2u);
}

TEST(SchedulerTimers, TargetDestroyedByItsOwnTimerIsNotCalledAgain) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    // A target made with new starts with one reference, so the release in its hook frees it.
    auto* target = new Recorder(&log);
    // The pattern of a node removed by its own timer: its destructor unschedules it.
    target->onA = [&] {
        scheduler.unscheduleAllForTarget(target);
        // The target is freed inside its own callback; the remaining fires owed by the 5 s frame
        // must not reach it.
        target->release();
    };
    scheduler.schedule(scheduleSelector(&Recorder::tickA), target, 1.0f, false);
    scheduler.update(0.0f);
    scheduler.update(5.0f);  // would fire five times; the target is gone after the first
    EXPECT_EQ(log.size(), 1u);
}

TEST(SchedulerTimers, RemovingAnotherTargetDuringATickIsSafe) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
    // a runs first and removes b before b's turn, so b is skipped while c still runs in the same
    // tick.
    a.onA = [&] { scheduler.unscheduleAllForTarget(&b); };
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &a, 0.0f, false);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &b, 0.0f, false);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &c, 0.0f, false);
    scheduler.update(0.0f);
    scheduler.update(0.1f);
    std::vector<std::string> order;
    for (const auto& call : log) order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"aA", "cA"}));
}

TEST(SchedulerPerFrame, CallbacksRunInPriorityOrderThenRegistrationOrder) {
    Scheduler scheduler;
    std::vector<std::string> order;
    // Only the addresses of these ints are used, as distinct target keys; their values are never
    // read.
    int t5, tm3a, t0, tm3b, system;
    scheduler.schedulePerFrame([&](float) { order.push_back("5"); }, &t5, 5, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("-3 first"); }, &tm3a, -3, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("0"); }, &t0, 0, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("-3 second"); }, &tm3b, -3, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("system"); }, &system,
                               Scheduler::PRIORITY_SYSTEM, false);
    scheduler.update(0.016f);
    // Lower priority runs first, with PRIORITY_SYSTEM ahead of -3; equal priorities keep
    // registration order. Per-frame callbacks run on the very first update, with no tick for
    // starting a clock.
    EXPECT_EQ(order, (std::vector<std::string>{"system", "-3 first", "-3 second", "0", "5"}));
}

TEST(SchedulerPerFrame, PerFrameCallbacksRunBeforeTimers) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 0.0f, false);
    // Even at priority 7 the update callback runs ahead of the timer.
    scheduler.scheduleUpdate(&target, 7, false);
    scheduler.update(0.0f);
    // The first update only starts the timer clock and runs update once; clearing the log leaves
    // just the second update's calls.
    log.clear();
    scheduler.update(0.25f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "update");
    EXPECT_EQ(log[1].what, "A");
}

TEST(SchedulerPerFrame, RescheduleMovesPriorityOutsideATickAndOnlyTakesFlagsDuringOne) {
    Scheduler scheduler;
    std::vector<std::string> order;
    int a, b;
    scheduler.schedulePerFrame([&](float) { order.push_back("a"); }, &a, 1, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("b"); }, &b, 2, false);
    // Outside a tick, scheduling b again replaces its callback and moves it to priority 0, ahead
    // of a.
    scheduler.schedulePerFrame([&](float) { order.push_back("b moved"); }, &b, 0, false);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"b moved", "a"}));

    order.clear();
    int mover;
    bool moved = false;
    scheduler.schedulePerFrame(
        [&](float) {
            order.push_back("mover");
            // The flag makes the reschedule happen on the first call only.
            if (moved) return;
            moved = true;
            // Called inside a tick: only a's paused flag takes effect, so a stops running but
            // keeps priority 1 and its callback, as the resume below shows.
            scheduler.schedulePerFrame([&](float) { order.push_back("replaced"); }, &a, -5, true);
        },
        &mover, -1, false);
    scheduler.update(0.1f);
    // During the tick only a's paused flag changed; it stays at priority 1 with its callback.
    EXPECT_EQ(order, (std::vector<std::string>{"mover", "b moved"}));
    order.clear();
    scheduler.resumeTarget(&a);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"mover", "b moved", "a"}));
}

TEST(SchedulerPerFrame, CallbackRemovedDuringATickIsNotCalledAfterwards) {
    Scheduler scheduler;
    std::vector<std::string> order;
    int first, second, third;
    scheduler.schedulePerFrame(
        [&](float) {
            order.push_back("first");
            // The callback removes itself and the third one while the tick runs; second still
            // runs, and third is never called in either update.
            scheduler.unscheduleUpdate(&first);
            scheduler.unscheduleUpdate(&third);
        },
        &first, 0, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("second"); }, &second, 0, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("third"); }, &third, 0, false);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "second"}));
    // Scheduling again after the purge works like a first registration.
    scheduler.schedulePerFrame([&](float) { order.push_back("third again"); }, &third, 0, false);
    scheduler.update(0.1f);
    EXPECT_EQ(order.back(), "third again");
}

TEST(SchedulerPerFrame, UnscheduleThenRescheduleInTheSameTickKeepsTheCallback) {
    Scheduler scheduler;
    int calls = 0;
    int target, other;
    scheduler.schedulePerFrame([&](float) { ++calls; }, &target, 3, false);
    scheduler.schedulePerFrame(
        [&](float) {
            scheduler.unscheduleUpdate(&target);
            // The entry survives the unschedule, and since this call happens during a tick the
            // empty lambda is not installed; the counting callback runs in both updates.
            scheduler.schedulePerFrame([&](float) {}, &target, 3, false);
        },
        &other, -1, false);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 2);
}

TEST(Scheduler, PausedTargetsStandStillUntilResumed) {
    Scheduler scheduler;
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    // Both the timer and the update callback are registered paused, so nothing runs until
    // resumeTarget.
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 0.0f, true);
    scheduler.scheduleUpdate(&target, 0, true);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(scheduler.isTargetPaused(&target));

    scheduler.resumeTarget(&target);
    scheduler.update(0.1f);  // the timer's first tick only starts its clock
    scheduler.update(0.1f);
    std::vector<std::string> order;
    for (const auto& call : log) order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "update", "A"}));

    scheduler.pauseTarget(&target);
    log.clear();
    scheduler.update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST(Scheduler, TimeScaleScalesWhatCallbacksAndTimersSee) {
    Scheduler scheduler;
    // Every dt handed to callbacks and timers is multiplied by 0.5: a 0.2 frame is seen as 0.1.
    scheduler.setTimeScale(0.5f);
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 0.0f, false);
    scheduler.scheduleUpdate(&target, 0, false);
    // The first update starts the timer clock; only the second update's two calls are checked.
    scheduler.update(0.2f);
    log.clear();
    scheduler.update(0.2f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FLOAT_EQ(log[0].dt, 0.1f);
    EXPECT_FLOAT_EQ(log[1].dt, 0.1f);
}

TEST(Scheduler, UnscheduleAllWithMinPriorityDropsEveryTimerAndTheCallbacksAtOrAbove) {
    Scheduler scheduler;
    std::vector<std::string> order;
    int system, negative, zero, positive;
    scheduler.schedulePerFrame([&](float) { order.push_back("system"); }, &system,
                               Scheduler::PRIORITY_SYSTEM, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("-1"); }, &negative, -1, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("0"); }, &zero, 0, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("1"); }, &positive, 1, false);
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 0.0f, false);

    // Removes every timer, whatever its target, and every per-frame callback with priority 0 or
    // more; system and -1 stay.
    scheduler.unscheduleAllWithMinPriority(0);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "-1", "system", "-1"}));
    EXPECT_TRUE(log.empty());

    order.clear();
    // unscheduleAll also drops the system-priority callback.
    scheduler.unscheduleAll();
    scheduler.update(0.1f);
    EXPECT_TRUE(order.empty());
}

TEST(Scheduler, FunctionsHandedOverRunAfterTheTimersAndQueuedOnesWaitForTheNextTick) {
    Scheduler scheduler;
    std::vector<std::string> order;
    std::vector<Recorder::Call> log;
    Recorder target(&log);
    target.onA = [&] { order.push_back("timer"); };
    scheduler.schedule(scheduleSelector(&Recorder::tickA), &target, 0.0f, false);
    // Starts the timer clock, so the next update fires the timer before the handed-over functions.
    scheduler.update(0.0f);

    scheduler.performFunctionInEngineThread([&] {
        order.push_back("first");
        // Queued while the queue is being drained, so it waits for the following update.
        scheduler.performFunctionInEngineThread([&] { order.push_back("queued while running"); });
    });
    scheduler.performFunctionInEngineThread([&] { order.push_back("second"); });
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "first", "second"}));
    scheduler.update(0.1f);
    EXPECT_EQ(order.back(), "queued while running");
}

}  // namespace
