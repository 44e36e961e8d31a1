/*
 * Creates accelerometer listeners. The stored wrapper casts each event to EventAcceleration and
 * passes its sample to onAccelerationEvent. The wrapper reads that field at call time, so
 * assigning it later changes what is called.
 */
#include "engine/core/EventListenerAcceleration.h"

#include "engine/core/EventAcceleration.h"

#include <new>

namespace engine {

const EventListener::ListenerID EventListenerAcceleration::LISTENER_ID = "__engine_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const AccelerationCallback& callback) {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener && listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    // Deleting null does nothing, so this one cleanup covers both a failed allocation and a failed
    // init.
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const AccelerationCallback& callback) {
    auto wrapper = [this](Event* event) {
        if (!onAccelerationEvent) return;
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        onAccelerationEvent(accelerationEvent->getAcceleration(), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, wrapper)) return false;
    onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable() { return true; }

// Only the callback is copied; the new listener starts unregistered and paused like any fresh one.
EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(onAccelerationEvent);
}

}  // namespace engine
