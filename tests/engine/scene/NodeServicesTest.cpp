// What nodes ask of the director's services: timers and per-frame updates through the
// scheduler, actions through the action manager, listeners through the event dispatcher, all
// paused while the node is not running and dropped by cleanup; and components.

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineContext.h"

namespace engine {
namespace {

// An action manager that writes down what nodes ask of it.
class RecordingActionManager : public ActionManager {
  public:
    // Each call is logged as "add paused" or "add running", so a test can see whether the node
    // asked for a paused action. The action is kept so that getActionByTag can hand it back.
    void addAction(Action* action, Node*, bool paused) override {
        calls.push_back(std::string("add ") + (paused ? "paused" : "running"));
        lastAction = action;
    }
    void removeAction(Action*) override { calls.push_back("remove"); }
    void removeAllActionsFromTarget(Node*) override { calls.push_back("remove-all"); }
    // Only tag 7 gets an answer, which is the last added action. Any other tag gets null, so a
    // test can reach both outcomes through Node::getActionByTag.
    Action* getActionByTag(int tag, const Node*) const override {
        return tag == 7 ? lastAction : nullptr;
    }
    // The strings logged here and in the other overrides are compared word for word with the
    // expected list in the actions test.
    void pauseTarget(Node*) override { calls.push_back("pause"); }
    void resumeTarget(Node*) override { calls.push_back("resume"); }

    std::vector<std::string> calls;
    Action* lastAction = nullptr;
};

// Counts its timer and update calls.
class TickingNode : public Node {
  public:
    // A node made with new starts with one reference. autorelease hands that reference to the
    // fixture's pool, which frees the node when the pool is cleared or destroyed.
    static TickingNode* create() {
        auto* node = new TickingNode();
        node->autorelease();
        return node;
    }
    void tick(float) { ++ticks; }
    // The count goes up before the base update runs, so each scheduler step that reaches the node
    // adds exactly one.
    void update(float dt) override {
        ++updates;
        Node::update(dt);
    }
    int ticks = 0;
    int updates = 0;
};

// Each test reads the director's scheduler and makes a new recording action manager. The manager
// holds one reference from new, and TearDown gives it up.
class NodeServices : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scheduler = Director::getInstance()->getScheduler();
        actions = new RecordingActionManager();
    }
    void TearDown() override {
        actions->release();
        EngineTest::TearDown();
    }

    // Only the director's scheduler is stepped, one sixtieth of a second at a time. Nothing is
    // drawn, and the director's main loop does not run.
    void frame() { scheduler->update(1.0f / 60.0f); }

    // Declared before the pool: objects the pool frees at the end still write into it.
    std::vector<std::string> journal;
    // The tests depend on nodes, listeners and components made after this pool being released when
    // the pool is cleared or when the fixture is destroyed.
    AutoreleasePool _pool{"services test"};
    Scheduler* scheduler = nullptr;
    // Its reference count is 1 until a node retains it. The replacement test checks that the count
    // comes back to 1 once the node lets go.
    RecordingActionManager* actions = nullptr;
};

// A fresh node already points at all three of the director's services, without any setter being
// called.
TEST_F(NodeServices, NodesTakeTheDirectorsServices) {
    Node* node = Node::create();
    Director* director = Director::getInstance();
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(node->getActionManager(), director->getActionManager());
    EXPECT_EQ(node->getEventDispatcher(), director->getEventDispatcher());
}

