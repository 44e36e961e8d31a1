/*
 * Creates one-by-one touch listeners with no callbacks and swallowing off; clone also carries over
 * the claimed fingers and the swallow flag.
 */
#include "engine/core/EventListenerTouchOneByOne.h"

#include <new>

namespace engine {

const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID =
    "__engine_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init() {
    // No event callback is stored; availability rests on onTouchBegan, and the dispatcher calls
    // the touch callbacks directly.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable() { return onTouchBegan != nullptr; }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The claimed touches are copied as raw pointers; neither listener retains them.
    copy->_claimedTouches = _claimedTouches;
    copy->_needSwallow = _needSwallow;
    return copy;
}

}  // namespace engine
