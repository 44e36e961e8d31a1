/*
 * Creates all-at-once touch listeners with no callbacks; clone copies the four callbacks into a
 * fresh autoreleased listener.
 */
#include "engine/core/EventListenerTouchAllAtOnce.h"

#include <new>

namespace engine {

const EventListener::ListenerID EventListenerTouchAllAtOnce::LISTENER_ID =
    "__engine_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init() {
    // No event callback is stored, so the base check would always fail here. checkAvailable tests
    // the four touch callbacks instead, and the dispatcher calls those directly.
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

}  // namespace engine
