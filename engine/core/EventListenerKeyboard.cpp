/*
 * Creates keyboard listeners with no callbacks. The stored wrapper sends each event to
 * onKeyPressed or onKeyReleased according to isPressed, and if the chosen one is unset the event
 * is dropped.
 */
#include "engine/core/EventListenerKeyboard.h"

#include <new>

namespace engine {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__engine_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init() {
    auto wrapper = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        const KeyCallback& callback = keyboardEvent->isPressed() ? onKeyPressed : onKeyReleased;
        if (callback) callback(keyboardEvent->getKeyCode(), event);
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, wrapper);
}

bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

// create leaves both callbacks empty, so they are copied in afterwards; the copy is autoreleased
// like any created listener.
EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

}  // namespace engine
