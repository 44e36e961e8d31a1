/*
 * Tests EventDispatcher through custom, keyboard, acceleration and touch listeners registered at
 * fixed priorities. The Dispatcher fixture gives each test its own dispatcher, released in
 * TearDown. Its recorder registers a listener that appends a name to calls, and send dispatches a
 * stack EventCustom, so most tests assert on the exact order in calls. Touches extends the fixture
 * with one-by-one and all-at-once listeners that log "<name> <phase> <ids>", and with a fixed
 * array of Touch objects whose slot index is their id. Reference counts are read as one reference
 * for the autorelease pool, one for the dispatcher, and one for each retain the test takes.
 */
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Touch.h"
#include "engine/scene/EventDispatcher.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A dispatcher of its own, enabled, with helpers that keep what the factories autorelease
// alive for the test (as a frame would) and drain it afterwards.
class Dispatcher : public test_support::EngineTest {
  protected:
    // The test holds the only reference that new gives, and TearDown drops it. Enabling matters
    // because DisabledDispatcherDeliversNothing shows that a disabled dispatcher calls no
    // listener.
    void SetUp() override {
        EngineTest::SetUp();
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
    }
    void TearDown() override {
        // RemoveAllSparesInternalIdsAndTheDestructorRemovesThem releases this dispatcher itself
        // and then installs a new one, so this release always has an object to drop.
        dispatcher->release();
        EngineTest::TearDown();
    }

    EventListenerCustom* custom(const std::string& name,
                                std::function<void(EventCustom*)> callback) {
        // The factory's listener is autoreleased. One that is never registered keeps only the
        // pool's reference, so its count is 1, which RefusesListenersOutsideTheContract checks.
        return EventListenerCustom::create(name, std::move(callback));
    }

