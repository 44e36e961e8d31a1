#pragma once
// A rotation as a quaternion of 32-bit floats (x, y, z the vector part, w the scalar part).

#include "engine/core/Vec3.h"

namespace engine {

class Mat4;

class Quaternion {
  public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The identity rotation (0, 0, 0, 1).
    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // The rotation about axis by angle radians.
    Quaternion(const Vec3& axis, float angle);
    // The rotation part of m (as Mat4::getRotation; identity when it cannot be extracted).
    explicit Quaternion(const Mat4& m);

    // Normalises a copy of axis; x, y, z = axis * sin(angle / 2), w = cos(angle / 2).
    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);

    // Scales to unit length. A quaternion already of unit length, or shorter than
    // MATH_SMALL_EPSILON, is left as it is.
    void normalize();

    bool operator==(const Quaternion& q) const {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

}  // namespace engine
