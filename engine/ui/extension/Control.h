#pragma once
// The base of the extension controls: a layer with enabled, selected and highlighted flags,
// one state value, a swallowing one-by-one touch listener bound to its own virtual
// handlers, and a table from each control event to the target-action pairs registered for
// it. Targets are not retained: whoever registers must unregister before it goes.
//
// Main thread only.

#include <unordered_map>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

namespace engine {

class Event;
class Touch;

namespace extension {

class Invocation;

class Control : public Layer {
  public:
    enum class State { NORMAL = 1, HIGHLIGHTED = 2, DISABLED = 4, SELECTED = 8 };

    // Bit flags; a registration or a send may combine several. Only the nine lowest bits
    // are looked at.
    enum class EventType {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    static constexpr int kEventBitCount = 9;

    using Handler = void (Ref::*)(Ref* sender, EventType event);

    static Control* create();

    bool init() override;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    virtual State getState() const { return _state; }
    virtual void needsLayout() {}

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // Calls every invocation registered for each set bit, lowest bit first, each bit's in
    // registration order. A handler may register or unregister while this runs: each bit's
    // list is walked as it stood when that bit's turn came.
    virtual void sendActionsForControlEvents(EventType events);
    virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
    // Null target and null action clear the bits' lists; a null target matches any target, a
    // null action any action.
    virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action,
                                                        EventType events);

    virtual Vec2 getTouchLocation(Touch* touch);
    virtual bool isTouchInside(Touch* touch);
    bool hasVisibleParents() const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The invocations registered for one event bit (for inspection).
    const Vector<Invocation*>& dispatchListforControlEvent(EventType event);

  protected:
    Control() = default;
    ~Control() override;

    void removeTargetWithActionForControlEvent(Ref* target, Handler action, int bit);

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    std::unordered_map<int, Vector<Invocation*>> _dispatchTable;  // invocations retained
    bool _isOpacityModifyRGB = false;
    State _state = State::NORMAL;
};

inline Control::EventType operator|(Control::EventType a, Control::EventType b) {
    return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}

// One registered target-action pair for a single event bit.
class Invocation : public Ref {
  public:
    // Null when it cannot be allocated.
    static Invocation* create(Ref* target, Control::Handler action, Control::EventType event);

    // Nothing without a target or an action.
    void invoke(Ref* sender);

    virtual Control::Handler getAction() const { return _action; }
    virtual Ref* getTarget() const { return _target; }
    virtual Control::EventType getControlEvent() const { return _controlEvent; }

  private:
    Invocation(Ref* target, Control::Handler action, Control::EventType event)
        : _action(action), _target(target), _controlEvent(event) {}

    Control::Handler _action;
    Ref* _target;  // not retained
    Control::EventType _controlEvent;
};

// The smallest rectangle holding both.
Rect unionOfRects(const Rect& a, const Rect& b);

}  // namespace extension
}  // namespace engine
