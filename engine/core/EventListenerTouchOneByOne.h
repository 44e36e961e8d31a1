#pragma once
// A touch listener that sees one finger at a time. A finger whose began phase it claims
// (onTouchBegan returns true) sends it that finger's moved, ended and cancelled phases; with
// swallowing on, a claimed finger is withheld from every listener after this one.

#include "engine/core/EventListener.h"

#include <functional>
#include <vector>

namespace engine {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
  public:
    static const ListenerID LISTENER_ID;  // "__engine_touch_one_by_one"

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    // Not swallowing, no callbacks; autoreleased. Null when allocation fails.
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // Available once onTouchBegan is set.
    bool checkAvailable() override;
    // Also copies the claimed touches and the swallow flag.
    EventListenerTouchOneByOne* clone() override;

    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

    // The fingers this listener claimed and which have not ended yet (not retained).
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

  private:
    friend class EventDispatcher;

    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> _claimedTouches;  // kept by the dispatcher
    bool _needSwallow = false;
};

}  // namespace engine