TEST_F(NodeServices, UserObjectIsRetainedAndLeavesTheProgramStateAlone) {
    // A program that was never linked: enough for a shared state, no GL needed.
    GLProgram* program = new GLProgram();
    // The state comes from the shared cache. The count is read after the program is released, so
    // the baseline holds only the references the cache and creation left behind.
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    program->release();
    const unsigned int cacheReferences = state->getReferenceCount();
    {
        Node* node = Node::create();
        // Setting the program state retains it, so the count goes up by one.
        node->setGLProgramState(state);
        EXPECT_EQ(state->getReferenceCount(), cacheReferences + 1);

        Node* first = Node::create();
        Node* second = Node::create();
        const unsigned int firstReferences = first->getReferenceCount();
        // The new user object is retained. Setting a second one gives the first its reference
        // back, and neither swap changes the program state's count.
        node->setUserObject(first);
        EXPECT_EQ(first->getReferenceCount(), firstReferences + 1);
        node->setUserObject(second);
        EXPECT_EQ(first->getReferenceCount(), firstReferences);
        EXPECT_EQ(node->getUserObject(), second);
        EXPECT_EQ(state->getReferenceCount(), cacheReferences + 1);
        EXPECT_EQ(node->getGLProgramState(), state);
    }
    _pool.clear();  // the node goes, giving back its reference on the state
    EXPECT_EQ(state->getReferenceCount(), cacheReferences);
    // The state is emptied out of the shared cache, so it does not carry over into later tests.
    GLProgramStateCache::getInstance()->removeAllGLProgramState();
}

// Timers scheduled before onEnter are registered paused, onExit pauses them again, and cleanup
// unschedules them. After cleanup, entering again brings nothing back.
TEST_F(NodeServices, TimersWaitForTheNodeToEnterAndCleanupDropsThem) {
    TickingNode* node = TickingNode::create();
    node->schedule(scheduleSelector(&TickingNode::tick));
    node->scheduleUpdate();
    frame();
    frame();
    EXPECT_EQ(node->ticks, 0);
    EXPECT_EQ(node->updates, 0);

    node->onEnter();
    frame();
    frame();
    EXPECT_GT(node->ticks, 0);
    // Update runs once per scheduler step, so two frames give exactly two updates. The tick
    // interval is left open, so ticks is only checked to be above zero.
    EXPECT_EQ(node->updates, 2);

    node->onExit();
    // The count is taken after onExit, so the next frame can show that paused timers do not fire.
    const int ticks = node->ticks;
    frame();
    EXPECT_EQ(node->ticks, ticks);
    EXPECT_EQ(node->updates, 2);

    node->cleanup();
    node->onEnter();
    frame();
    frame();
    EXPECT_EQ(node->ticks, ticks);
    EXPECT_EQ(node->updates, 2);
    // The node is taken out of the running state before the pool frees it.
    node->onExit();
}

TEST_F(NodeServices, RemovingARunningChildWithCleanupStopsItsTimers) {
    Node* parent = Node::create();
    // The parent is running before the child joins it. addChild then makes the child enter, so the
    // timer scheduled afterwards runs at once.
    parent->onEnter();
    TickingNode* child = TickingNode::create();
    // Our extra reference keeps the child alive after removeFromParent drops the parent's
    // reference.
    child->retain();
    parent->addChild(child);
    // An interval of 0 makes tick fire on every scheduler step.
    child->schedule(scheduleSelector(&TickingNode::tick), 0.0f);
    EXPECT_TRUE(scheduler->isScheduled(scheduleSelector(&TickingNode::tick), child));
    frame();
    frame();
    EXPECT_GT(child->ticks, 0);

    // removeFromParent cleans up by default, and cleanup takes the selector off the scheduler, as
    // the next check shows.
    child->removeFromParent();
    EXPECT_FALSE(scheduler->isScheduled(scheduleSelector(&TickingNode::tick), child));
    child->release();
    parent->onExit();
}

TEST_F(NodeServices, ScheduleOnceAndUnscheduleGoThroughTheScheduler) {
    TickingNode* node = TickingNode::create();
    node->onEnter();
    // A delay of 0 makes it fire on the first frame. After that it is dropped, so five frames
    // still give a single tick.
    node->scheduleOnce(scheduleSelector(&TickingNode::tick), 0.0f);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(node->ticks, 1);

    node->schedule(scheduleSelector(&TickingNode::tick));
    // It is unscheduled before any frame runs, so the new timer never fires.
    node->unschedule(scheduleSelector(&TickingNode::tick));
    // A null selector is taken without changing anything: the count stays at 1 through the next
    // three frames.
    node->unschedule(nullptr);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(node->ticks, 1);
    node->onExit();
}

