#pragma once
// A full-window node that receives touches, accelerometer samples and keys through listeners
// bound to its own virtual handlers. The game's screens, dialogs and table areas derive from it
// and override init and the handlers. It is anchored at its centre and positioned by its
// lower-left corner.
//
// Main thread only.

#include "engine/core/EventKeyboard.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

class Layer : public Node {
  public:
    enum class TouchMode { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    // A new autoreleased layer; null when it cannot be allocated or init fails.
    static Layer* create();

    // Takes the director's window size as the content size.
    bool init() override;
    // "<Layer | Tag = %d>".
    std::string getDescription() const override;

    // One-by-one handlers: onTouchBegan claims every touch in the base.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All-at-once handlers; nothing in the base.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    // Registers (or removes) the touch listener of the current mode, with this layer's
    // scene-graph priority.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Changing either rebuilds an enabled listener.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Also switches the device's accelerometer.
    virtual void setAccelerometerEnabled(bool enabled);
    // Only while the accelerometer is on and the layer is running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

  protected:
    Layer();
    ~Layer() override = default;

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;  // the dispatcher holds it
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

}  // namespace engine
