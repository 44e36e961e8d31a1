// The action manager: serving order, pausing, and the calls an action may make from inside
// its own step (removing itself, removing all of a node's actions, adding new ones) with the
// action and its node kept alive until the step returns.

#include "ActionProbe.h"

#include "engine/app/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"

#include <functional>
#include <memory>

namespace engine {
namespace testing_actions {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs a function from inside its step, every frame, for as long as it runs.
class StepHook : public ActionInterval {
  public:
    static StepHook* create(float duration, std::function<void(StepHook*)> hook) {
        auto* action = new StepHook(std::move(hook));
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    void step(float dt) override {
        _hook(this);
        ActionInterval::step(dt);
    }

  private:
    explicit StepHook(std::function<void(StepHook*)> hook) : _hook(std::move(hook)) {}

    std::function<void(StepHook*)> _hook;
};

// Notes its own destruction.
class MortalNode : public Node {
  public:
    static MortalNode* create(bool* destroyed) {
        auto* node = new MortalNode(destroyed);
        node->autorelease();
        return node;
    }
    ~MortalNode() override { *_destroyed = true; }

  private:
    explicit MortalNode(bool* destroyed) : _destroyed(destroyed) {}

    bool* _destroyed;
};

class ActionManagerTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        manager = new ActionManager();
    }
    void TearDown() override {
        manager->release();
        ActionTest::TearDown();
    }

    // Nodes that act only through this manager.
    Node* managedNode() {
        Node* node = keptNode();
        node->setActionManager(manager);
        return node;
    }

    // Everything autoreleased so far goes, so the manager holds the only references.
    void frame(float dt = kFrame) {
        pool.clear();
        manager->update(dt);
    }

    ActionManager* manager = nullptr;
};

TEST_F(ActionManagerTest, ServesNodesInTheOrderTheyFirstGotAnActionAndActionsInOrderAdded) {
    Node* a = managedNode();
    Node* b = managedNode();
    manager->addAction(ProbeAction::create("b1", 1.0f, &journal), b, false);
    manager->addAction(ProbeAction::create("a1", 1.0f, &journal), a, false);
    manager->addAction(ProbeAction::create("b2", 1.0f, &journal), b, false);
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"b1 update 0", "b2 update 0", "a1 update 0"}));
}

TEST_F(ActionManagerTest, AFinishedActionIsStoppedThenDroppedWithItsNode) {
    Node* node = managedNode();
    manager->addAction(ProbeAction::create("a", 0.5f, &journal), node, false);
    EXPECT_EQ(node->getReferenceCount(), 3u);  // the test, the pool, the manager
    frame();
    frame(0.5f);
    EXPECT_EQ(journal, (Journal{"a start", "a update 0", "a update 1", "a stop"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, AnActionRemovingItselfLivesOutItsStepAndTheNextOneStillRuns) {
    Node* node = managedNode();
    bool afterRemoval = false;
    manager->addAction(StepHook::create(1.0f,
                                        [&](StepHook* self) {
                                            manager->removeAction(self);
                                            afterRemoval = self->getTag() == Action::INVALID_TAG;
                                        }),
                       node, false);
    manager->addAction(ProbeAction::create("next", 1.0f, &journal), node, false);
    journal.clear();
    frame();
    EXPECT_TRUE(afterRemoval);
    EXPECT_EQ(journal, Journal{"next update 0"});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
}

TEST_F(ActionManagerTest, RemovingAllOfItsNodesActionsSkipsTheRestAndReleasesTheNode) {
    Node* node = managedNode();
    manager->addAction(CallFunc::create([&] { manager->removeAllActionsFromTarget(node); }), node,
                       false);
    manager->addAction(ProbeAction::create("rest", 1.0f, &journal), node, false);
    journal.clear();
    frame();
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, RemoveAllThenAddInOneStepKeepsTheNodeAndStartsTheNewActionAtOnce) {
    Node* node = managedNode();
    manager->addAction(CallFunc::create([&] {
                           manager->removeAllActionsFromTarget(node);
                           manager->addAction(ProbeAction::create("new", 1.0f, &journal), node,
                                              false);
                       }),
                       node, false);
    manager->addAction(ProbeAction::create("old", 1.0f, &journal), node, false);
    journal.clear();
    frame();
    EXPECT_EQ(journal, Journal{"new start"});  // stepped first in the next frame
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    frame();
    EXPECT_EQ(journal, (Journal{"new start", "new update 0"}));
}

TEST_F(ActionManagerTest, RemovingALaterNodesActionsDropsItBeforeItsTurn) {
    Node* first = managedNode();
    Node* later = managedNode();
    manager->addAction(CallFunc::create([&] { manager->removeAllActionsFromTarget(later); }), first,
                       false);
    manager->addAction(ProbeAction::create("later", 1.0f, &journal), later, false);
    journal.clear();
    frame();
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(later->getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, ActionsAddedToTheNodeBeingServedRunInTheSameFrame) {
    Node* node = managedNode();
    manager->addAction(
        CallFunc::create(
            [&] { manager->addAction(ProbeAction::create("added", 1.0f, &journal), node, false); }),
        node, false);
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"added start", "added update 0"}));
}

TEST_F(ActionManagerTest, PausedTargetsKeepTheirTime) {
    Node* node = managedNode();
    manager->pauseTarget(node);  // no actions yet: no effect
    manager->addAction(ProbeAction::create("a", 1.0f, &journal), node, false);
    frame();
    EXPECT_EQ(journal.back(), "a update 0");

    manager->pauseTarget(node);
    for (int i = 0; i < 3; ++i) frame(1.0f);
    EXPECT_EQ(journal.back(), "a update 0");
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);

    manager->resumeTarget(node);
    frame(0.5f);
    EXPECT_EQ(journal.back(), "a update 0.5");
    frame(0.5f);
    EXPECT_EQ(journal.back(), "a stop");
}

