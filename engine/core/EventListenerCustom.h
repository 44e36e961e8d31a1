#pragma once
// Named events: the listener id is the event name, so every custom listener for one name
// shares one entry of the dispatcher.

#include "engine/core/EventListener.h"

#include <functional>

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
  public:
    using CustomCallback = std::function<void(EventCustom*)>;

    // Autoreleased; null when allocation fails.
    static EventListenerCustom* create(const ListenerID& eventName, const CustomCallback& callback);

    // Available when the callback is set.
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    CustomCallback onCustomEvent;

  private:
    EventListenerCustom() = default;
    bool init(const ListenerID& eventName, const CustomCallback& callback);
};

}  // namespace engine
