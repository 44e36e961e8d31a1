#pragma once
// A 2D point or direction of 32-bit floats: node positions, anchor points, touch locations.

namespace engine {

class Vec2 {
  public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v);
    Vec2& operator-=(const Vec2& v);
    Vec2& operator*=(float s);
    // Exact component equality; use equals() for the tolerant comparison.
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const;
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }

    // Scales to unit length in place. A vector already of unit length, or shorter than
    // MATH_TOLERANCE, is left as it is.
    void normalize();
    Vec2 getNormalized() const;

    // True when both components differ by less than MATH_FLOAT_EPSILON.
    bool equals(const Vec2& v) const;

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

// Constant-initialised, so usable from any other static initialiser.
inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ONE{1.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_RIGHT{1.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.0f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.0f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.0f};

}  // namespace engine
