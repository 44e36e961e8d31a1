#pragma once
// One phase of one or more fingers: the GL view builds one per platform touch callback with
// the touches of that callback, in the order the platform reported them.

#include "engine/core/Event.h"

#include <vector>

namespace engine {

class Touch;

class EventTouch : public Event {
  public:
    // The most fingers one event carries.
    static constexpr size_t MAX_TOUCHES = 15;

    enum class EventCode { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

    EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

    // Set by the creator before dispatch.
    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    // The touches are not retained; the GL view keeps them alive during the dispatch.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

  private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

}  // namespace engine
