#pragma once
// One accelerometer sample as the accelerometer backend reports it: the acceleration along
// the device axes and the platform's sample time in seconds.

#include "engine/core/Ref.h"

namespace engine {

class Acceleration : public Ref {
  public:
    // Copies are new objects with their own reference count (see Ref).
    Acceleration() = default;
    Acceleration(const Acceleration&) = default;
    Acceleration& operator=(const Acceleration&) = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

}  // namespace engine
