#pragma once
// An action that lasts a known time: the base of instant and interval actions, and what
// sequences and repeats are built from.

#include "engine/scene/actions/Action.h"

namespace engine {

class FiniteTimeAction : public Action {
  public:
    // Seconds; 0 for instant actions.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

  protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

}  // namespace engine
