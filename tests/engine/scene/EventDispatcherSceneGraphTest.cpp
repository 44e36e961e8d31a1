/*
 * Tests the director's event dispatcher with listeners tied to nodes of a running scene. Negative
 * fixed priorities come first, then node listeners from front to back, then positive fixed
 * priorities. The tests cover reordering, additions and removals made during a dispatch, and
 * pausing while a node is outside the running scene. They also cover node destruction, and touches
 * walked once per camera. Each listener appends a line to calls, and the tests compare that log
 * with the expected order.
 */
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Strings = std::vector<std::string>;

// The director's dispatcher with a running scene, as in the game.
class SceneGraph : public test_support::EngineTest {
  protected:
    // The fake 960x640 view is installed before any scene. runSceneNow makes the scene run at
    // once, so listeners of its nodes start unpaused. Subclasses can skip the scene through
    // startsWithScene.
    void SetUp() override {
        EngineTest::SetUp();
        director = Director::getInstance();
        test_support::FakeGLView::install(960, 640);
        dispatcher = director->getEventDispatcher();
        if (startsWithScene()) {
            scene = Scene::create();
            test_support::runSceneNow(scene);
        }
    }

    virtual bool startsWithScene() const { return true; }

    // A null parent leaves the node detached. Otherwise the parent adds it with the given local z.
    Node* node(Node* parent, int localZ = 0, const std::string& name = "") {
        Node* child = Node::create();
        child->setName(name);
        if (parent) parent->addChild(child, localZ);
        return child;
    }

