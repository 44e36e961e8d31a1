#pragma once
// A key press or release, the shape keyboard listeners expect. The platform layer delivers no
// key events, so nothing in the system builds one yet.

#include "engine/core/Event.h"

namespace engine {

class EventKeyboard : public Event {
  public:
    enum class KeyCode {
        KEY_NONE,
        KEY_BACK,  // the device's back key
        KEY_MENU,
        KEY_ESCAPE,
        KEY_BACKSPACE,
        KEY_TAB,
        KEY_ENTER,
        KEY_SPACE,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    // True for a press, false for a release.
    bool isPressed() const { return _isPressed; }

  private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace engine
