/*
 * Checks the Vec2, Vec3, Vec4, Quaternion and Mat4 value types and the MathUtil kernels against
 * hand-worked numbers: normalize thresholds, per-component epsilon equality, projection and view
 * builders, inverse and determinant, products whose destination aliases an operand, point and
 * direction transforms, transpose and decomposition. Mat4 keeps its 16 floats in m with the
 * translation in m[12], m[13] and m[14], while its 16-argument constructor takes the matrix row by
 * row. Several tests start from sampleMatrix so they can detect a builder or kernel that writes
 * when it should not.
 */
#include "engine/core/Mat4.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Plane.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"
#include "engine/core/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::Mat4;
using engine::Quaternion;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = 3.14159265358979f;

// A tolerance of 0 demands identical floats, which the aliasing tests use to require the very same
// result as the plain product.
void expectMatNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// A matrix with every element distinct and a non-zero determinant.
Mat4 sampleMatrix() { return Mat4(2, 1, 0, 3, 0, 1, 4, -1, 1, 0, 2, 5, 0, 0, 0, 1); }

TEST(Vec2, NormalizeScalesToUnitLengthAndSkipsTinyOrUnitVectors) {
    struct Case {
        Vec2 in;
        Vec2 expected;
    };
    // Lengths 0 and 1e-38 are too small to divide by and stay as they are. (3,4) has length 5 and
    // becomes (0.6,0.8), and (0,-2) becomes (0,-1).
    const std::vector<Case> cases = {
        {{0, 0}, {0, 0}}, {{1e-38f, 0}, {1e-38f, 0}}, {{3, 4}, {0.6f, 0.8f}},
        {{1, 0}, {1, 0}}, {{0, -2}, {0, -1}},
    };
    for (const Case& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.in.x << "," << c.in.y;
    }
}

TEST(Vec2, EqualsToleratesOneFloatEpsilonPerComponent) {
    struct Case {
        Vec2 a, b;
        bool equal;
    };
    // FLT_EPSILON is about 1.19e-7, so an offset of 1e-7 still counts as equal and 2e-7 on either
    // component does not.
    const std::vector<Case> cases = {
        {{0, 0}, {1e-7f, -1e-7f}, true},
        {{0, 0}, {2e-7f, 0}, false},
        {{0, 0}, {0, 2e-7f}, false},
        {{5, 5}, {5, 5}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.b.x << "," << c.b.y;
    }
}

TEST(Vec2, ArithmeticAndConstants) {
    EXPECT_EQ(Vec2(1, 2) + Vec2(3, 4), Vec2(4, 6));
    EXPECT_EQ(Vec2(1, 2) - Vec2(3, 5), Vec2(-2, -3));
    EXPECT_EQ(Vec2(1, 2) * 3.0f, Vec2(3, 6));
    EXPECT_EQ(2.0f * Vec2(1, 2), Vec2(2, 4));
    // The 3-4-5 triangle: the distance from (1,1) to (4,5) is also 5.
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(1, 1).distance(Vec2(4, 5)), 5.0f);
    EXPECT_EQ(Vec2::ZERO, Vec2(0, 0));
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE, Vec2(0.5f, 0.5f));
}

TEST(Vec3, NormalizeFollowsTheSameThresholds) {
    Vec3 tiny(1e-38f, 0, 0);
    tiny.normalize();
    // A tiny Vec3 is left unchanged, as with Vec2; (2,3,6) has length 7, so each component is
    // divided by 7.
    EXPECT_EQ(tiny, Vec3(1e-38f, 0, 0));

    Vec3 v(2, 3, 6);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 2.0f / 7);
    EXPECT_FLOAT_EQ(v.y, 3.0f / 7);
    EXPECT_FLOAT_EQ(v.z, 6.0f / 7);
}

