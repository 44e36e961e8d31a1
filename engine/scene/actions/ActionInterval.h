#pragma once
// Actions that run over a duration, and the two plain timing actions: the wait (DelayTime)
// and the empty filler that completes a one-action sequence (ExtraAction).
//
// ActionInterval owns the clock. The first step after a start discards its dt and applies
// progress 0; later steps add their dt to the elapsed time, and the progress elapsed /
// duration is clamped to [0, 1], so the last update sees exactly 1. The action is done once
// the elapsed time reaches the duration. A duration of exactly 0 is stored as FLT_EPSILON so
// the progress never divides by zero.
//
// The elapsed time is summed in double, and "reaches" forgives the rounding of float frame
// deltas (engine/core/DueTime.h): an action of 1.5 s is done, with progress exactly 1, in the
// 90th frame after its first at 60 Hz, not the 91st.

#include "engine/scene/actions/FiniteTimeAction.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
  public:
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

    // Seconds accumulated since the first step after the start.
    float getElapsed() const { return static_cast<float>(_elapsed); }

    // elapsed >= duration, up to the rounding of the summed deltas (false when either is
    // NaN).
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // Sets the duration (0 becomes FLT_EPSILON; a negative one is kept) and rewinds the
    // clock.
    bool initWithDuration(float duration);

  protected:
    ActionInterval() = default;

    double _elapsed = 0.0;
    bool _firstTick = true;
};

// Waits for its duration and changes nothing.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    // The same wait.
    DelayTime* reverse() const override;
    void update(float t) override;

  private:
    DelayTime() = default;
};

// The empty second step of a sequence made from one action: done at once, changes nothing.
class ExtraAction : public FiniteTimeAction {
  public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;

  private:
    ExtraAction() = default;
};

}  // namespace engine
