/*
 * Tests event objects and event listeners. For events it checks each type's initial state and stop
 * flag, touch storage capacity, custom event data, and the focus and acceleration events. It also
 * checks touch location history and how locations convert through the director's projection. For
 * listeners it checks which callbacks make each kind available, the starting flags and ids, and
 * what clone carries over.
 */
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventFocus.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Touch.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Every test gets a fresh director and drains what its factories autoreleased.
class Events : public test_support::EngineTest {};

TEST_F(Events, NewEventsAreNotStoppedAndHaveNoTarget) {
    EventTouch touch;
    EventCustom custom("x");
    // Null widgets are enough here, since only the common Event state is checked.
    EventFocus focus(nullptr, nullptr);
    EventAcceleration acceleration{Acceleration()};
    EventKeyboard keyboard(EventKeyboard::KeyCode::KEY_BACK, true);
    const std::vector<std::pair<Event*, Event::Type>> events = {
        {&touch, Event::Type::TOUCH},       {&custom, Event::Type::CUSTOM},
        {&focus, Event::Type::FOCUS},       {&acceleration, Event::Type::ACCELERATION},
        {&keyboard, Event::Type::KEYBOARD},
    };
    for (const auto& [event, type] : events) {
        EXPECT_EQ(event->getType(), type);
        EXPECT_FALSE(event->isStopped());
        EXPECT_EQ(event->getCurrentTarget(), nullptr);
        // stopPropagation sets the stopped flag on every kind shown here.
        event->stopPropagation();
        EXPECT_TRUE(event->isStopped());
    }
    // The enum value of CUSTOM is fixed at 6.
    EXPECT_EQ(static_cast<int>(Event::Type::CUSTOM), 6);
}

TEST_F(Events, TouchEventHoldsFifteenTouchesWithoutReallocating) {
    EventTouch event;
    std::vector<Touch> touches(EventTouch::MAX_TOUCHES);
    std::vector<Touch*> pointers;
    for (auto& touch : touches) pointers.push_back(&touch);
    // The storage address is taken before setTouches and is unchanged after, so room for
    // MAX_TOUCHES was reserved up front.
    const Touch* const* before = event.getTouches().data();
    EXPECT_GE(event.getTouches().capacity(), EventTouch::MAX_TOUCHES);
    event.setTouches(pointers);
    EXPECT_EQ(event.getTouches().data(), before);
    // The stored pointers equal those passed, element by element.
    EXPECT_EQ(event.getTouches(), pointers);
    event.setEventCode(EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(event.getEventCode(), EventTouch::EventCode::CANCELLED);
}

TEST_F(Events, CustomEventCarriesItsNameAndUserData) {
    EventCustom event("director_after_draw");
    EXPECT_EQ(event.getEventName(), "director_after_draw");
    EXPECT_EQ(event.getUserData(), nullptr);
    int data = 0;
    event.setUserData(&data);
    EXPECT_EQ(event.getUserData(), &data);
}

TEST_F(Events, FocusEventTakesTheLosingWidgetFirst) {
    // Never dereferenced; the distinct addresses only tell the two arguments apart.
    auto* a = reinterpret_cast<ui::Widget*>(0x10);
    auto* b = reinterpret_cast<ui::Widget*>(0x20);
    EventFocus event(a, b);
    EXPECT_EQ(event.getWidgetLoseFocus(), a);
    EXPECT_EQ(event.getWidgetGetFocus(), b);
}

TEST_F(Events, AccelerationEventKeepsItsOwnCopyOfTheSample) {
    Acceleration sample;
    sample.x = 0.5;
    sample.timestamp = 12.0;
    EventAcceleration event(sample);
    // Changing the sample afterwards leaves the event's copy at 0.5.
    sample.x = -1.0;
    EXPECT_DOUBLE_EQ(event.getAcceleration()->x, 0.5);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->timestamp, 12.0);
    // The event holds the only reference to its Acceleration object.
    EXPECT_EQ(event.getAcceleration()->getReferenceCount(), 1u);
}

TEST_F(Events, TouchUpdatesKeepTheStartPointAndMoveTheCurrentIntoThePrevious) {
    Touch touch;
    // The first update sets start, previous and current to the same point, with a force of 0.5.
    touch.setTouchInfo(3, 100, 50, 0.5f, 1.0f);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(100, 50));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(100, 50));
    EXPECT_EQ(touch.getLocationInView(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.5f);

    // Later updates keep the start point and move current into previous; force resets to 0 when
    // none is given.
    touch.setTouchInfo(3, 110, 60);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(100, 50));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(100, 50));
    EXPECT_EQ(touch.getLocationInView(), Vec2(110, 60));
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.0f);
    EXPECT_FLOAT_EQ(touch.getMaxForce(), 0.0f);

    touch.setTouchInfo(3, 120, 70);
    // Previous is the prior current point, 110,60, not the start point.
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(110, 60));
}

