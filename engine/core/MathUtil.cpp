/*
 * Column-major 4x4 matrix kernels and small vector helpers that work on raw float arrays. Each
 * kernel except the element-wise scalar product computes into locals or a temporary array and only
 * then writes dst, so dst may be the same array as an input. Mat4 passes its own `m` here; for
 * example, `multiply(m1, m2, dst)` may pass `dst == &m1`.
 */
#include "engine/core/MathUtil.h"

#include <cmath>

namespace engine {

// Plain loops over a column at a time; the compiler vectorises them onto the four-lane unit.

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i] * scalar;
    }
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    // Without this temporary, `dst == m1` or `dst == m2` would overwrite elements that later
    // products still read.
    float product[16];
    for (int col = 0; col < 4; ++col) {
        const float* b = m2 + col * 4;
        for (int row = 0; row < 4; ++row) {
            // Row `row` of m1 times column `col` of m2. For example, col 3 and row 0 gives
            // `product[12] = m1[0]*m2[12] + m1[4]*m2[13] + m1[8]*m2[14] + m1[12]*m2[15]`. An
            // identity m1 leaves m2 unchanged.
            product[col * 4 + row] =
                m1[row] * b[0] + m1[4 + row] * b[1] + m1[8 + row] * b[2] + m1[12 + row] * b[3];
        }
    }
    for (int i = 0; i < 16; ++i) {
        dst[i] = product[i];
    }
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    // A temporary array lets an in-place transpose (`m == dst`) read every element before any is
    // overwritten.
    float t[16];
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            t[row * 4 + col] = m[col * 4 + row];
        }
    }
    for (int i = 0; i < 16; ++i) {
        dst[i] = t[i];
    }
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    // w scales column 3, the translation: w = 0 ignores it and w = 1 adds it. The fourth row is
    // never computed, so dst gets three floats.
    const float rx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    const float ry = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    const float rz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    dst[0] = rx;
    dst[1] = ry;
    dst[2] = rz;
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    float r[4];
    for (int row = 0; row < 4; ++row) {
        r[row] = x * m[row] + y * m[4 + row] + z * m[8 + row] + w * m[12 + row];
    }
    for (int i = 0; i < 4; ++i) {
        dst[i] = r[i];
    }
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst) {
    // Held in locals, so dst may be a or b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

void MathUtil::normalizeVector(float* v, int count, float shortest) {
    float n = 0.0f;
    for (int i = 0; i < count; ++i) {
        n += v[i] * v[i];
    }
    // Only an exact squared length of 1.0f, such as (1, 0, 0), skips the sqrt. Nearly-unit vectors
    // are still rescaled.
    if (n == 1.0f) {
        return;
    }
    n = std::sqrt(n);
    // With shortest > 0, a zero or near-zero vector is left unchanged instead of being divided by
    // its length.
    if (n < shortest) {
        return;
    }
    // One reciprocal, then multiplications. For example, (3, 4) gives 25, then 5, then 0.2, so the
    // result is (0.6, 0.8).
    n = 1.0f / n;
    for (int i = 0; i < count; ++i) {
        v[i] *= n;
    }
}

}  // namespace engine
