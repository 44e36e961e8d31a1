#pragma once
// A 4x4 matrix of 32-bit floats in column-major order: m[0..3] is the first column and
// m[12], m[13], m[14] hold the translation. A point p transforms as M * p (p a column
// vector), so M1 * M2 applies M2 first. Node transforms, camera views and projections.

#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"

namespace engine {

class Quaternion;

class Mat4 {
  public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Elements given row by row, as a matrix is written on paper.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                   float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                   float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44} {}
    // Sixteen elements in column-major order.
    explicit Mat4(const float* columnMajor);

    // The view matrix of a camera at eye looking at target with the given up direction.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // A perspective projection; fieldOfView in degrees. Leaves dst untouched when half the
    // field of view is (within MATH_SMALL_EPSILON) a multiple of 90 degrees.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane,
                                  float zFarPlane, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNearPlane, float zFarPlane, Mat4* dst);
    // The rotation matrix of a unit quaternion.
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createScale(float x, float y, float z, Mat4* dst);

    // Splits an affine matrix into scale, rotation and translation; any output may be null.
    // The z scale is negative for a mirrored matrix. Returns false, leaving the rotation
    // unwritten, when a rotation is asked for and a scale is below MATH_TOLERANCE.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    // decompose() asking for the rotation only.
    bool getRotation(Quaternion* rotation) const;

    float determinant() const;

    // Inverts in place. Returns false and leaves the matrix unchanged when
    // |determinant| <= MATH_TOLERANCE.
    bool inverse();
    // An inverted copy; the unchanged copy when the matrix cannot be inverted.
    Mat4 getInversed() const;

    // this = this * mat.
    void multiply(const Mat4& mat);
    // dst = m1 * m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    // this = this * translation(x, y, z).
    void translate(float x, float y, float z);
    void transpose();

    // The first three components of M * (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // M * (v, 0): a direction, unaffected by the translation.
    void transformVector(const Vec3& v, Vec3* dst) const;
    // M * (v, 1): a point.
    void transformPoint(const Vec3& p, Vec3* dst) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;

    Mat4 operator*(const Mat4& mat) const;
    Mat4& operator*=(const Mat4& mat);
    // Exact element equality.
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

inline constexpr Mat4 Mat4::IDENTITY{};
inline constexpr Mat4 Mat4::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace engine
