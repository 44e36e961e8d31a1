#pragma once
// A plane as a unit normal and a signed distance from the origin; a camera keeps six of them
// for its view frustum.

#include "engine/core/Vec3.h"

namespace engine {

class Plane {
  public:
    Vec3 normal{0.0f, 0.0f, 1.0f};
    float distance = 0.0f;

    // Normal (0, 0, 1), distance 0.
    constexpr Plane() = default;
    constexpr Plane(const Vec3& n, float dist) : normal(n), distance(dist) {}
};

}  // namespace engine
