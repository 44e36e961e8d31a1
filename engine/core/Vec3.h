#pragma once
// A 3D point or direction of 32-bit floats: camera eyes and targets, normals, world positions.

namespace engine {

class Vec3 {
  public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v);
    Vec3& operator-=(const Vec3& v);
    Vec3& operator*=(float s);
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }

    // this = this x v.
    void cross(const Vec3& v);
    // dst = a x b; dst may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);

    // dst = a - b, component by component.
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);

    // Scales to unit length in place. A vector already of unit length, or shorter than
    // MATH_TOLERANCE, is left as it is.
    void normalize();
    Vec3 getNormalized() const;

    static const Vec3 ZERO;
    static const Vec3 ONE;
    static const Vec3 UNIT_X;
    static const Vec3 UNIT_Y;
    static const Vec3 UNIT_Z;
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

inline constexpr Vec3 Vec3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::ONE{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Vec3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Vec3::UNIT_Z{0.0f, 0.0f, 1.0f};

}  // namespace engine