    // The name is logged before extra runs, so anything extra does is seen after this listener's
    // entry.
    EventListenerCustom* listen(Node* target, const std::string& name,
                                const std::string& event = "e",
                                std::function<void(EventCustom*)> extra = nullptr) {
        auto* listener = EventListenerCustom::create(event, [this, name, extra](EventCustom* e) {
            calls.push_back(name);
            if (extra) extra(e);
        });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, target);
        return listener;
    }

    EventListenerCustom* fixed(int priority, const std::string& name) {
        auto* listener =
            EventListenerCustom::create("e", [this, name](EventCustom*) { calls.push_back(name); });
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // The event lives on the stack, and dispatchEvent delivers it before send returns.
    void send(const std::string& name = "e") {
        EventCustom event(name);
        dispatcher->dispatchEvent(&event);
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Strings calls;
};

// a's child b (z -1) is behind a, and c (z 1) is in front. That gives fixed -1, then C, A, B, then
// fixed 1 and 2, whatever the registration order.
TEST_F(SceneGraph, FrontMostNodeIsAskedFirstBetweenNegativeAndPositiveFixedPriorities) {
    Node* a = node(scene);
    Node* b = node(a, -1);
    Node* c = node(a, 1);
    fixed(2, "fixed 2");
    listen(b, "B");
    fixed(-1, "fixed -1");
    listen(a, "A");
    listen(c, "C");
    fixed(1, "fixed 1");
    send();
    EXPECT_EQ(calls, (Strings{"fixed -1", "C", "A", "B", "fixed 1", "fixed 2"}));
}

// deep's global z of 1 outranks every local z: it comes first despite sitting under two -5 levels.
// top (z 10) then precedes A.
TEST_F(SceneGraph, HigherGlobalZComesFirstWhereverTheNodeSits) {
    Node* a = node(scene);
    Node* deep = node(node(a, -5), -5);
    Node* top = node(scene, 10);
    deep->setGlobalZOrder(1);
    listen(a, "A");
    listen(top, "top");
    listen(deep, "deep");
    send();
    EXPECT_EQ(calls, (Strings{"deep", "top", "A"}));
}

// During the first dispatch, adder files late on target and then removes target's listeners. That
// removal also cancels the pending addition, so late never runs. The null check limits adder to
// the first dispatch. A count of 2 leaves only the test's retain and the pool's reference.
TEST_F(SceneGraph, RemovingANodesListenersAlsoDropsTheOnesAddedDuringTheDispatch) {
    Node* target = node(scene);
    EventListenerCustom* late = nullptr;
    listen(scene, "adder", "e", [&](EventCustom*) {
        if (late) return;
        late = EventListenerCustom::create("e", [this](EventCustom*) { calls.push_back("late"); });
        late->retain();
        dispatcher->addEventListenerWithSceneGraphPriority(late, target);
        dispatcher->removeEventListenersForTarget(target);
    });
    send();
    send();
    EXPECT_EQ(calls, (Strings{"adder", "adder"}));
    EXPECT_FALSE(late->isRegistered());
    EXPECT_EQ(late->getAssociatedNode(), nullptr);
    EXPECT_EQ(late->getReferenceCount(), 2u);  // ours and the pool's
    late->release();
}

// flicker (front) runs, then toggler removes it, re-adds it and removes it again within one
// dispatch. Afterwards flicker must end unregistered and unassociated. In the second dispatch
// toggler returns early, since flicker is no longer registered.
TEST_F(SceneGraph, ListenerRemovedReaddedAndRemovedAgainInOneDispatchIsNotFiled) {
    Node* target = node(scene);
    auto* flicker = listen(target, "flicker");
    flicker->retain();
    listen(scene, "toggler", "e", [&](EventCustom*) {
        if (!flicker->isRegistered()) return;
        dispatcher->removeEventListener(flicker);
        dispatcher->addEventListenerWithSceneGraphPriority(flicker, target);
        dispatcher->removeEventListener(flicker);
    });
    send();  // the after-dispatch step must not file the last removal's listener
    EXPECT_FALSE(flicker->isRegistered());
    EXPECT_EQ(flicker->getAssociatedNode(), nullptr);
    EXPECT_EQ(flicker->getReferenceCount(), 2u);  // ours and the pool's: the dispatcher's are gone
    send();
    EXPECT_EQ(calls, (Strings{"flicker", "toggler", "toggler"}));
    flicker->release();
}

// Before the change C (z 2) precedes B (z 1). Once B moves to z 3, B comes first.
TEST_F(SceneGraph, ChangingALocalZOrderReordersAtTheNextDispatch) {
    Node* b = node(scene, 1);
    Node* c = node(scene, 2);
    listen(b, "B");
    listen(c, "C");
    send();
    b->setLocalZOrder(3);
    send();
    EXPECT_EQ(calls, (Strings{"C", "B", "B", "C"}));
}

// A listener on a detached node starts paused and receives nothing. Joining the running scene
// resumes it, and leaving pauses it again.
TEST_F(SceneGraph, ListenerOfANodeOutsideTheRunningSceneWaitsUntilItEnters) {
    Node* loose = node(nullptr);
    auto* listener = listen(loose, "loose");
    EXPECT_TRUE(listener->isPaused());
    send();
    EXPECT_TRUE(calls.empty());
    scene->addChild(loose);
    EXPECT_FALSE(listener->isPaused());
    send();
    EXPECT_EQ(calls, (Strings{"loose"}));

    loose->removeFromParent();
    EXPECT_TRUE(listener->isPaused());
    send();
    EXPECT_EQ(calls, (Strings{"loose"}));
}

// The same, before any scene runs.
class SceneGraphWithoutScene : public SceneGraph {
  protected:
    bool startsWithScene() const override { return false; }
};

// Both nodes sit in a scene that is not running, so their listeners stay paused and the first send
// reaches no one. Once the scene runs, front (z 2) precedes back (z 1).
TEST_F(SceneGraphWithoutScene, WithoutARunningSceneTheSortWaitsForOne) {
    Scene* next = Scene::create();
    Node* back = node(next, 1);
    Node* front = node(next, 2);
    listen(front, "front");
    listen(back, "back");
    send();
    EXPECT_TRUE(calls.empty());
    test_support::runSceneNow(next);
    // Registered before the scene ran: the listeners resumed on entering and the pending sort
    // happens now.
    send();
    EXPECT_EQ(calls, (Strings{"front", "back"}));
}

// Destroying the node unregisters its listener and clears its association. Only the test's retain
// keeps the listener alive, and the scene's listener alone hears the send.
TEST_F(SceneGraph, DestroyedNodeLeavesNoListenerBehind) {
    Node* doomed = node(scene);
    auto* listener = listen(doomed, "doomed");
    listener->retain();
    listen(scene, "scene");
    doomed->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();  // the node's last reference
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    send();
    EXPECT_EQ(calls, (Strings{"scene"}));
    listener->release();
}

// The button's listener removes its own node and drains the pool mid-dispatch. The dispatch still
// goes on to the scene's listener, and the next dispatch reaches only the scene.
TEST_F(SceneGraph, NodeRemovedAndDestroyedByItsOwnListenerIsSafe) {
    Node* button = node(scene, 1);
    listen(button, "button", "e", [&](EventCustom*) {
        button->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    });
    listen(scene, "scene");
    send();
    send();
    EXPECT_EQ(calls, (Strings{"button", "scene", "scene"}));
}

// ---- Touches over cameras ----

class SceneTouches : public SceneGraph {
  protected:
    // onTouchBegan logs the name, the visiting camera's flag and the current target's name, then
    // returns claim. The swallow flag decides whether a claimed touch stops here; the tests show
    // swallowed touches never reach the listeners behind.
    EventListenerTouchOneByOne* oneByOne(Node* target, const std::string& name, bool swallow,
                                         bool claim = true) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event* event) {
            std::string line = name + " began";
            if (Camera* camera = Camera::getVisitingCamera())
                line += " cam" + std::to_string(camera->getCameraFlag());
            if (event->getCurrentTarget()) line += " @" + event->getCurrentTarget()->getName();
            calls.push_back(line);
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + " ended"); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, target);
        return listener;
    }

    // Sends a one-touch event of the given phase.
    void touch(EventTouch::EventCode code, Touch* which) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({which});
        dispatcher->dispatchEvent(&event);
    }

    // The camera is added to the scene with the given flag and depth.
    Camera* addCamera(unsigned short flag, int8_t depth) {
        Camera* camera = Camera::create();
        camera->setCameraFlag(flag);
        camera->setDepth(depth);
        scene->addChild(camera);
        return camera;
    }

    Touch finger;
};