// The expected trace follows the calls in order. runAction before onEnter is added paused, onEnter
// resumes the node, and runAction while running is added running. stopAction removes the action,
// onExit pauses, and both cleanup and stopAllActions send remove-all. The two remove-all calls are
// not merged.
TEST_F(NodeServices, ActionsRunPausedUntilTheNodeRunsAndFollowItsLifecycle) {
    Node* node = Node::create();
    node->setActionManager(actions);
    Action* action = reinterpret_cast<Action*>(0x10);  // never dereferenced by the recorder
    // runAction gives back the action it was passed.
    EXPECT_EQ(node->runAction(action), action);
    node->onEnter();
    node->runAction(action);
    // The node passes the tag on to its manager. The recorder answers only 7, so 8 comes back
    // null.
    EXPECT_EQ(node->getActionByTag(7), action);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopAction(action);
    node->onExit();
    node->cleanup();
    node->stopAllActions();
    const std::vector<std::string> expected = {"add paused", "resume",     "add running", "remove",
                                               "pause",      "remove-all", "remove-all"};
    EXPECT_EQ(actions->calls, expected);
}

// Setting the same manager again does nothing: no remove-all is logged and the counts do not move.
// Switching to a new manager first withdraws the node's actions from the old one, then releases
// the old one (back to 1) and retains the new one (ours plus the node's, so 2).
TEST_F(NodeServices, ReplacingAServiceWithdrawsTheNodeFromTheOldOne) {
    Node* node = Node::create();
    node->setActionManager(actions);
    RecordingActionManager* other = new RecordingActionManager();
    node->setActionManager(actions);  // the same one: nothing happens
    node->setActionManager(other);
    EXPECT_EQ(actions->calls, std::vector<std::string>{"remove-all"});
    EXPECT_EQ(actions->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    // Null drops the node's reference, so the release below removes the last one.
    node->setActionManager(nullptr);
    other->release();

    TickingNode* ticking = TickingNode::create();
    ticking->onEnter();
    // The update is scheduled on the director's scheduler while the node is running.
    ticking->scheduleUpdate();
    Scheduler* own = new Scheduler();
    // Moving to another scheduler withdraws the update from the director's scheduler. The new
    // scheduler is never stepped, so no update can run.
    ticking->setScheduler(own);
    frame();
    EXPECT_EQ(ticking->updates, 0);  // gone from the director's scheduler
    // The node lets go of its scheduler before the test gives up its own reference.
    ticking->setScheduler(nullptr);
    own->release();
}

// A listener added with scene graph priority follows its node. It is paused while the node is not
// running and stays registered. When the node is destroyed, the listener is taken out of the
// dispatcher.
TEST_F(NodeServices, ListenersPauseWithTheNodeAndLeaveWhenItIsDestroyed) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    // The extra reference lets the listener outlive both the inner pool and the dispatcher's
    // removal, until the last release.
    listener->retain();
    {
        // The node made inside this block belongs to this pool, so it is destroyed at the closing
        // brace. That destruction is what the final check depends on.
        AutoreleasePool inner("listener owner");
        Node* node = Node::create();
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        node->onEnter();
        EXPECT_FALSE(listener->isPaused());
        node->onExit();
        EXPECT_TRUE(listener->isPaused());
        EXPECT_TRUE(listener->isRegistered());
    }
    // No touch-one-by-one listener is left in the dispatcher after its node is gone.
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    listener->release();
}

