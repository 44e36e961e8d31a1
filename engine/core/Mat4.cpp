/*
 * Builds and operates on 4x4 float matrices stored column-major in m, with the translation in
 * m[12] to m[14]. The factory functions fill a caller's matrix with a view, projection, rotation,
 * translation or scale. decompose splits a matrix into scale, rotation quaternion and translation.
 * determinant and inverse share the 2x2 minors built by Minors. Products and vector transforms are
 * handed to MathUtil.
 */
#include "engine/core/Mat4.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Quaternion.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

// This is pi/2 as a float; tan is zero or infinite at whole multiples of it.
constexpr float kPiOver2 = 1.57079632679489661923f;

// The projection builders set only a few entries and rely on every other one being zero.
void setZero(Mat4* dst) { std::memset(dst->m, 0, sizeof(dst->m)); }

// The twelve 2x2 minors of a matrix, one for each pair of rows within the first two columns
// (a) and within the last two columns (b): the determinant and the adjugate are both built
// from them.
struct Minors {
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    // Laplace expansion pairing each minor with the complementary one, with signs. For the
    // identity only a0 and b5 are 1, giving 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }

    // The adjugate of m (the matrix these minors came from) into adj.
    void adjugate(const float* m, float* adj) const {
        // Each entry is a cofactor already placed in transposed position, so scaling adj by
        // 1/determinant gives the inverse.
        adj[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
        adj[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
        adj[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
        adj[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
        adj[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
        adj[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
        adj[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
        adj[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
        adj[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
        adj[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
        adj[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
        adj[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
        adj[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
        adj[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
        adj[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
        adj[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
    }
};

}  // namespace

Mat4::Mat4(const float* columnMajor) : m{} { std::memcpy(m, columnMajor, sizeof(m)); }

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    createLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, dst);
}

// Builds a view matrix: zaxis points from target to eye, so the camera looks down its own negative
// z. The camera axes fill the rows of the rotation part.
void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst) {
    const Vec3 eye(eyeX, eyeY, eyeZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zaxis;
    Vec3::subtract(eye, Vec3(targetX, targetY, targetZ), &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    // up must not be parallel to the view direction, or this cross product is zero.
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    // Recomputed from the other two axes, so the three are orthogonal even when up was not
    // perpendicular to the view direction.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    float* r = dst->m;
    r[0] = xaxis.x;
    r[1] = yaxis.x;
    r[2] = zaxis.x;
    r[3] = 0.0f;
    r[4] = xaxis.y;
    r[5] = yaxis.y;
    r[6] = zaxis.y;
    r[7] = 0.0f;
    r[8] = xaxis.z;
    r[9] = yaxis.z;
    r[10] = zaxis.z;
    r[11] = 0.0f;
    // The negated dot products with eye move the eye to the origin of view space.
    r[12] = -Vec3::dot(xaxis, eye);
    r[13] = -Vec3::dot(yaxis, eye);
    r[14] = -Vec3::dot(zaxis, eye);
    r[15] = 1.0f;
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane,
                             float zFarPlane, Mat4* dst) {
    // Half the field of view, in radians.
    const float theta = fieldOfView * MATH_DEG_TO_RAD * 0.5f;
    // At a whole multiple of pi/2 (a field of view of 0 or 180 degrees) tan is 0 or infinite, so
    // dst is left as it was.
    if (std::fabs(std::fmod(theta, kPiOver2)) < MATH_SMALL_EPSILON) {
        return;
    }
    const float fn = 1.0f / (zFarPlane - zNearPlane);
    const float factor = 1.0f / std::tan(theta);

    setZero(dst);
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    // With m[11] = -1 making w equal -z, these map z = -near to -1 and z = -far to 1 after the
    // divide by w.
    dst->m[10] = -(zFarPlane + zNearPlane) * fn;
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFarPlane * zNearPlane * fn;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNearPlane, float zFarPlane, Mat4* dst) {
    setZero(dst);
    // Maps left..right and bottom..top to -1..1. With left 0 and right 100, m[0] is 0.02 and m[12]
    // is -1, so x = 0 gives -1 and x = 100 gives 1. z = -near likewise maps to -1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    // The doubled components are precomputed for the quaternion-to-matrix formula, which gives a
    // pure rotation only for a unit quaternion.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    float* r = dst->m;
    r[0] = 1.0f - q.y * y2 - q.z * z2;
    r[1] = q.x * y2 + q.w * z2;
    r[2] = q.x * z2 - q.w * y2;
    r[3] = 0.0f;
    r[4] = q.x * y2 - q.w * z2;
    r[5] = 1.0f - q.x * x2 - q.z * z2;
    r[6] = q.y * z2 + q.w * x2;
    r[7] = 0.0f;
    r[8] = q.x * z2 + q.w * y2;
    r[9] = q.y * z2 - q.w * x2;
    r[10] = 1.0f - q.x * x2 - q.y * y2;
    r[11] = 0.0f;
    r[12] = 0.0f;
    r[13] = 0.0f;
    r[14] = 0.0f;
    r[15] = 1.0f;
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createScale(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    // Translation is read straight from the last column, so a call asking for nothing else returns
    // right after.
    if (translation) {
        translation->set(m[12], m[13], m[14]);
    }
    if (!scale && !rotation) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    // Scale is the length of each basis column. A negative determinant means the matrix mirrors,
    // and that sign is put on z.
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    if (determinant() < 0.0f) {
        scaleZ = -scaleZ;
    }

    if (scale) {
        scale->set(scaleX, scaleY, scaleZ);
    }
    if (!rotation) {
        return true;
    }
    // A near-zero scale would divide by zero below, so rotation fails here, though scale and
    // translation have already been written.
    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE) {
        return false;
    }

    // Dividing each column by its scale leaves the pure rotation matrix.
    xaxis *= 1.0f / scaleX;
    yaxis *= 1.0f / scaleY;
    zaxis *= 1.0f / scaleZ;

    // Pick the largest of the four candidates for division so the square root stays well away
    // from zero.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    // Identity example: trace is 4, s is 0.25, so w is 1 and x, y and z are 0.
    if (trace > MATH_SMALL_EPSILON) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

float Mat4::determinant() const { return Minors(m).determinant(); }

bool Mat4::inverse() {
    const Minors minors(m);
    const float det = minors.determinant();
    // A singular matrix is left unchanged and false is returned.
    if (std::fabs(det) <= MATH_TOLERANCE) {
        return false;
    }
    float adj[16];
    minors.adjugate(m, adj);
    MathUtil::multiplyMatrix(adj, 1.0f / det, m);
    return true;
}

Mat4 Mat4::getInversed() const {
    // If the matrix is singular, the copy comes back unchanged with no sign of failure.
    Mat4 copy(*this);
    copy.inverse();
    return copy;
}

void Mat4::multiply(const Mat4& mat) { multiply(*this, mat, this); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) {
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::translate(float x, float y, float z) {
    Mat4 t;
    createTranslation(x, y, z, &t);
    // The translation matrix is multiplied on the right of this matrix.
    multiply(t);
}

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    MathUtil::transformVec4(m, x, y, z, w, &dst->x);
}

void Mat4::transformVector(const Vec3& v, Vec3* dst) const {
    // w = 0 leaves out the translation column, so directions are only rotated and scaled;
    // transformPoint passes w = 1 to include it.
    transformVector(v.x, v.y, v.z, 0.0f, dst);
}

void Mat4::transformPoint(const Vec3& p, Vec3* dst) const {
    transformVector(p.x, p.y, p.z, 1.0f, dst);
}

void Mat4::transformVector(Vec4* v) const { transformVector(*v, v); }

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    MathUtil::transformVec4(m, &v.x, &dst->x);
}

Mat4 Mat4::operator*(const Mat4& mat) const {
    Mat4 product;
    multiply(*this, mat, &product);
    return product;
}

Mat4& Mat4::operator*=(const Mat4& mat) {
    multiply(mat);
    return *this;
}

bool Mat4::operator==(const Mat4& mat) const {
    for (int i = 0; i < 16; ++i) {
        // The comparison is exact with no tolerance, so a NaN entry makes a matrix unequal even to
        // itself.
        if (m[i] != mat.m[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