TEST_F(ActionManagerTest, ATargetPausedAtItsFirstActionKeepsTheMark) {
    Node* node = managedNode();
    manager->addAction(ProbeAction::create("a", 1.0f, &journal), node, true);
    manager->addAction(ProbeAction::create("b", 1.0f, &journal), node, false);
    journal.clear();
    frame();
    EXPECT_EQ(journal, Journal{});
}

TEST_F(ActionManagerTest, FindsTheEarliestActionWithATag) {
    Node* node = managedNode();
    auto* first = DelayTime::create(1.0f);
    auto* second = DelayTime::create(1.0f);
    first->setTag(4);
    second->setTag(4);
    manager->addAction(first, node, false);
    manager->addAction(second, node, false);
    EXPECT_EQ(manager->getActionByTag(4, node), first);
    EXPECT_EQ(manager->getActionByTag(5, node), nullptr);
    EXPECT_EQ(manager->getActionByTag(4, keptNode()), nullptr);
    manager->removeAllActionsFromTarget(node);
}

// The node's last owner lets go in the middle of a sequence: the manager keeps it alive for
// the rest of the step and releases it when its turn is over.
TEST_F(ActionManagerTest, ATargetRemovedAndCleanedUpDuringItsStepLivesToTheEndOfItsTurn) {
    bool destroyed = false;
    Node* parent = keptNode();
    Node* node = MortalNode::create(&destroyed);
    node->setActionManager(manager);
    parent->addChild(node);
    bool touched = false;
    manager->addAction(Sequence::create(RemoveSelf::create(true), CallFuncN::create([&](Node* n) {
                                            n->setVisible(false);
                                            touched = !destroyed;
                                        }),
                                        nullptr),
                       node, false);
    manager->addAction(ProbeAction::create("other", 1.0f, &journal), parent, false);
    journal.clear();
    frame();
    EXPECT_TRUE(touched);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(journal, Journal{"other update 0"});
}

// A node whose only owner is the manager goes when its last action ends.
TEST_F(ActionManagerTest, ANodeKeptOnlyByItsActionsGoesWithTheLastOne) {
    bool destroyed = false;
    Node* node = MortalNode::create(&destroyed);
    node->setActionManager(manager);
    manager->addAction(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)), node, false);
    frame();
    EXPECT_FALSE(destroyed);
    frame(0.5f);
    EXPECT_TRUE(destroyed);
}

