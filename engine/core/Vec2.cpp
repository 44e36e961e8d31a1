/*
 * Out-of-line Vec2 arithmetic: in-place updates, length through sqrt, distance as the length of
 * the difference, and normalisation handed to MathUtil with MATH_TOLERANCE.
 */
#include "engine/core/Vec2.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace engine {

Vec2& Vec2::operator+=(const Vec2& v) {
    x += v.x;
    y += v.y;
    return *this;
}

Vec2& Vec2::operator-=(const Vec2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
}

Vec2& Vec2::operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
}

float Vec2::length() const { return std::sqrt(x * x + y * y); }

float Vec2::distance(const Vec2& v) const { return (*this - v).length(); }

void Vec2::normalize() { MathUtil::normalizeVector(&x, 2, MATH_TOLERANCE); }

Vec2 Vec2::getNormalized() const {
    Vec2 v(*this);
    v.normalize();
    return v;
}

bool Vec2::equals(const Vec2& v) const {
    // Each axis is tested on its own, so the accepted region around v is a square rather than a
    // circle.
    return std::fabs(x - v.x) < MATH_FLOAT_EPSILON && std::fabs(y - v.y) < MATH_FLOAT_EPSILON;
}

}  // namespace engine
