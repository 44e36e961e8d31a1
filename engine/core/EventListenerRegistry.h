#pragma once
// The event dispatcher as the layers below the scene see it: a listener can be registered at a
// fixed priority and removed again, nothing more. The dispatcher (engine/scene) is the one
// implementation and the director's services hand it out. It is reference counted like the
// dispatcher, so a holder can keep it alive past the director that made it.
//
// Main thread only.

#include "engine/core/Ref.h"

namespace engine {

class EventListener;

class EventListenerRegistry : public Ref {
  public:
    // Registers listener at a fixed priority (lower first; negative ones come before the
    // scene-graph listeners).
    virtual void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) = 0;
    // Unregisters one listener; nothing for null or a listener the registry does not hold.
    virtual void removeEventListener(EventListener* listener) = 0;
};

}  // namespace engine
