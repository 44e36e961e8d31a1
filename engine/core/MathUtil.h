#pragma once
// The matrix and vector kernels behind Mat4 and the vector types, and the thresholds every
// math type shares.
//
// Matrices are 16 floats in column-major order (m[0..3] is the first column). Every kernel
// reads all of its inputs before writing, so a destination may alias any source.

namespace engine {

// Below this a length, scale or determinant counts as zero.
constexpr float MATH_TOLERANCE = 2e-37f;
// Quaternion normalisation, the perspective field-of-view test and rotation extraction.
constexpr float MATH_SMALL_EPSILON = 0.000001f;
// Single-precision machine epsilon: approximate equality of points, sizes and rectangles.
constexpr float MATH_FLOAT_EPSILON = 1.1920929e-7f;
// pi / 180 as the float the projections use.
constexpr float MATH_DEG_TO_RAD = 0.0174532925f;

class MathUtil {
  public:
    // dst = each element of m times scalar.
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 * m2 (m2 applies first).
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    // dst = the transpose of m.
    static void transposeMatrix(const float* m, float* dst);
    // The first three components of m * (x, y, z, w); dst holds three floats.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // m * v, all four components; v and dst hold four floats.
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst = a x b; each holds three floats.
    static void crossVec3(const float* a, const float* b, float* dst);
    // Scales the count floats of v to unit length in place, unless they already are of unit
    // length or their length is below shortest (too short to have a direction).
    static void normalizeVector(float* v, int count, float shortest);
};

}  // namespace engine