TEST(Vec3, DotCrossAndSubtract) {
    // 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(Vec3(4, -5, 6)), 12.0f);
    EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 0, 0), Vec3(0, 1, 0)), 0.0f);

    Vec3 out;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &out);
    EXPECT_EQ(out, Vec3(0, 0, 1));
    Vec3 a(1, 2, 3);
    // (1,2,3) x (4,5,6) = (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3,6,-3); a cross product that overwrote
    // a before reading all of it would give something else.
    Vec3::cross(a, Vec3(4, 5, 6), &a);  // destination aliases the first operand
    EXPECT_EQ(a, Vec3(-3, 6, -3));

    Vec3::subtract(Vec3(5, 5, 5), Vec3(1, 2, 3), &out);
    EXPECT_EQ(out, Vec3(4, 3, 2));
}

TEST(Vec4, ScaleMultipliesAllFourComponents) {
    Vec4 v(1, -2, 3, 0.5f);
    v.scale(2);
    EXPECT_EQ(v, Vec4(2, -4, 6, 1));
}

TEST(Quaternion, NormalizeSkipsLengthsBelowOneMillionth) {
    // A length of 5e-7 is below the 1e-6 cutoff, so the quaternion stays as it is.
    Quaternion tiny(5e-7f, 0, 0, 0);
    tiny.normalize();
    EXPECT_EQ(tiny, Quaternion(5e-7f, 0, 0, 0));

    Quaternion q(0, 0, 0, 2);
    q.normalize();
    EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
}

TEST(Quaternion, DefaultIsIdentityAndAxisAngleNormalisesAxis) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    // The axis (0,0,5) is treated as unit z, and a quarter turn has half-angle pi/4, so z =
    // sin(pi/4) and w = cos(pi/4).
    const Quaternion q(Vec3(0, 0, 5), kPi / 2);
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 0, 1e-6);
    EXPECT_NEAR(q.z, std::sin(kPi / 4), 1e-6);
    EXPECT_NEAR(q.w, std::cos(kPi / 4), 1e-6);
}

TEST(Mat4, DefaultIsIdentityAndRowMajorConstructorTransposesToColumns) {
    EXPECT_EQ(Mat4(), Mat4::IDENTITY);
    // Writing 7, 8 and 9 in the last column of the rows gives the same matrix as
    // createTranslation, which stores them in m[12..14].
    const Mat4 t(1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1);
    Mat4 expected;
    Mat4::createTranslation(7, 8, 9, &expected);
    EXPECT_EQ(t, expected);
}

TEST(Mat4, PerspectiveLeavesDestinationUntouchedWhenTangentUndefined) {
    // The builder uses the tangent of half the field of view. At 180 degrees that tangent is
    // infinite, and at 0 and 360 it is zero, so each case must leave dst untouched.
    for (float fov : {180.0f, 0.0f, 360.0f}) {
        Mat4 dst = sampleMatrix();
        Mat4::createPerspective(fov, 1.5f, 0.5f, 1000.0f, &dst);
        EXPECT_EQ(dst, sampleMatrix()) << fov;
    }
}

TEST(Mat4, PerspectiveOfSixtyDegrees) {
    Mat4 p = sampleMatrix();
    Mat4::createPerspective(60, 1.5f, 0.5f, 1000, &p);
    // With a half-angle of 30 degrees the factor is about 1.732 and goes in m[5]; m[0] divides it
    // by the aspect of 1.5.
    const float factor = 1.0f / std::tan(30.0f * kPi / 180.0f);
    EXPECT_NEAR(p.m[5], factor, 1e-5);
    EXPECT_NEAR(p.m[0], factor / 1.5f, 1e-5);
    // With near 0.5 and far 1000, m[10] = -(far+near)/(far-near) and m[14] =
    // -2*far*near/(far-near) = -1000/999.5.
    EXPECT_FLOAT_EQ(p.m[10], -1000.5f / 999.5f);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);
    EXPECT_FLOAT_EQ(p.m[14], -2.0f * 1000 * 0.5f / 999.5f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
        EXPECT_EQ(p.m[i], 0.0f) << i;
    }
}

