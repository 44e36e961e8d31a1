// Instant actions: each takes effect in its one step, whatever dt; their reverses and clones.

#include "ActionProbe.h"

#include "engine/scene/ActionManager.h"
#include "engine/scene/actions/Sequence.h"

#include <functional>

namespace engine {
namespace testing_actions {
namespace {

using InstantActions = ActionTest;

// Each case builds one instant action and puts the node into the state the action must change. It
// then steps the action once with a large dt, and tookEffect checks the node or the captured
// locals. The reversed cases start from the state their reverse should undo: Show reversed must
// hide and Hide reversed must show.
TEST_F(InstantActions, EachTakesEffectInOneStepAndIsAlwaysDone) {
    struct Case {
        const char* name;
        std::function<ActionInstant*()> make;
        std::function<void(Node*)> prepare;
        std::function<bool(Node*)> tookEffect;
    };
    // calls and passed are captured by reference in the CallFunc lambdas. Each prepare resets
    // them, so a count left by an earlier case cannot make calls == 1 hold.
    int calls = 0;
    Node* passed = nullptr;
    // The two empty CallFunc cases only require that a null callback, created or cloned, still
    // starts, steps and finishes; their tookEffect always returns true.
    const Case cases[] = {
        {"Show", [] { return Show::create(); }, [](Node* n) { n->setVisible(false); },
         [](Node* n) { return n->isVisible(); }},
        {"Hide", [] { return Hide::create(); }, [](Node* n) { n->setVisible(true); },
         [](Node* n) { return !n->isVisible(); }},
        {"Show reversed", [] { return Show::create()->reverse(); },
         [](Node* n) { n->setVisible(true); }, [](Node* n) { return !n->isVisible(); }},
        {"Hide reversed", [] { return Hide::create()->reverse(); },
         [](Node* n) { n->setVisible(false); }, [](Node* n) { return n->isVisible(); }},
        {"CallFunc", [&] { return CallFunc::create([&] { ++calls; }); }, [&](Node*) { calls = 0; },
         [&](Node*) { return calls == 1; }},
        {"CallFunc clone", [&] { return CallFunc::create([&] { ++calls; })->clone(); },
         [&](Node*) { calls = 0; }, [&](Node*) { return calls == 1; }},
        {"CallFuncN", [&] { return CallFuncN::create([&](Node* n) { passed = n; }); },
         [&](Node*) { passed = nullptr; }, [&](Node* n) { return passed == n; }},
        {"CallFunc empty", [] { return CallFunc::create(nullptr); }, [](Node*) {},
         [](Node*) { return true; }},
        {"CallFunc empty clone", [] { return CallFunc::create(nullptr)->clone(); }, [](Node*) {},
         [](Node*) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = keptNode();
        ActionInstant* action = c.make();
        ASSERT_NE(action, nullptr);
        // For every case, isDone must already be true before startWithTarget and the duration must
        // be exactly 0.
        EXPECT_TRUE(action->isDone()) << "before the start";
        EXPECT_EQ(action->getDuration(), 0.0f);
        c.prepare(node);
        action->startWithTarget(node);
        // 12.5 s is far past any duration; the checks pass only because the single step acts
        // however large dt is.
        action->step(12.5f);  // dt plays no part
        EXPECT_TRUE(c.tookEffect(node));
        EXPECT_TRUE(action->isDone());
    }
}

// Runs twice. The node gets a 10 s DelayTime in its action manager, then RemoveSelf detaches it
// from its parent. Only with cleanup true must the delay be gone; without cleanup the one running
// action survives.
TEST_F(InstantActions, RemoveSelfCleansUpOnlyWhenAsked) {
    for (bool cleanup : {false, true}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        Node* parent = keptNode();
        Node* node = keptNode();
        parent->addChild(node);
        ActionManager* manager = node->getActionManager();
        auto* other = DelayTime::create(10.0f);
        manager->addAction(other, node, false);

        // The clone is run instead of the created action, so the cleanup flag must carry over
        // through clone.
        RemoveSelf* remove = RemoveSelf::create(cleanup)->clone();
        remove->startWithTarget(node);
        remove->step(0.0f);

        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), cleanup ? 0 : 1);
        // Clears the delay still registered after the run without cleanup.
        node->stopAllActions();
    }
}

// One CallFuncN is reused on two nodes, with stop between the runs. The callback must receive
// first and then second, and the original target must follow the latest start.
TEST_F(InstantActions, CallFuncNPassesTheNodeItRunsOnEachTime) {
    std::vector<Node*> passed;
    CallFuncN* call = CallFuncN::create([&](Node* n) { passed.push_back(n); });
    Node* first = keptNode();
    Node* second = keptNode();
    call->startWithTarget(first);
    call->step(0.0f);
    call->stop();
    call->startWithTarget(second);
    call->step(0.0f);
    EXPECT_EQ(passed, (std::vector<Node*>{first, second}));
    EXPECT_EQ(call->getOriginalTarget(), second);
}

// Show's reverse hides. One 1 s step runs both instants, so the node ends hidden although Show
// made it visible in between.
TEST_F(InstantActions, ShowThenItsReverseInASequenceLeavesTheNodeHidden) {
    Node* node = keptNode();
    node->setVisible(false);
    Show* show = Show::create();
    Sequence* sequence = Sequence::create(show, show->reverse(), nullptr);
    start(sequence, node);
    sequence->step(1.0f);
    EXPECT_FALSE(node->isVisible());
}

// The expected descriptions end without a closing bracket. The tag shows -1 by default and the set
// value after setTag.
TEST_F(InstantActions, DescriptionShowsTheTagWithoutClosingBracket) {
    Hide* hide = Hide::create();
    EXPECT_EQ(hide->getDescription(), "<Action | Tag = -1");
    hide->setTag(7);
    EXPECT_EQ(hide->getDescription(), "<Action | Tag = 7");
}

// After stop the current target is null, while the original target is still the node given to
// startWithTarget.
TEST_F(InstantActions, StopKeepsTheFirstTargetOnly) {
    Node* node = keptNode();
    Show* show = Show::create();
    show->startWithTarget(node);
    show->stop();
    EXPECT_EQ(show->getTarget(), nullptr);
    EXPECT_EQ(show->getOriginalTarget(), node);
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
