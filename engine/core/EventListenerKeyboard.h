#pragma once
// Key presses and releases. Nothing in the platform layer sends key events yet.

#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListener.h"

#include <functional>

namespace engine {

class EventListenerKeyboard : public EventListener {
  public:
    static const ListenerID LISTENER_ID;  // "__engine_keyboard"

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    // No callbacks; autoreleased. Null when allocation fails.
    static EventListenerKeyboard* create();

    // Available once either callback is set; a missing one means those keys are ignored.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

  private:
    EventListenerKeyboard() = default;
    bool init();
};

}  // namespace engine