// Releasing an action may run arbitrary code (what its call-back captured); even code that
// calls back into the manager for the same node must find it consistent.
TEST_F(ActionManagerTest, AnActionWhoseDestructionStopsItsNodesActions) {
    Node* node = managedNode();
    struct StopsOnDestruction {
        ActionManager* manager;
        Node* node;
        ~StopsOnDestruction() { manager->removeAllActionsFromTarget(node); }
    };
    auto guard = std::make_shared<StopsOnDestruction>(StopsOnDestruction{manager, node});
    manager->addAction(DelayTime::create(1.0f), node, false);
    manager->addAction(CallFunc::create([guard] {}), node, false);
    manager->addAction(DelayTime::create(1.0f), node, false);
    guard.reset();
    pool.clear();
    manager->removeAllActionsFromTarget(node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

// Notes its own destruction; done after one step, and runs a hook from inside stop.
class MortalAction : public ActionInterval {
  public:
    static MortalAction* create(int* destroyed, std::function<void(MortalAction*)> onStop) {
        auto* action = new MortalAction(destroyed, std::move(onStop));
        action->initWithDuration(0.0f);
        action->autorelease();
        return action;
    }
    ~MortalAction() override { ++*_destroyed; }
    void stop() override {
        if (_onStop) _onStop(this);
        ActionInterval::stop();
    }

  private:
    MortalAction(int* destroyed, std::function<void(MortalAction*)> onStop)
        : _destroyed(destroyed), _onStop(std::move(onStop)) {}

    int* _destroyed;
    std::function<void(MortalAction*)> _onStop;
};

// A finished action whose stop takes every action off its node, all held by the manager
// alone: the node's other action goes at once, the finished action and the node once each
// when the step is over.
TEST_F(ActionManagerTest, AFinishedActionWhoseStopClearsItsNodeGoesOnceAfterItsStep) {
    bool nodeDestroyed = false;
    Node* node = MortalNode::create(&nodeDestroyed);
    node->setActionManager(manager);
    int actionsDestroyed = 0;
    bool aliveInStop = false;
    manager->addAction(MortalAction::create(&actionsDestroyed,
                                            [&](MortalAction*) {
                                                manager->removeAllActionsFromTarget(node);
                                                aliveInStop =
                                                    actionsDestroyed == 1 && !nodeDestroyed;
                                            }),
                       node, false);
    manager->addAction(MortalAction::create(&actionsDestroyed, nullptr), node, false);
    frame();  // the first step only starts the clock
    EXPECT_EQ(actionsDestroyed, 0);
    frame();
    EXPECT_TRUE(aliveInStop);
    EXPECT_EQ(actionsDestroyed, 2);
    EXPECT_TRUE(nodeDestroyed);
}

// Steps that take their action off its node and hand it to another node, in every order the
// calls can come: the action is kept once by its new node and runs there next frame.
TEST_F(ActionManagerTest, AnActionMovedToAnotherNodeDuringItsStepIsHeldOnceThere) {
    enum class Move { RemoveThenAdd, RemoveAllThenAdd, AddThenRemoveAllFromOld };
    for (Move move : {Move::RemoveThenAdd, Move::RemoveAllThenAdd, Move::AddThenRemoveAllFromOld}) {
        SCOPED_TRACE(static_cast<int>(move));
        Node* to = managedNode();
        Node* from = managedNode();
        // Served before from, so the moved action first runs there in the next frame.
        manager->addAction(DelayTime::create(10.0f), to, false);
        int steps = 0;
        bool moved = false;
        StepHook* hook = StepHook::create(10.0f, [&](StepHook* self) {
            ++steps;
            if (moved) return;
            moved = true;
            switch (move) {
                case Move::RemoveThenAdd:
                    manager->removeAction(self);
                    manager->addAction(self, to, false);
                    break;
                case Move::RemoveAllThenAdd:
                    manager->removeAllActionsFromTarget(from);
                    manager->addAction(self, to, false);
                    break;
                case Move::AddThenRemoveAllFromOld:
                    manager->addAction(self, to, false);
                    manager->removeAllActionsFromTarget(from);
                    break;
            }
        });
        hook->retain();
        manager->addAction(hook, from, false);
        frame();
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(from), 0);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(to), 2);
        EXPECT_EQ(hook->getReferenceCount(), 2u);  // the test and the new node
        frame();
        EXPECT_EQ(steps, 2);
        manager->removeAllActionsFromTarget(to);
        EXPECT_EQ(to->getReferenceCount(), 1u);
        EXPECT_EQ(hook->getReferenceCount(), 1u);
        hook->release();
    }
}

TEST_F(ActionManagerTest, NullsAreRefused) {
    Node* node = managedNode();
    manager->addAction(nullptr, node, false);
    manager->addAction(DelayTime::create(1.0f), nullptr, false);
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    frame();
}

// The director steps its manager through the scheduler before every other per-frame update.
TEST_F(ActionManagerTest, TheDirectorsManagerStepsBeforeOtherUpdates) {
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    Node* node = keptNode();
    node->onEnter();
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    std::vector<float> seen;
    scheduler->schedulePerFrame([&](float) { seen.push_back(node->getPositionX()); }, this, 0,
                                false);
    scheduler->update(kFrame);  // the move's first tick: progress 0
    scheduler->update(0.5f);
    scheduler->unscheduleUpdate(this);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 50.0f}));
    node->onExit();
    node->cleanup();
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