    // Registers a custom listener at a fixed priority that records its name into calls.
    EventListenerCustom* recorder(const std::string& eventName, int priority,
                                  const std::string& name,
                                  std::function<void(EventCustom*)> extra = nullptr) {
        // name and extra are captured by value, so the callback outlives the caller's arguments.
        // The name is pushed before extra runs, so it appears even when extra stops propagation or
        // removes listeners.
        auto* listener = custom(eventName, [this, name, extra](EventCustom* event) {
            calls.push_back(name);
            if (extra) extra(event);
        });
        // Once registered, the listener's count is 2: one for the pool and one for the dispatcher.
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    void send(const std::string& eventName) {
        // The event lives on the stack and only needs to outlast this synchronous dispatch.
        EventCustom event(eventName);
        dispatcher->dispatchEvent(&event);
    }

    EventDispatcher* dispatcher = nullptr;
    // All recorders append to this one vector, and tests compare it whole, so both order and count
    // are checked.
    std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

// The priorities are registered in the order 2, -1, 1, -5. They come back sorted ascending as -5,
// -1, 1, 2, so registration order plays no part.
TEST_F(Dispatcher, FixedPrioritiesAreCalledLowestFirst) {
    recorder("e", 2, "2");
    recorder("e", -1, "-1");
    recorder("e", 1, "1");
    recorder("e", -5, "-5");
    send("e");
    EXPECT_EQ(calls, (Strings{"-5", "-1", "1", "2"}));
}

// The listener stays registered while the dispatcher is off. Switching it back on delivers again
// without adding the listener a second time.
TEST_F(Dispatcher, DisabledDispatcherDeliversNothing) {
    recorder("e", 1, "a");
    dispatcher->setEnabled(false);
    send("e");
    EXPECT_TRUE(calls.empty());
    dispatcher->setEnabled(true);
    send("e");
    EXPECT_EQ(calls, (Strings{"a"}));
}

// This test covers a null callback, priority 0, a scene-graph registration with no node, and a
// duplicate add. None of the first three gets registered. The duplicate takes no second reference
// and is called once. Null adds and removes must be tolerated.
TEST_F(Dispatcher, RefusesListenersOutsideTheContract) {
    auto* unavailable = custom("e", nullptr);
    dispatcher->addEventListenerWithFixedPriority(unavailable, 1);
    EXPECT_FALSE(unavailable->isRegistered());
    EXPECT_EQ(unavailable->getReferenceCount(), 1u);

    auto* zero = custom("e", [](EventCustom*) {});
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());

    auto* noNode = custom("e", [](EventCustom*) {});
    dispatcher->addEventListenerWithSceneGraphPriority(noNode, nullptr);
    EXPECT_FALSE(noNode->isRegistered());

    auto* twice = recorder("e", 1, "twice");
    dispatcher->addEventListenerWithFixedPriority(twice, 2);
    EXPECT_EQ(twice->getReferenceCount(), 2u);  // the pool's and the dispatcher's one
    send("e");
    EXPECT_EQ(calls, (Strings{"twice"}));
    EXPECT_FALSE(dispatcher->hasEventListener("f"));
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
    dispatcher->removeEventListener(nullptr);
}

// Registration must leave the listener unpaused with no node. Removal drops only the dispatcher's
// reference (2 to 1) and empties the "e" id.
TEST_F(Dispatcher, FixedRegistrationUnpausesAndRetains) {
    auto* listener = recorder("e", 1, "a");
    EXPECT_TRUE(listener->isRegistered());
    EXPECT_FALSE(listener->isPaused());
    EXPECT_EQ(listener->getFixedPriority(), 1);
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    dispatcher->removeEventListener(listener);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

// The listener at -1 runs first and stops propagation inside its extra callback, after its name is
// recorded. The listener at 1 is therefore never reached.
TEST_F(Dispatcher, StopPropagationEndsTheWalk) {
    recorder("e", -1, "first", [](EventCustom* event) { event->stopPropagation(); });
    recorder("e", 1, "second");
    send("e");
    EXPECT_EQ(calls, (Strings{"first"}));
}

// The disabled listener at 1 stays registered but is skipped. The non-null sentinel is never
// dereferenced. It only proves that the callback overwrote it with the null target of a
// fixed-priority listener.
TEST_F(Dispatcher, DisabledListenersAreSkippedAndTheCurrentTargetOfFixedListenersIsNull) {
    auto* off = recorder("e", 1, "off");
    off->setEnabled(false);
    Node* seenTarget = reinterpret_cast<Node*>(0x1);
    recorder("e", 2, "on", [&](EventCustom* event) { seenTarget = event->getCurrentTarget(); });
    send("e");
    EXPECT_EQ(calls, (Strings{"on"}));
    EXPECT_EQ(seenTarget, nullptr);
}

// Trace: the outer send calls adder, which registers late at 2 and sends again. The nested walk
// calls adder, whose extra returns at once because late is set. Neither walk calls late, so the
// log is "adder","adder". The next send then reaches both.
TEST_F(Dispatcher, ListenerAddedDuringADispatchWaitsForTheNextOne) {
    EventListenerCustom* late = nullptr;
    recorder("e", 1, "adder", [&](EventCustom*) {
        if (late) return;
        late = custom("e", [this](EventCustom*) { calls.push_back("late"); });
        dispatcher->addEventListenerWithFixedPriority(late, 2);
        EXPECT_TRUE(late->isRegistered());
        // Nor does a nested dispatch from the same callback see it.
        send("e");
    });
    send("e");
    EXPECT_EQ(calls, (Strings{"adder", "adder"}));
    calls.clear();
    send("e");
    EXPECT_EQ(calls, (Strings{"adder", "late"}));
}

// adder at -1 registers late at 1 and other on "other", then sends "other". During that send,
// other's isRegistered is already true but hasEventListener("other") is false. Both listeners are
// filed into their lists only when the outer walk ends.
TEST_F(Dispatcher, OnlyTheOutermostDispatchFilesAdditions) {
    EventListenerCustom* late = nullptr;
    recorder("e", -1, "adder", [&](EventCustom*) {
        if (late) return;
        late = recorder("e", 1, "late");
        auto* other = recorder("other", 1, "other");
        send("other");
        // The inner dispatch has ended, the outer one has not: both are still pending.
        EXPECT_TRUE(late->isRegistered());
        EXPECT_FALSE(dispatcher->hasEventListener("other"));
        EXPECT_TRUE(other->isRegistered());
    });
    send("e");
    // Filed at the inner dispatch's end, "late" would have joined the positive priorities
    // this walk was about to call.
    EXPECT_EQ(calls, (Strings{"adder"}));
    EXPECT_TRUE(dispatcher->hasEventListener("other"));
    calls.clear();
    send("e");
    EXPECT_EQ(calls, (Strings{"adder", "late"}));
}

// late is retained so it can be inspected after the pool drains. It is added and removed inside
// the same dispatch, so the dispatcher's reference is given back and late never joins the "other"
// list.
TEST_F(Dispatcher, PendingAdditionRemovedBeforeTheDispatchEndsNeverEntersAList) {
    EventListenerCustom* late = nullptr;
    recorder("e", 1, "adder", [&](EventCustom*) {
        late = custom("other", [this](EventCustom*) { calls.push_back("late"); });
        late->retain();
        dispatcher->addEventListenerWithFixedPriority(late, 2);
        dispatcher->removeEventListener(late);
        EXPECT_FALSE(late->isRegistered());
    });
    send("e");
    EXPECT_FALSE(dispatcher->hasEventListener("other"));
    EXPECT_EQ(late->getReferenceCount(), 2u);  // ours and the pool's
    late->release();
}

// Counts while the dispatch runs: pool, dispatcher and the test's retain, which makes 3. When the
// walk ends, the dispatcher's reference is released once, leaving 2 despite the double removal.
TEST_F(Dispatcher, ListenerRemovedDuringADispatchIsNotCalledAndIsErasedAfterwards) {
    EventListenerCustom* victim = nullptr;
    recorder("e", 1, "remover", [&](EventCustom*) {
        dispatcher->removeEventListener(victim);
        // A second removal in the same dispatch must not release it twice.
        dispatcher->removeEventListener(victim);
        EXPECT_FALSE(victim->isRegistered());
        EXPECT_EQ(victim->getReferenceCount(), 3u);  // still in its list until the dispatch ends
    });
    // The remover's lambda captures victim by reference and reads it at dispatch time, so
    // assigning it after the remover is registered works.
    victim = recorder("e", 2, "victim");
    victim->retain();
    send("e");
    EXPECT_EQ(calls, (Strings{"remover"}));
    EXPECT_EQ(victim->getReferenceCount(), 2u);
    victim->release();
}

// The removal by id comes from inside the "e" dispatch and is applied when that dispatch ends.
// Afterwards other keeps only the pool's reference and the test's, and sending "other" reaches
// nobody.
TEST_F(Dispatcher, ListenersRemovedByIdDuringADispatchAreErasedWhenItEnds) {
    auto* other = recorder("other", 1, "other");
    other->retain();
    recorder("e", 1, "remover",
             [&](EventCustom*) { dispatcher->removeEventListenersForListenerID("other"); });
    send("e");
    // Gone now, not only once "other" happens to be dispatched again.
    EXPECT_FALSE(dispatcher->hasEventListener("other"));
    EXPECT_FALSE(other->isRegistered());
    EXPECT_EQ(other->getReferenceCount(), 2u);
    send("other");
    EXPECT_EQ(calls, (Strings{"remover"}));
    other->release();
}

// first, at priority 1, removes the whole "e" id during the walk, so second at 2 is never called
// and the id is empty afterwards.
TEST_F(Dispatcher, RemovingItsOwnIdDuringADispatchStopsTheRestOfTheWalk) {
    recorder("e", 1, "first",
             [&](EventCustom*) { dispatcher->removeEventListenersForListenerID("e"); });
    recorder("e", 2, "second");
    send("e");
    EXPECT_EQ(calls, (Strings{"first"}));
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

// removeAllEventListeners keeps listeners on the "event_come_to_background" id while unregistering
// plain ones. Only destroying the dispatcher unregisters the kept listener.
TEST_F(Dispatcher, RemoveAllSparesInternalIdsAndTheDestructorRemovesThem) {
    auto* internal = recorder("event_come_to_background", 1, "background");
    internal->retain();
    auto* plain = recorder("e", 1, "plain");
    plain->retain();
    dispatcher->removeAllEventListeners();
    EXPECT_FALSE(plain->isRegistered());
    EXPECT_TRUE(internal->isRegistered());
    send("event_come_to_background");
    EXPECT_EQ(calls, (Strings{"background"}));

    // This drops the test's only reference, so the dispatcher's destructor runs and unregisters
    // even the spared listener, leaving its count at 2.
    dispatcher->release();
    dispatcher = nullptr;
    EXPECT_FALSE(internal->isRegistered());
    EXPECT_EQ(internal->getReferenceCount(), 2u);  // ours and the pool's
    internal->release();
    plain->release();
    // A fresh dispatcher keeps TearDown's release balanced. It is left disabled because nothing is
    // dispatched after this point.
    dispatcher = new EventDispatcher();
}

// The convenience call registers at priority 1, so its listener runs between the ones at -1 and 2.
// User data travels as a void pointer: the stack int is set on the event and cast back inside the
// callback, giving 42.
TEST_F(Dispatcher, AddCustomEventListenerRegistersAtPriorityOne) {
    int got = 0;
    recorder("e", 2, "two");
    recorder("e", -1, "minus one");
    EventListenerCustom* listener =
        dispatcher->addCustomEventListener("e", [&](EventCustom* event) {
            got = *static_cast<int*>(event->getUserData());
            calls.push_back("one");
        });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getFixedPriority(), 1);
    EventCustom event("e");
    int value = 42;
    event.setUserData(&value);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(got, 42);
    EXPECT_EQ(calls, (Strings{"minus one", "one", "two"}));
}

// The press is dropped because only onKeyReleased is set. The acceleration listener receives the
// event's own stored sample, as the pointer comparison shows, with x still 0.25.
TEST_F(Dispatcher, KeyboardAndAccelerationEventsReachTheirListeners) {
    std::vector<std::string> keys;
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        keys.push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back released" : "other");
    };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&press);  // no onKeyPressed: ignored
    dispatcher->dispatchEvent(&release);
    EXPECT_EQ(keys, (Strings{"back released"}));

