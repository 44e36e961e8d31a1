/*
 * Builds quaternions from an axis and angle or from a matrix's rotation, and scales them to unit
 * length in place.
 */
#include "engine/core/Quaternion.h"

#include "engine/core/Mat4.h"
#include "engine/core/MathUtil.h"

#include <cmath>

namespace engine {

Quaternion::Quaternion(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

Quaternion::Quaternion(const Mat4& m) { m.getRotation(this); }

// Example: axis (0, 0, 2) with angle pi normalises to (0, 0, 1), sinHalf is 1, and the result is
// (0, 0, 1, w) with w close to 0.
void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
    const float halfAngle = angle * 0.5f;
    const float sinHalf = std::sin(halfAngle);
    Vec3 n(axis);
    n.normalize();
    dst->x = n.x * sinHalf;
    dst->y = n.y * sinHalf;
    dst->z = n.z * sinHalf;
    dst->w = std::cos(halfAngle);
}

// The four members are passed as one array of four floats starting at x.
void Quaternion::normalize() { MathUtil::normalizeVector(&x, 4, MATH_SMALL_EPSILON); }

}  // namespace engine
