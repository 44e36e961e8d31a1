/*
 * Sets the fields every listener kind shares; the base availability check only asks that a
 * non-empty event callback was stored.
 */
#include "engine/core/EventListener.h"

namespace engine {

bool EventListener::init(Type type, const ListenerID& listenerID,
                         const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() { return _onEvent != nullptr; }

}  // namespace engine