TEST(Mat4, OrthographicOffCenterMapsTheBoxOntoClipSpace) {
    Mat4 o;
    // The box spans x 0..960, y 0..640 and z -1024..1024. Its corners map to -1 and 1, the centre
    // (480,320) maps to 0, and z = +1024 maps to -1, so z is flipped.
    Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &o);
    struct Case {
        Vec3 in;
        Vec3 expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {-1, -1, 0}},
        {{960, 640, 0}, {1, 1, 0}},
        {{480, 320, 1024}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Vec3 out;
        o.transformPoint(c.in, &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6);
        EXPECT_NEAR(out.y, c.expected.y, 1e-6);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6);
    }
}

TEST(Mat4, LookAtAlongNegativeZIsATranslation) {
    Mat4 view;
    // The eye looks straight down -z with +y up, so the view axes match the world's and only the
    // eye position is undone, a translation by (-480,-320,-500).
    Mat4::createLookAt(Vec3(480, 320, 500), Vec3(480, 320, 0), Vec3(0, 1, 0), &view);
    Mat4 expected;
    Mat4::createTranslation(-480, -320, -500, &expected);
    expectMatNear(view, expected);
}

TEST(Mat4, InverseRefusesNearSingularMatricesAndLeavesThemUnchanged) {
    Mat4 nearSingular;
    // The determinant is 1e-38, not zero but too small, so inverse reports failure, m keeps its
    // values and getInversed returns an unchanged copy.
    Mat4::createScale(1e-38f, 1, 1, &nearSingular);
    ASSERT_NEAR(nearSingular.determinant(), 1e-38f, 1e-44f);
    Mat4 m = nearSingular;
    EXPECT_FALSE(m.inverse());
    EXPECT_EQ(m, nearSingular);
    EXPECT_EQ(nearSingular.getInversed(), nearSingular);
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    const Mat4 m = sampleMatrix();
    Mat4 inv = m;
    ASSERT_TRUE(inv.inverse());
    expectMatNear(m * inv, Mat4::IDENTITY);
    expectMatNear(inv * m, Mat4::IDENTITY);
    // getInversed must give exactly the same floats as inverse, hence the tolerance of 0.
    expectMatNear(m.getInversed(), inv, 0);
}

TEST(Mat4, DeterminantOfKnownMatrices) {
    EXPECT_FLOAT_EQ(Mat4::IDENTITY.determinant(), 1.0f);
    Mat4 s;
    Mat4::createScale(2, 3, 4, &s);
    EXPECT_FLOAT_EQ(s.determinant(), 24.0f);
    // Rows (2,1,0,3), (0,1,4,-1), (1,0,2,5), (0,0,0,1) expand along the last row to 2*(1*2-4*0) -
    // 1*(0*2-4*1) = 8.
    EXPECT_FLOAT_EQ(sampleMatrix().determinant(), 8.0f);
}

TEST(Mat4, MultiplyIsCorrectWhenDestinationAliasesAnOperand) {
    const Mat4 a = sampleMatrix();
    Mat4 b;
    Mat4::createRotation(Quaternion(Vec3(1, 2, 3), 0.7f), &b);
    // A translation of 4 in x is added so that b is not a pure rotation.
    b.m[12] = 4;
    const Mat4 expected = a * b;

    Mat4 left = a;
    // All three aliasings (left operand, right operand, both) must match operator* exactly.
    Mat4::multiply(left, b, &left);
    expectMatNear(left, expected, 0);

    Mat4 right = b;
    Mat4::multiply(a, right, &right);
    expectMatNear(right, expected, 0);

    Mat4 self = a;
    Mat4::multiply(self, self, &self);
    expectMatNear(self, a * a, 0);
}

