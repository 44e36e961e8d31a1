#pragma once
// A touch listener that sees every finger of a phase at once: the fingers that no swallowing
// one-by-one listener has taken.

#include "engine/core/EventListener.h"

#include <functional>
#include <vector>

namespace engine {

class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
  public:
    static const ListenerID LISTENER_ID;  // "__engine_touch_all_at_once"

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    // No callbacks; autoreleased. Null when allocation fails.
    static EventListenerTouchAllAtOnce* create();

    // Available once any of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

  private:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

}  // namespace engine