    const Acceleration* seen = nullptr;
    double x = 0;
    auto* acceleration = EventListenerAcceleration::create([&](Acceleration* sample, Event*) {
        seen = sample;
        x = sample->x;
    });
    dispatcher->addEventListenerWithFixedPriority(acceleration, 1);
    Acceleration sample;
    sample.x = 0.25;
    EventAcceleration event(sample);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(seen, event.getAcceleration());
    EXPECT_DOUBLE_EQ(x, 0.25);
}

// ---- Touches, with fixed-priority listeners (no scene running) ----

class Touches : public Dispatcher {
  protected:
    // A one-by-one listener that records "<name> <phase> <touch id>" and claims what claims
    // says for each touch id.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, int priority, bool swallow,
                                         std::function<bool(Touch*)> claims = nullptr) {
        // claims decides each onTouchBegan result. Without it every touch is claimed, and
        // swallowing then hides claimed touches from later listeners.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claims](Touch* touch, Event*) {
            calls.push_back(name + " began " + std::to_string(touch->getID()));
            return claims ? claims(touch) : true;
        };
        listener->onTouchMoved = [this, name](Touch* touch, Event*) {
            calls.push_back(name + " moved " + std::to_string(touch->getID()));
        };
        listener->onTouchEnded = [this, name](Touch* touch, Event*) {
            calls.push_back(name + " ended " + std::to_string(touch->getID()));
        };
        listener->onTouchCancelled = [this, name](Touch* touch, Event*) {
            calls.push_back(name + " cancelled " + std::to_string(touch->getID()));
        };
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name, int priority) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // record builds one callback per phase. Each callback logs the phase and then every touch
        // id in the order the batch holds them.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                std::string line = name + " " + phase;
                for (Touch* touch : touches) line += " " + std::to_string(touch->getID());
                calls.push_back(line);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    void touch(EventTouch::EventCode code, std::vector<Touch*> touches) {
        // The touches vector is copied into a stack EventTouch and dispatched synchronously to the
        // fixture's dispatcher.
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }

    Touch* finger(size_t slot) {
        // The slot is the id, at x = 10 × slot and y = 10, so finger(2) is id 2 at (20, 10). The
        // same Touch object, at the same address, is reinitialised on every call, which the claim
        // tests rely on.
        fingers[slot].setTouchInfo(static_cast<int>(slot), 10.0f * static_cast<float>(slot), 10.0f);
        return &fingers[slot];
    }

    // finger(slot) indexes this array without a check, so slot must stay below
    // EventTouch::MAX_TOUCHES.
    Touch fingers[EventTouch::MAX_TOUCHES];
    const EventTouch::EventCode BEGAN = EventTouch::EventCode::BEGAN;
    const EventTouch::EventCode MOVED = EventTouch::EventCode::MOVED;
    const EventTouch::EventCode ENDED = EventTouch::EventCode::ENDED;
    const EventTouch::EventCode CANCELLED = EventTouch::EventCode::CANCELLED;
};