TEST(Mat4, ProductAppliesRightOperandFirst) {
    Mat4 t, s;
    Mat4::createTranslation(10, 0, 0, &t);
    Mat4::createScale(2, 2, 2, &s);
    Vec3 out;
    (t * s).transformPoint(Vec3(1, 1, 1), &out);
    // Scale first gives (2,2,2), then the translation gives (12,2,2).
    EXPECT_EQ(out, Vec3(12, 2, 2));

    Mat4 m = s;
    m.translate(10, 0, 0);  // this * translation: translation applies first
    m.transformPoint(Vec3(1, 1, 1), &out);
    // Here the translation comes first, giving (11,1,1), and the scale of 2 then gives (22,2,2).
    EXPECT_EQ(out, Vec3(22, 2, 2));
}

TEST(Mat4, TransformVectorOfDirectionIgnoresTranslation) {
    Mat4 t;
    Mat4::createTranslation(5, 6, 7, &t);
    Vec3 out;
    t.transformVector(Vec3(1, 2, 3), &out);
    // The Vec3 overload treats its input as a direction with w = 0, so the translation drops out;
    // passing w = 1 explicitly adds it to give (6,8,10).
    EXPECT_EQ(out, Vec3(1, 2, 3));
    t.transformVector(1, 2, 3, 1, &out);
    EXPECT_EQ(out, Vec3(6, 8, 10));

    Vec4 v(1, 2, 3, 1);
    t.transformVector(&v);
    EXPECT_EQ(v, Vec4(6, 8, 10, 1));
    Vec4 dst;
    sampleMatrix().transformVector(Vec4(1, 1, 1, 1), &dst);
    // Each result is a row sum of sampleMatrix: 2+1+0+3 = 6, 0+1+4-1 = 4, 1+0+2+5 = 8, and 1.
    EXPECT_EQ(dst, Vec4(6, 4, 8, 1));
}

TEST(Mat4, TransposeSwapsRowsAndColumns) {
    Mat4 m = sampleMatrix();
    m.transpose();
    // The expected rows are the columns of sampleMatrix.
    EXPECT_EQ(m, Mat4(2, 0, 1, 0, 1, 1, 0, 0, 0, 4, 2, 0, 3, -1, 5, 1));
}

// Compose translation * rotation * scale, decompose, and get the parts back. The angles
// reach each of the four ways the rotation is extracted (positive trace, then x, y or z
// dominant when the trace is not positive).
TEST(Mat4, DecomposeRecoversScaleRotationAndTranslation) {
    struct Case {
        Vec3 axis;
        float angle;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1}, 0.5f}, {{1, 0, 0}, kPi}, {{0, 1, 0}, kPi}, {{0, 0, 1}, kPi}, {{1, 1, 0}, 2.9f},
    };
    for (const Case& c : cases) {
        const Quaternion q(c.axis, c.angle);
        Mat4 t, r, s;
        Mat4::createTranslation(3, -4, 5, &t);
        Mat4::createRotation(q, &r);
        Mat4::createScale(2, 3, 0.5f, &s);
        // The product applies scale first, then rotation, then translation, which is the order
        // decompose takes apart.
        const Mat4 m = t * r * s;

        Vec3 scale, translation;
        Quaternion rotation;
        ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
        EXPECT_NEAR(scale.x, 2, 1e-5);
        EXPECT_NEAR(scale.y, 3, 1e-5);
        EXPECT_NEAR(scale.z, 0.5f, 1e-5);
        // The translation is read straight from m[12..14], so it is compared exactly, without
        // tolerance.
        EXPECT_EQ(translation, Vec3(3, -4, 5));
        // q and -q are the same rotation.
        const float sign =
            (rotation.w * q.w + rotation.x * q.x + rotation.y * q.y + rotation.z * q.z) < 0 ? -1.0f
                                                                                            : 1.0f;
        EXPECT_NEAR(rotation.x * sign, q.x, 1e-4) << c.angle;
        EXPECT_NEAR(rotation.y * sign, q.y, 1e-4) << c.angle;
        EXPECT_NEAR(rotation.z * sign, q.z, 1e-4) << c.angle;
        EXPECT_NEAR(rotation.w * sign, q.w, 1e-4) << c.angle;
    }
}

