/*
 * Creates listeners for named events. The name becomes the listener id, and the stored wrapper
 * casts each event to EventCustom before calling onCustomEvent, which it reads at call time.
 */
#include "engine/core/EventListenerCustom.h"

#include "engine/core/EventCustom.h"

#include <new>

namespace engine {

EventListenerCustom* EventListenerCustom::create(const ListenerID& eventName,
                                                 const CustomCallback& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener && listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& eventName, const CustomCallback& callback) {
    onCustomEvent = callback;
    auto wrapper = [this](Event* event) {
        if (onCustomEvent) onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, eventName, wrapper);
}

bool EventListenerCustom::checkAvailable() {
    // The base check always passes because init stores a non-empty wrapper lambda, so availability
    // comes down to onCustomEvent alone.
    return EventListener::checkAvailable() && onCustomEvent != nullptr;
}

EventListenerCustom* EventListenerCustom::clone() { return create(getListenerID(), onCustomEvent); }

}  // namespace engine