// A at 1 claims and swallows the touch, so B at 2 sees none of its three phases.
TEST_F(Touches, SwallowingClaimHidesTheFingerFromListenersBehind) {
    oneByOne("A", 1, true);
    oneByOne("B", 2, true);
    Touch* t = finger(0);
    touch(BEGAN, {t});
    touch(MOVED, {t});
    touch(ENDED, {t});
    EXPECT_EQ(calls, (Strings{"A began 0", "A moved 0", "A ended 0"}));
}

// Neither listener swallows, so both claim on began. Each later phase goes to A and then B, in
// priority order.
TEST_F(Touches, WithoutSwallowingEveryClaimantGetsTheLaterPhases) {
    oneByOne("A", 1, false);
    oneByOne("B", 2, false);
    Touch* t = finger(0);
    touch(BEGAN, {t});
    touch(MOVED, {t});
    touch(CANCELLED, {t});
    EXPECT_EQ(calls, (Strings{"A began 0", "B began 0", "A moved 0", "B moved 0", "A cancelled 0",
                              "B cancelled 0"}));
}

// A returns false, so B still receives began, and B alone receives the later phases. A records no
// claim.
TEST_F(Touches, ListenerThatDoesNotClaimGetsNoLaterPhases) {
    auto* a = oneByOne("A", 1, true, [](Touch*) { return false; });
    oneByOne("B", 2, true);
    Touch* t = finger(0);
    touch(BEGAN, {t});
    touch(MOVED, {t});
    touch(ENDED, {t});
    EXPECT_EQ(calls, (Strings{"A began 0", "B began 0", "B moved 0", "B ended 0"}));
    EXPECT_TRUE(a->getClaimedTouches().empty());
}