TEST_F(NodeServices, ProtectedChildrenEnterAfterTheNodeAndExitWhenItIsDestroyed) {
    TickingNode* renderer = TickingNode::create();
    // The renderer is retained so it survives the widget's destruction. Its update is scheduled
    // while it is not running, so the update waits paused until it enters.
    renderer->retain();
    renderer->setOnEnterCallback([&] { journal.push_back("renderer enters"); });
    renderer->setOnExitCallback([&] { journal.push_back("renderer exits"); });
    renderer->scheduleUpdate();
    {
        AutoreleasePool inner("widget owner");
        ProtectedNode* widget = ProtectedNode::create();
        widget->setOnEnterCallback([&] { journal.push_back("widget enters"); });
        // It is added before the widget runs. The widget's own onEnter then brings it in, and the
        // journal shows the widget's callback first and the renderer's second.
        widget->addProtectedChild(renderer);
        widget->onEnter();
        EXPECT_TRUE(renderer->isRunning());
        frame();
        // One frame after entering gives exactly one update.
        EXPECT_EQ(renderer->updates, 1);

        // Taken out and put back into the running widget: it enters again.
        widget->removeProtectedChild(renderer, false);
        // Passing false skips cleanup, so the renderer exits but keeps its update scheduled.
        EXPECT_FALSE(renderer->isRunning());
        // Adding to a widget that is running makes the child enter at once, which is the second
        // "renderer enters".
        widget->addProtectedChild(renderer);
        EXPECT_TRUE(renderer->isRunning());
    }
    // Destroying the running widget made the renderer exit and cleaned it up.
    EXPECT_FALSE(renderer->isRunning());
    // The widget's destruction also detached the renderer from it.
    EXPECT_EQ(renderer->getParent(), nullptr);
    const std::vector<std::string> expected = {"widget enters", "renderer enters", "renderer exits",
                                               "renderer enters", "renderer exits"};
    EXPECT_EQ(journal, expected);
    // Entering again without a parent shows whether the update survived. It did not, because the
    // destruction cleaned the renderer up.
    renderer->onEnter();
    frame();
    EXPECT_EQ(renderer->updates, 1);  // its update was unscheduled by the cleanup
    renderer->onExit();
    // Only the pool's reference remains after this, and the fixture's pool frees the renderer at
    // the end.
    renderer->release();
}

// ---- Components --------------------------------------------------------------------------

// Writes its calls into a journal; an optional action runs inside update.
class RecordingComponent : public Component {
  public:
    // The journal pointer is borrowed, so the vector must outlive every component that writes into
    // it. The name is set before the component is added anywhere, because the container looks
    // components up by name.
    static RecordingComponent* create(const std::string& name, std::vector<std::string>* journal) {
        auto* component = new RecordingComponent(journal);
        component->setName(name);
        component->autorelease();
        return component;
    }
    // The entry is written before the hook runs. A hook that changes the container during an
    // update pass therefore still leaves this component's update line in the journal.
    void update(float) override {
        _journal->push_back("update " + getName());
        if (onUpdate) onUpdate();
    }
    void onEnter() override { _journal->push_back("enter " + getName()); }
    void onExit() override { _journal->push_back("exit " + getName()); }
    void onAdd() override { _journal->push_back("add " + getName()); }
    void onRemove() override { _journal->push_back("remove " + getName()); }

    // It is empty by default and checked before it is called, because calling an empty
    // std::function throws std::bad_function_call.
    std::function<void()> onUpdate;

  private:
    explicit RecordingComponent(std::vector<std::string>* journal) : _journal(journal) {}
    std::vector<std::string>* _journal;
};

