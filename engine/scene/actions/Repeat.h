#pragma once
// Runs an action a given number of times in a row; its duration is the inner duration times
// the count.
//
// The inner action is driven through update alone: within each cycle it receives the
// cycle's own progress, and a frame that crosses cycle boundaries finishes every cycle it
// passed (update with 1, then stop) and restarts the inner action for the next, so no cycle
// is skipped however long the frame. An instant inner action takes effect once per cycle,
// at the cycle's end.

#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class Repeat : public ActionInterval {
  public:
    // Null (logged) for a null inner action.
    static Repeat* create(FiniteTimeAction* inner, unsigned int times);

    ~Repeat() override;

    Repeat* clone() const override;
    // The inner action's reverse repeated as often; null when it has none.
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _inner; }
    unsigned int getTimes() const { return _times; }

  private:
    Repeat() = default;

    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned int _times = 0;
    unsigned int _completed = 0;  // cycles finished since the start
    bool _innerRunning = false;   // started and not yet stopped
    bool _innerIsInstant = false;
};

}  // namespace engine