// A claims and swallows only id 0. Id 1 is offered to A, declined, and then passed as a batch of
// one to All. On move, only the claimed id 0 goes to A, and id 1 goes to All.
TEST_F(Touches, AllAtOnceListenersGetTheFingersNobodySwallowed) {
    oneByOne("A", 1, true, [](Touch* touch) { return touch->getID() == 0; });
    allAtOnce("All", 2);
    Touch* first = finger(0);
    Touch* second = finger(1);
    touch(BEGAN, {first, second});
    touch(MOVED, {first, second});
    EXPECT_EQ(calls,
              (Strings{"A began 0", "A began 1", "All began 1", "A moved 0", "All moved 1"}));
}

// Without one-by-one listeners, each all-at-once listener gets the whole batch in a single call,
// in priority order.
TEST_F(Touches, AllAtOnceListenersGetEveryFingerWithoutOneByOneListeners) {
    allAtOnce("All", 1);
    allAtOnce("Second", 2);
    touch(BEGAN, {finger(0), finger(1), finger(2)});
    EXPECT_EQ(calls, (Strings{"All began 0 1 2", "Second began 0 1 2"}));
}

// A swallows both fingers, so B never runs, even though no all-at-once listener is waiting for the
// remainder.
TEST_F(Touches, SwallowingEndsTheWalkEvenWithoutAllAtOnceListeners) {
    oneByOne("A", 1, true);
    oneByOne("B", 2, false);
    touch(BEGAN, {finger(0), finger(1)});
    EXPECT_EQ(calls, (Strings{"A began 0", "A began 1"}));
}