// Names act as keys. A second component with a name already in use is refused and left without an
// owner. Its count stays at 1, the pool's only, so the node kept no reference to it.
TEST_F(NodeServices, ComponentsAreKeptByNameAndNotifiedWithTheirOwner) {
    Node* node = Node::create();
    RecordingComponent* first = RecordingComponent::create("layout", &journal);
    RecordingComponent* twin = RecordingComponent::create("layout", &journal);
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(twin));
    EXPECT_EQ(node->getComponent("layout"), first);
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(twin->getOwner(), nullptr);
    EXPECT_EQ(twin->getReferenceCount(), 1u);
    EXPECT_EQ(node->getComponent("nothing"), nullptr);

    // Added to a node that is not running: the update waits for onEnter.
    frame();
    // While the node is not running, the scheduler holds it as a paused target, so the frame
    // before onEnter adds no update entry.
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    node->onEnter();
    frame();
    node->onExit();
    frame();
    // The journal reads: add on addComponent, enter on onEnter, one update from the single running
    // frame, and exit on onExit. The frame after exit adds nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"add layout", "enter layout", "update layout",
                                                 "exit layout"}));

    journal.clear();
    // An unknown name gives false. Removing by pointer gives true and clears the owner, so a
    // second removal gives false and only one "remove" is logged.
    EXPECT_FALSE(node->removeComponent("nothing"));
    EXPECT_TRUE(node->removeComponent(first));
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_FALSE(node->removeComponent(first));
    EXPECT_EQ(journal, std::vector<std::string>{"remove layout"});
}

// A node that never had a component gives empty answers everywhere. removeAllComponents is a
// harmless no-op, and a null component is refused.
TEST_F(NodeServices, NodesWithoutComponentsAnswerEmpty) {
    Node* node = Node::create();
    EXPECT_EQ(node->getComponent("any"), nullptr);
    EXPECT_FALSE(node->removeComponent("any"));
    EXPECT_FALSE(node->removeComponent(static_cast<Component*>(nullptr)));
    node->removeAllComponents();
    EXPECT_FALSE(node->addComponent(nullptr));
}

// The node's update stays scheduled when the last component goes by name, or when
// removeAllComponents finds the container already empty. Only removeAllComponents on a container
// that holds something unschedules the update.
TEST_F(NodeServices, UpdateStaysScheduledUntilRemoveAllEmptiesAFullContainer) {
    TickingNode* node = TickingNode::create();
    node->addComponent(RecordingComponent::create("a", &journal));
    node->onEnter();
    node->removeComponent("a");
    frame();
    EXPECT_EQ(node->updates, 1);  // removing the last one by name keeps the update
    node->removeAllComponents();  // empty container: still scheduled
    frame();
    EXPECT_EQ(node->updates, 2);

    node->addComponent(RecordingComponent::create("b", &journal));
    node->removeAllComponents();
    frame();
    // The container held "b", so removeAllComponents took the update away, and this frame leaves
    // the count at 2.
    EXPECT_EQ(node->updates, 2);
    node->onExit();
}

// The test does not depend on which of the two the container steps first. Either way, one removes
// the other and adds "c" while the update pass is still running.
TEST_F(NodeServices, ComponentsMayChangeTheContainerDuringAnUpdate) {
    Node* node = Node::create();
    node->onEnter();
    RecordingComponent* a = RecordingComponent::create("a", &journal);
    RecordingComponent* b = RecordingComponent::create("b", &journal);
    node->addComponent(a);
    node->addComponent(b);
    // Whichever runs first takes the other out and brings a newcomer in.
    a->onUpdate = [&] {
        if (node->removeComponent("b"))
            node->addComponent(RecordingComponent::create("c", &journal));
    };
    b->onUpdate = [&] {
        if (node->removeComponent("a"))
            node->addComponent(RecordingComponent::create("c", &journal));
    };
    frame();
    int updates = 0;
    // Only lines starting with "update" are counted. The add and remove lines the hooks cause in
    // the same frame are left out.
    for (const std::string& line : journal) updates += line.rfind("update", 0) == 0;
    EXPECT_EQ(updates, 1);  // the removed one is not stepped after it left
    EXPECT_NE(node->getComponent("c"), nullptr);

    journal.clear();
    frame();
    // The survivor's hook now fails to remove its partner, so it adds no second "c". The frame
    // logs only two update lines, one from the survivor and one from "c".
    EXPECT_EQ(journal.size(), 2u);  // the survivor and the newcomer
    node->onExit();
}

