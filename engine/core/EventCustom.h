#pragma once
// A named event; its name is the listener id under which custom listeners receive it.

#include "engine/core/Event.h"

#include <string>

namespace engine {

class EventCustom : public Event {
  public:
    explicit EventCustom(const std::string& eventName)
        : Event(Type::CUSTOM), _eventName(eventName) {}

    // Not owned; whatever the sender wants listeners to see (the director sets itself).
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

  private:
    void* _userData = nullptr;
    std::string _eventName;
};

}  // namespace engine