TEST(Mat4, DecomposeGivesNegativeZScaleForMirroredMatrix) {
    Mat4 mirrored;
    // A negative determinant is reported as a negative z scale, with the identity as the rotation.
    Mat4::createScale(1, 1, -2, &mirrored);
    Vec3 scale;
    Quaternion rotation;
    ASSERT_TRUE(mirrored.decompose(&scale, &rotation, nullptr));
    EXPECT_EQ(scale, Vec3(1, 1, -2));
    EXPECT_EQ(rotation, Quaternion());
}

TEST(Mat4, DecomposeOfZeroMatrixFailsOnlyWhenRotationIsAsked) {
    Quaternion rotation(1, 2, 3, 4);
    // A zero matrix has no rotation to extract: both calls fail and rotation keeps its earlier
    // value.
    EXPECT_FALSE(Mat4::ZERO.decompose(nullptr, &rotation, nullptr));
    EXPECT_EQ(rotation, Quaternion(1, 2, 3, 4));
    EXPECT_FALSE(Mat4::ZERO.getRotation(&rotation));

    Vec3 scale(9, 9, 9);
    // Asking only for the scale still succeeds and gives all zeros.
    EXPECT_TRUE(Mat4::ZERO.decompose(&scale, nullptr, nullptr));
    EXPECT_EQ(scale, Vec3(0, 0, 0));

    Mat4 onlyTranslation = Mat4::ZERO;
    onlyTranslation.m[12] = 1;
    onlyTranslation.m[13] = 2;
    onlyTranslation.m[14] = 3;
    Vec3 translation;
    EXPECT_TRUE(onlyTranslation.decompose(nullptr, nullptr, &translation));
    EXPECT_EQ(translation, Vec3(1, 2, 3));
}

TEST(Quaternion, FromMatrixTakesTheRotationPart) {
    Mat4 r;
    const Quaternion q(Vec3(0, 1, 0), 1.0f);
    Mat4::createRotation(q, &r);
    // The translation in m[12] must not affect the quaternion taken from the matrix.
    r.m[12] = 50;
    const Quaternion back(r);
    EXPECT_NEAR(back.x, q.x, 1e-6);
    EXPECT_NEAR(back.y, q.y, 1e-6);
    EXPECT_NEAR(back.z, q.z, 1e-6);
    EXPECT_NEAR(back.w, q.w, 1e-6);
}

TEST(MathUtil, KernelsAllowDestinationToAliasSource) {
    float m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<float>(i + 1);
    }
    // Scaling in place doubles every element, so m[15] goes from 16 to 32.
    engine::MathUtil::multiplyMatrix(m, 2.0f, m);
    EXPECT_EQ(m[15], 32.0f);

    float v[4] = {1, 0, 0, 0};
    engine::MathUtil::transformVec4(Mat4::IDENTITY.m, v, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 0.0f);

    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    float p[3] = {1, 1, 1};
    // The components are passed by value and p is also the destination; (1,1,1,1) moved by (5,6,7)
    // gives (6,7,8).
    engine::MathUtil::transformVec4(t, p[0], p[1], p[2], 1.0f, p);
    EXPECT_EQ(p[0], 6.0f);
    EXPECT_EQ(p[1], 7.0f);
    EXPECT_EQ(p[2], 8.0f);
}

TEST(MathRecords, PlaneAndViewportDefaults) {
    const engine::Plane plane;
    // A default Plane faces +z through the origin, and a default Viewport is a unit square at the
    // origin.
    EXPECT_EQ(plane.normal, Vec3(0, 0, 1));
    EXPECT_EQ(plane.distance, 0.0f);
    const engine::Viewport vp;
    EXPECT_EQ(vp.left, 0.0f);
    EXPECT_EQ(vp.bottom, 0.0f);
    EXPECT_EQ(vp.width, 1.0f);
    EXPECT_EQ(vp.height, 1.0f);
}

}  // namespace