// front claims and swallows, so back never sees the began. moved and ended go only to the claiming
// listener. The default camera shows as cam1, and no camera is left visiting after the dispatch.
TEST_F(SceneTouches, FrontMostSwallowingListenerTakesTheFinger) {
    Node* back = node(scene, 1, "back");
    Node* front = node(scene, 2, "front");
    oneByOne(back, "back", true);
    oneByOne(front, "front", true);
    finger.setTouchInfo(0, 5, 5);
    touch(EventTouch::EventCode::BEGAN, &finger);
    touch(EventTouch::EventCode::MOVED, &finger);
    touch(EventTouch::EventCode::ENDED, &finger);
    EXPECT_EQ(calls, (Strings{"front began cam1 @front", "front moved", "front ended"}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

// The visible cameras are the default (flag 1) and flag 2 at depth 1; flag 4 is hidden. Camera 2
// is walked first: both, then second. The default camera then asks only both, since second's mask
// is 2 alone. Camera 4 is skipped entirely. No listener claims, so the walk completes and the
// fixed listener comes last.
TEST_F(SceneTouches, SceneGraphListenersAreAskedOncePerVisibleCameraThatSeesThem) {
    addCamera(2, 1);
    Camera* hidden = addCamera(4, 2);
    hidden->setVisible(false);
    Node* both = node(scene, 1, "both");
    both->setCameraMask(1 | 2 | 4, false);
    Node* second = node(scene, 0, "second");
    second->setCameraMask(2, false);
    oneByOne(both, "both", false, false);
    oneByOne(second, "second", false, false);
    auto* fixedListener = EventListenerTouchOneByOne::create();
    fixedListener->onTouchBegan = [this](Touch*, Event*) {
        calls.push_back("fixed");
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(fixedListener, 1);

    finger.setTouchInfo(0, 5, 5);
    touch(EventTouch::EventCode::BEGAN, &finger);
    // The camera drawn last is asked first; the hidden one not at all.
    EXPECT_EQ(calls, (Strings{"both began cam2 @both", "second began cam2 @second",
                              "both began cam1 @both", "fixed"}));
}

// both claims and swallows under camera 2, so the walk stops before the default camera.
TEST_F(SceneTouches, ClaimUnderTheFirstCameraEndsTheWalk) {
    addCamera(2, 1);
    Node* both = node(scene, 1, "both");
    both->setCameraMask(1 | 2, false);
    oneByOne(both, "both", true);
    finger.setTouchInfo(0, 5, 5);
    touch(EventTouch::EventCode::BEGAN, &finger);
    EXPECT_EQ(calls, (Strings{"both began cam2 @both"}));
}

// claimsFirst swallows only touch 0 and logs nothing. The all-at-once listener behind it receives
// only the remaining touch 1.
TEST_F(SceneTouches, AllAtOnceSceneGraphListenersGetWhatIsLeft) {
    Node* front = node(scene, 2, "front");
    Node* back = node(scene, 1, "back");
    auto* claimsFirst = EventListenerTouchOneByOne::create();
    claimsFirst->setSwallowTouches(true);
    claimsFirst->onTouchBegan = [](Touch* touch, Event*) { return touch->getID() == 0; };
    dispatcher->addEventListenerWithSceneGraphPriority(claimsFirst, front);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
        for (Touch* touch : touches) calls.push_back("all " + std::to_string(touch->getID()));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(all, back);

    Touch second;
    finger.setTouchInfo(0, 5, 5);
    second.setTouchInfo(1, 6, 6);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches({&finger, &second});
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, (Strings{"all 1"}));
}

// The finger is claimed, and the node is then detached, which pauses its listener. An ENDED
// arriving while paused still removes the claim. After reattaching, a MOVED for the same Touch has
// no claim behind it and is not delivered. The node is retained so it survives being detached.
TEST_F(SceneTouches, FingerEndingWhileItsListenerIsPausedIsDroppedFromItsClaims) {
    Node* hand = node(scene, 1, "hand");
    auto* listener = oneByOne(hand, "hand", true);
    hand->retain();
    finger.setTouchInfo(0, 5, 5);
    touch(EventTouch::EventCode::BEGAN, &finger);
    ASSERT_EQ(listener->getClaimedTouches().size(), 1u);

    hand->removeFromParent();  // leaves the running scene: its listener pauses
    touch(EventTouch::EventCode::ENDED, &finger);
    EXPECT_TRUE(listener->getClaimedTouches().empty());

    scene->addChild(hand);
    hand->release();
    touch(EventTouch::EventCode::MOVED, &finger);  // a new finger at the same address
    EXPECT_EQ(calls, (Strings{"hand began cam1 @hand"}));
}

}  // namespace