// The child is held only by its parent, and its component's update takes it out of the parent. The
// child has to stay alive until that update returns.
TEST_F(NodeServices, OwnerOutlivesAComponentThatRemovesItFromItsParent) {
    Node* parent = Node::create();
    parent->onEnter();
    {
        AutoreleasePool inner("child owner");
        Node* child = Node::create();
        parent->addChild(child);
        RecordingComponent* component = RecordingComponent::create("leaver", &journal);
        // The child pointer is captured by value. The lambda can still read the child's parent
        // after removeFromParent, because the child is destroyed only once the update has
        // finished.
        component->onUpdate = [this, child] {
            child->removeFromParent();
            journal.push_back(child->getParent() == nullptr ? "left" : "stayed");
        };
        child->addComponent(component);
    }
    frame();  // the parent held the only reference to the child
    // It exits while the update runs, lives to its end, and only then goes with its component.
    EXPECT_EQ(journal, (std::vector<std::string>{"add leaver", "update leaver", "exit leaver",
                                                 "left", "remove leaver"}));
    // The parent kept nothing after the update, so it has no children.
    EXPECT_EQ(parent->getChildrenCount(), 0);
    parent->onExit();
}

// A function-local static lets the handler, a plain function pointer with nothing captured, reach
// the list.
std::vector<std::string>& offThreadCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Each report is recorded under the entry point name the check passes in.
void recordOffThreadCall(const char* where) { offThreadCalls().emplace_back(where); }

// The main-thread-only entry points of the tree and of dispatch report a call from another
// thread before anything else happens (retains included).
TEST_F(NodeServices, TreeMutatorsAndDispatchOffTheMainThreadAreReported) {
#ifdef NDEBUG
    // Release builds skip the check, so the test would have nothing to observe.
    GTEST_SKIP() << "the main-thread check is compiled out of release builds";
#endif
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* other = Node::create();
    // "other" is given a parent on the main thread, so the position, z order and visibility cases
    // act on a node inside the tree.
    parent->addChild(other);
    EventCustom event("off-thread");
    struct Case {
        const char* entryPoint;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"Node::addChild", [&] { parent->addChild(child); }},
        {"Node::reorderChild", [&] { parent->reorderChild(child, 3); }},
        {"Node::removeChild", [&] { parent->removeChild(child); }},
        {"Node::setPosition", [&] { other->setPosition(Vec2(4.0f, 5.0f)); }},
        {"Node::setLocalZOrder", [&] { other->setLocalZOrder(2); }},
        {"Node::setVisible", [&] { other->setVisible(false); }},
        {"Node::removeAllChildrenWithCleanup", [&] { parent->removeAllChildren(); }},
        {"EventDispatcher::dispatchEvent",
         [&] { Director::getInstance()->getEventDispatcher()->dispatchEvent(&event); }},
    };
    // The previous handler is kept so it can be restored at the end and later tests keep the usual
    // behaviour.
    const MainThreadViolationHandler previous = setMainThreadViolationHandler(&recordOffThreadCall);
    for (const Case& c : cases) {
        offThreadCalls().clear();
        // Each call runs on a new thread and is joined before the check. The first report must
        // name the entry point itself, because that report comes before any nested call or retain
        // could report something else.
        std::thread(c.call).join();
        ASSERT_FALSE(offThreadCalls().empty()) << c.entryPoint;
        EXPECT_EQ(offThreadCalls().front(), c.entryPoint);
    }
    offThreadCalls().clear();
    parent->addChild(child);
    // The same call on the main thread reports nothing.
    EXPECT_TRUE(offThreadCalls().empty());
    setMainThreadViolationHandler(previous);
}

}  // namespace
}  // namespace engine