TEST_F(Events, TouchLocationsConvertThroughTheCurrentProjection) {
    Director* director = Director::getInstance();
    // With a 960 by 640 view, view point 0,0 maps to world point 0,640 under the 2D projection.
    test_support::FakeGLView::install(960, 640);
    Touch touch;
    touch.setTouchInfo(0, 0, 0);

    director->setProjection(Director::Projection::_2D);
    EXPECT_NEAR(touch.getLocation().x, 0.0f, 1e-3f);
    EXPECT_NEAR(touch.getLocation().y, 640.0f, 1e-3f);

    // Read at every call: a new projection changes the answer for the same stored point.
    director->setProjection(Director::Projection::_3D);
    // Under the 3D projection the same stored view point maps slightly inward, to about 0.79 and
    // 639.47.
    EXPECT_NEAR(touch.getLocation().x, 0.79f, 0.01f);
    EXPECT_NEAR(touch.getLocation().y, 639.47f, 0.01f);

    director->setProjection(Director::Projection::_2D);
    // View point 480,320 is the centre of the view and maps to the same world point.
    touch.setTouchInfo(0, 480, 320);
    EXPECT_NEAR(touch.getLocation().x, 480.0f, 1e-3f);
    EXPECT_NEAR(touch.getLocation().y, 320.0f, 1e-3f);
    // The previous point converts too, so the earlier view 0,0 is still world y 640 and the delta
    // is 320 - 640 = -320.
    EXPECT_NEAR(touch.getPreviousLocation().y, 640.0f, 1e-3f);
    EXPECT_NEAR(touch.getDelta().y, -320.0f, 1e-3f);
}

// ---- Listeners ----

TEST_F(Events, ListenersAreAvailableOnlyWithTheCallbacksTheirKindNeeds) {
    auto* oneByOne = EventListenerTouchOneByOne::create();
    // Moved and ended handlers alone are not enough; availability needs onTouchBegan.
    oneByOne->onTouchMoved = [](Touch*, Event*) {};
    oneByOne->onTouchEnded = [](Touch*, Event*) {};
    EXPECT_FALSE(oneByOne->checkAvailable());
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    // With no handler the listener is unavailable; setting onTouchesEnded alone makes it
    // available.
    EXPECT_FALSE(allAtOnce->checkAvailable());
    allAtOnce->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(allAtOnce->checkAvailable());

    auto* keyboard = EventListenerKeyboard::create();
    // Likewise, onKeyReleased alone makes a keyboard listener available.
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());

    // A custom listener needs a callback, but an acceleration listener is available even with a
    // null one.
    EXPECT_FALSE(EventListenerCustom::create("name", nullptr)->checkAvailable());
    EXPECT_TRUE(EventListenerCustom::create("name", [](EventCustom*) {})->checkAvailable());
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());
}

TEST_F(Events, ListenersStartUnregisteredPausedAndEnabledWithTheirIds) {
    auto* oneByOne = EventListenerTouchOneByOne::create();
    EXPECT_FALSE(oneByOne->isRegistered());
    // New listeners start paused and unregistered yet enabled, and a one-by-one listener does not
    // swallow touches by default.
    EXPECT_TRUE(oneByOne->isPaused());
    EXPECT_TRUE(oneByOne->isEnabled());
    EXPECT_FALSE(oneByOne->isSwallowTouches());
    EXPECT_EQ(oneByOne->getType(), EventListener::Type::TOUCH_ONE_BY_ONE);
    // The built-in kinds carry fixed ids, while a custom listener's id is its event name.
    EXPECT_EQ(oneByOne->getListenerID(), "__engine_touch_one_by_one");
    EXPECT_EQ(EventListenerTouchAllAtOnce::create()->getListenerID(), "__engine_touch_all_at_once");
    EXPECT_EQ(EventListenerKeyboard::create()->getListenerID(), "__engine_keyboard");
    EXPECT_EQ(EventListenerAcceleration::create(nullptr)->getListenerID(), "__engine_acceleration");
    auto* custom = EventListenerCustom::create("game_over", [](EventCustom*) {});
    EXPECT_EQ(custom->getListenerID(), "game_over");
    EXPECT_EQ(custom->getType(), EventListener::Type::CUSTOM);
    // create leaves the listener in an autorelease pool.
    EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(custom));
}

TEST_F(Events, CloneCopiesCallbacksAndClaimsButNotRegistration) {
    auto* original = EventListenerTouchOneByOne::create();
    int began = 0;
    // Captured by reference, so a call through either listener's handler updates this one counter.
    original->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    original->setSwallowTouches(true);
    // Disabled on the original to show that clone does not copy the enabled flag.
    original->setEnabled(false);
    auto* clone = original->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, original);
    EXPECT_TRUE(clone->isSwallowTouches());
    // The clone copies swallowing and the handler but comes back enabled, paused and unregistered,
    // like a new listener.
    EXPECT_TRUE(clone->isEnabled());
    EXPECT_TRUE(clone->isPaused());
    EXPECT_FALSE(clone->isRegistered());
    EXPECT_TRUE(clone->onTouchBegan(nullptr, nullptr));
    // The cloned handler ran the original lambda against the same counter.
    EXPECT_EQ(began, 1);

    std::string got;
    auto* custom =
        EventListenerCustom::create("n", [&](EventCustom* e) { got = e->getEventName(); });
    auto* customClone = custom->clone();
    // A custom clone keeps the event name as its id and calls the same callback.
    EXPECT_EQ(customClone->getListenerID(), "n");
    EventCustom event("n");
    customClone->onCustomEvent(&event);
    EXPECT_EQ(got, "n");
}

}  // namespace
