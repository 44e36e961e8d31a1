// Interval timing and composition: the clock of interval actions, sequences (folding, the
// split, jumps over a step, the filler) and repeats for ever.

#include "ActionProbe.h"

#include "engine/core/Vector.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <iterator>

namespace engine {
namespace testing_actions {
namespace {

using IntervalActions = ActionTest;

// One run: the action is started, then stepped with each dt (the first step is the first tick,
// whose dt is discarded); the journal is compared per step.
struct Timeline {
    // name feeds SCOPED_TRACE. make builds the action under test and writes its starts, updates
    // and stops into the given journal.
    const char* name;
    std::function<ActionInterval*(Journal*)> make;
    std::vector<float> steps;
    std::vector<Journal> expected;  // entries of each step; the first also holds the starts
};

// Clears the journal before every step except the first, so expected[0] holds the starts plus the
// first step's entries. Each later entry holds only that step's lines. expected needs at least as
// many entries as steps.
void check(const Timeline& timeline, Node* node) {
    SCOPED_TRACE(timeline.name);
    Journal journal;
    ActionInterval* action = timeline.make(&journal);
    ASSERT_NE(action, nullptr);
    action->startWithTarget(node);
    for (size_t i = 0; i < timeline.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (i > 0) journal.clear();
        action->step(timeline.steps[i]);
        EXPECT_EQ(journal, timeline.expected[i]);
    }
}

// Each timeline begins with a dt of 0. Take two 1 s probes and steps 0 then 1.5: a reaches 1 and
// stops, and b starts and receives the 0.5 s left over, so it logs progress 0.5.
TEST_F(IntervalActions, SequenceTiming) {
    const Timeline timelines[] = {
        {"two instants: both in the first frame, nothing after",
         [](Journal* j) {
             // Two instants both finish in the first tick. a logs update 1 and stops; b logs only
             // update 0. The next frame logs nothing.
             return Sequence::create(ProbeInstant::create("a", j), ProbeInstant::create("b", j),
                                     nullptr);
         },
         {0.0f, 1.0f / 60.0f},
         {{"a start", "a update 1", "a stop", "b start", "b update 0"}, {}}},
        {"a split falling exactly on a frame belongs to the second step",
         [](Journal* j) {
             // At a total of exactly 1 s the split lies on a frame. a finishes and b starts at
             // progress 0, so b's update 1 comes one frame later.
             return Sequence::create(ProbeAction::create("a", 1.0f, j),
                                     ProbeAction::create("b", 1.0f, j), nullptr);
         },
         {0.0f, 1.0f, 1.0f},
         {{"a start", "a update 0"},
          {"a update 1", "a stop", "b start", "b update 0"},
          {"b update 1"}}},
        {"one long frame completes the first step before the second starts",
         [](Journal* j) {
             return Sequence::create(ProbeAction::create("a", 1.0f, j),
                                     ProbeAction::create("b", 1.0f, j), nullptr);
         },
         {0.0f, 1.5f},
         {{"a start", "a update 0"}, {"a update 1", "a stop", "b start", "b update 0.5"}}},
        {"a first step jumped over in the first frame still runs whole",
         [](Journal* j) {
             // An instant first step is jumped over in the first tick yet still logs its whole
             // start, update and stop. b, of 2 s, is at 1 / 2 = 0.5 after the next 1 s.
             return Sequence::create(ProbeInstant::create("a", j),
                                     ProbeAction::create("b", 2.0f, j), nullptr);
         },
         {0.0f, 1.0f},
         {{"a start", "a update 1", "a stop", "b start", "b update 0"}, {"b update 0.5"}}},
        {"three actions fold from the left",
         [](Journal* j) {
             // Folds as (a, b) then c, 4 s in all. After three 1 s steps c has had 1 of its 2 s,
             // so it logs 0.5.
             return Sequence::create(ProbeAction::create("a", 1.0f, j),
                                     ProbeAction::create("b", 1.0f, j),
                                     ProbeAction::create("c", 2.0f, j), nullptr);
         },
         {0.0f, 1.0f, 1.0f, 1.0f},
         {{"a start", "a update 0"},
          {"a update 1", "a stop", "b start", "b update 0"},
          {"b update 1", "b stop", "c start", "c update 0"},
          {"c update 0.5"}}},
        {"one action gets the filler: it sees its own progress, then exactly 1",
         [](Journal* j) { return Sequence::create(ProbeAction::create("a", 2.0f, j), nullptr); },
         {0.0f, 1.0f, 1.5f},
         {{"a start", "a update 0"}, {"a update 0.5"}, {"a update 1", "a stop"}}},
    };
    // Each timeline runs on its own node from keptNode.
    for (const Timeline& timeline : timelines) check(timeline, keptNode());
}

// A 2 s step over two 1 s probes leaves b as the running step. a was already stopped within that
// step, so stopping the sequence logs only b's stop.
TEST_F(IntervalActions, SequenceStopStopsTheRunningStep) {
    Node* node = keptNode();
    Sequence* sequence = Sequence::create(ProbeAction::create("a", 1.0f, &journal),
                                          ProbeAction::create("b", 1.0f, &journal), nullptr);
    start(sequence, node);
    sequence->step(2.0f);
    journal.clear();
    sequence->stop();
    EXPECT_EQ(journal, Journal{"b stop"});
}

TEST_F(IntervalActions, SequenceCreation) {
    // Two null actions give null. A single action gives a sequence with that action's duration.
    EXPECT_EQ(Sequence::create(nullptr, nullptr), nullptr);
    auto* one = Sequence::create(DelayTime::create(2.0f), nullptr);
    EXPECT_EQ(one->getDuration(), 2.0f);

    // An empty Vector gives null. The Vector form folds like the variadic one: 1 + 1 + 2 = 4 s.
    Vector<FiniteTimeAction*> actions;
    EXPECT_EQ(Sequence::create(actions), nullptr);
    actions.pushBack(ProbeAction::create("a", 1.0f, &journal));
    EXPECT_EQ(Sequence::create(actions)->getDuration(), 1.0f);
    actions.pushBack(ProbeAction::create("b", 1.0f, &journal));
    actions.pushBack(ProbeAction::create("c", 2.0f, &journal));
    Sequence* folded = Sequence::create(actions);
    EXPECT_EQ(folded->getDuration(), 4.0f);

    EXPECT_EQ(Sequence::createWithTwoActions(nullptr, DelayTime::create(1.0f)), nullptr);
    // MoveTo has no reverse, so reversing a sequence that contains one gives null.
    EXPECT_EQ(
        Sequence::create(DelayTime::create(1.0f)->reverse(), MoveTo::create(1.0f, Vec2()), nullptr)
            ->reverse(),
        nullptr);
}

// Reversing swaps the order of the steps and reverses each one, marked by the primes. b' runs its
// whole 1 s first; then a' starts and logs update 1 directly, with no update 0.
TEST_F(IntervalActions, SequenceReverseRunsTheReversedStepsBackwards) {
    Sequence* sequence = Sequence::create(ProbeAction::create("a", 1.0f, &journal),
                                          ProbeAction::create("b", 1.0f, &journal), nullptr);
    Sequence* reversed = sequence->reverse();
    start(reversed, keptNode());
    reversed->step(2.0f);
    EXPECT_EQ(journal, (Journal{"b' start", "b' update 0", "b' update 1", "b' stop", "a' start",
                                "a' update 1"}));
}

// RepeatForever restarts its inner action at the end of each cycle and hands the extra time to the
// new cycle. With a 1 s probe, a 1.25 s step logs 1, a restart, 0 and 0.25; a further 0.5 s logs
// 0.75. A 2.5 s step is wrapped to a single restart ending at 0.5.
TEST_F(IntervalActions, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    const Timeline timelines[] = {
        {"an overshoot longer than a cycle is wrapped: one restart per frame",
         [](Journal* j) { return RepeatForever::create(ProbeAction::create("a", 1.0f, j)); },
         {0.0f, 2.5f},
         {{"a start", "a update 0"}, {"a update 1", "a start", "a update 0", "a update 0.5"}}},
        {"a short overshoot is carried as it is",
         [](Journal* j) { return RepeatForever::create(ProbeAction::create("a", 1.0f, j)); },
         {0.0f, 1.25f, 0.5f},
         {{"a start", "a update 0"},
          {"a update 1", "a start", "a update 0", "a update 0.25"},
          {"a update 0.75"}}},
        {"an overshoot of exactly one cycle is carried whole",
         [](Journal* j) { return RepeatForever::create(ProbeAction::create("a", 1.0f, j)); },
         {0.0f, 2.0f},
         {{"a start", "a update 0"}, {"a update 1", "a start", "a update 0", "a update 1"}}},
    };
    for (const Timeline& timeline : timelines) check(timeline, keptNode());

    // Each 0.5 s step overshoots a 0.1 s delay by several cycles; after 100 such steps the repeat
    // is still not done. A null inner action gives null.
    auto* forever = RepeatForever::create(DelayTime::create(0.1f));
    start(forever, keptNode());
    for (int i = 0; i < 100; ++i) forever->step(0.5f);
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

// Frame times are sums of float deltas: 90 frames of 1/60 s add up to a little under 1.5 s.
// A step due at t still runs in the frame that reaches t, also deep inside a folded sequence
// (the way a timeline chains its callback keyframes) and after minutes of frames, and the
// whole sequence is done in the frame that reaches its end.
TEST_F(IntervalActions, AStepDueAtATimeRunsInTheFrameThatReachesIt) {
    // Two nearby spellings of 1/60, plus a coarser and a finer delta, each build a different float
    // sum of frame times.
    const float deltas[] = {1.0f / 60.0f, 0.016666666f, 1.0f / 30.0f, 0.01f};
    const float due[] = {0.5f, 1.0f, 1.5f, 2.0f, 10.0f, 25.0f};
    for (const float dt : deltas) {
        SCOPED_TRACE(dt);
        Journal fired;
        Vector<FiniteTimeAction*> steps;
        // Each DelayTime covers the gap since the previous due time: 0.5, 0.5, 0.5, 0.5, 8 and 15
        // s. The instant named after a due time fires when the running total reaches it.
        float last = 0.0f;
        for (const float time : due) {
            steps.pushBack(DelayTime::create(time - last));
            steps.pushBack(ProbeInstant::create(StringUtils::format("%g", double(time)), &fired));
            last = time;
        }
        // After a first tick of 0 the sequence is stepped up to lround(25 / dt) frames, 1500 at
        // 1/60. It must not be done before the last of them.
        Sequence* sequence = Sequence::create(steps);
        sequence->startWithTarget(keptNode());
        sequence->step(0.0f);
        std::vector<long> frames;
        const long lastFrame = std::lround(due[std::size(due) - 1] / dt);
        for (long frame = 1; frame <= lastFrame; ++frame) {
            EXPECT_FALSE(sequence->isDone()) << "frame " << frame;
            fired.clear();
            sequence->step(dt);
            // Each update entry counts once, recorded under the frame in which it appeared.
            for (const std::string& entry : fired) {
                if (entry.find(" update ") != std::string::npos) frames.push_back(frame);
            }
        }
        EXPECT_TRUE(sequence->isDone());
        std::vector<long> expected;
        // A due time is expected in the frame nearest its exact count. For example, 1.5 s at 1/60
        // is frame 90, even though 90 float additions fall a little short of 1.5.
        for (const float time : due) expected.push_back(std::lround(time / dt));
        EXPECT_EQ(frames, expected);
    }
}

// A zero delay is stored as FLT_EPSILON. The first step is the discarded first tick, so the delay
// stays unfinished until the second step ends it.
TEST_F(IntervalActions, DelayOfZeroIsDoneOnTheSecondFrame) {
    DelayTime* delay = DelayTime::create(0.0f);
    EXPECT_EQ(delay->getDuration(), FLT_EPSILON);
    delay->startWithTarget(keptNode());
    delay->step(1.0f);
    EXPECT_FALSE(delay->isDone());
    delay->step(1.0f / 60.0f);
    EXPECT_TRUE(delay->isDone());
}

// The negative duration is kept as given. Starting alone logs the start and a single update 0 and
// leaves the probe done.
TEST_F(IntervalActions, NegativeDurationGivesOneUpdateWithZero) {
    ProbeAction* probe = ProbeAction::create("a", -1.0f, &journal);
    EXPECT_EQ(probe->getDuration(), -1.0f);
    start(probe, keptNode());
    EXPECT_EQ(journal, (Journal{"a start", "a update 0"}));
    EXPECT_TRUE(probe->isDone());
}

// After start, two 0.2 s steps pass 0.3 s and finish the probe. Even after a further 5 s step, the
// last logged update is exactly 1, not more.
TEST_F(IntervalActions, ProgressIsClampedAndEndsAtExactlyOne) {
    ProbeAction* probe = ProbeAction::create("a", 0.3f, &journal);
    start(probe, keptNode());
    probe->step(0.2f);
    probe->step(0.2f);
    EXPECT_TRUE(probe->isDone());
    probe->step(5.0f);
    EXPECT_EQ(journal.back(), "a update 1");
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
