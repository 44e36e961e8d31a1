/*
 * Component-wise arithmetic, length, cross product and normalisation for Vec3, with cross and
 * normalize handed to MathUtil's raw-float routines. These routines read x, y and z as three
 * consecutive floats starting at &x.
 */
#include "engine/core/Vec3.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace engine {

Vec3& Vec3::operator+=(const Vec3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vec3& Vec3::operator-=(const Vec3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vec3& Vec3::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

// Euclidean length, for example (3, 4, 0) gives sqrt(9 + 16 + 0) = 5.
float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

// Passes this as both a source and dst, which relies on the static form allowing dst to alias a.
void Vec3::cross(const Vec3& v) { cross(*this, v, this); }

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    MathUtil::crossVec3(&a.x, &b.x, &dst->x);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

void Vec3::normalize() { MathUtil::normalizeVector(&x, 3, MATH_TOLERANCE); }

// Normalises a copy, so the vector itself is left unchanged.
Vec3 Vec3::getNormalized() const {
    Vec3 v(*this);
    v.normalize();
    return v;
}

}  // namespace engine