// Stopping propagation on finger 0 also suppresses finger 1 and every later listener, B and All
// alike.
TEST_F(Touches, StopPropagationEndsDeliveryForEveryRemainingFinger) {
    auto* a = EventListenerTouchOneByOne::create();
    a->onTouchBegan = [this](Touch* touch, Event* event) {
        calls.push_back("A began " + std::to_string(touch->getID()));
        event->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    oneByOne("B", 2, false);
    allAtOnce("All", 3);
    touch(BEGAN, {finger(0), finger(1)});
    EXPECT_EQ(calls, (Strings{"A began 0"}));
}

// A removes B from inside its began callback, so B is skipped. After the walk B keeps only the
// pool's reference and the test's, which is 2.
TEST_F(Touches, ListenerRemovedDuringTheWalkIsNotCalledAndIsErasedAfterwards) {
    EventListenerTouchOneByOne* b = nullptr;
    oneByOne("A", 1, false, [&](Touch*) {
        dispatcher->removeEventListener(b);
        return true;
    });
    b = oneByOne("B", 2, false);
    b->retain();
    touch(BEGAN, {finger(0)});
    EXPECT_EQ(calls, (Strings{"A began 0"}));
    EXPECT_EQ(b->getReferenceCount(), 2u);
    b->release();
}

// The hand of cards disables its listener while a finger is down. The end of that finger must
// still clear the claim, or the next finger the view allocates at the same address would be
// taken for the claimed one.
TEST_F(Touches, EndedFingerIsDroppedFromTheClaimsOfADisabledListener) {
    // Each end code runs from a clean state: removeAllEventListeners drops the previous
    // iteration's hand, and calls is cleared.
    for (EventTouch::EventCode end : {ENDED, CANCELLED}) {
        SCOPED_TRACE(end == ENDED ? "ended" : "cancelled");
        calls.clear();
        dispatcher->removeAllEventListeners();
        auto* hand = oneByOne("Hand", 1, true, [](Touch* touch) { return touch->getID() == 0; });
        Touch* t = finger(0);
        touch(BEGAN, {t});
        ASSERT_EQ(hand->getClaimedTouches(), std::vector<Touch*>{t});

        hand->setEnabled(false);
        touch(end, {t});
        EXPECT_TRUE(hand->getClaimedTouches().empty());
        hand->setEnabled(true);

        // A new finger at the same address that the hand does not claim.
        t->setTouchInfo(1, 50, 50);
        // The hand is offered id 1 and declines it, because it claims only id 0. The move
        // therefore reaches no one, and the log stops at "Hand began 1".
        touch(BEGAN, {t});
        touch(MOVED, {t});
        EXPECT_EQ(calls, (Strings{"Hand began 0", "Hand began 1"}));
    }
}

// Removal empties the claims, so the later ended goes to nobody. After re-registration, the move
// on the same Touch address is not treated as claimed.
TEST_F(Touches, RemovedListenerForgetsItsClaims) {
    auto* hand = oneByOne("Hand", 1, true);
    hand->retain();
    Touch* t = finger(0);
    touch(BEGAN, {t});
    dispatcher->removeEventListener(hand);
    EXPECT_TRUE(hand->getClaimedTouches().empty());
    touch(ENDED, {t});

    // Registered again later, it must not take a new finger at the old address for its own.
    dispatcher->addEventListenerWithFixedPriority(hand, 1);
    touch(MOVED, {t});
    EXPECT_EQ(calls, (Strings{"Hand began 0"}));
    hand->release();
}

// A at -1 and B at 1 must each be called exactly once for the one finger.
TEST_F(Touches, FixedTouchListenersAreCalledOnceEach) {
    oneByOne("A", -1, false);
    oneByOne("B", 1, false);
    touch(BEGAN, {finger(0)});
    EXPECT_EQ(calls, (Strings{"A began 0", "B began 0"}));
}

}  // namespace
