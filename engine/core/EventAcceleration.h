#pragma once
// One accelerometer sample, sent by the accelerometer backend. The event keeps its own copy
// of the sample; listeners receive a pointer to that copy.

#include "engine/core/Acceleration.h"
#include "engine/core/Event.h"

namespace engine {

class EventAcceleration : public Event {
  public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

    const Acceleration* getAcceleration() const { return &_acc; }
    Acceleration* getAcceleration() { return &_acc; }

  private:
    Acceleration _acc;
};

}  // namespace engine
