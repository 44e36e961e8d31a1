/*
 * Checks the parsers for "{x,y}" and "{{x,y},{w,h}}" text, Size and Rect arithmetic, bounds and
 * tolerant equality, and the affine transform helpers, including the conversion from Mat4.
 * Malformed text parses to zero values rather than raising an error.
 */
#include "engine/core/AffineTransform.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// The first brace pair is found anywhere in the text, surrounding words and spaces are allowed and
// numbers may use exponents. Any other number of pieces, empty pieces, reversed or nested braces
// and bare numbers give (0,0). A non-numeric piece reads as 0, as in {abc,4} giving (0,4).
TEST(TextParsers, PointFromStringTable) {
    struct Case {
        std::string text;
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        {"{3,4}", {3, 4}},
        {"pos {3,4} end", {3, 4}},
        {"{ 3, 4}", {3, 4}},
        {"{-1.5,2e2}", {-1.5f, 200}},
        {"{0.12345678,1}", {0.1234567f, 1}},
        {"{3,4,5}", {0, 0}},
        {"{3,}", {0, 0}},
        {"{,4}", {0, 0}},
        {"{}", {0, 0}},
        {"}3,4{", {0, 0}},
        {"{{3,4}", {0, 0}},
        {"{1,,2}", {0, 0}},
        {"", {0, 0}},
        {"3,4", {0, 0}},
        {"{abc,4}", {0, 4}},
    };
    for (const Case& c : cases) {
        const Vec2 p = engine::PointFromString(c.text);
        EXPECT_EQ(p, c.expected) << '"' << c.text << "\" gave " << p.x << "," << p.y;
    }
}

TEST(TextParsers, SizeFromStringReadsWidthAndHeight) {
    EXPECT_EQ(engine::SizeFromString("{960,640}"), Size(960, 640));
    // A single piece is not a pair, so the result is the zero size.
    EXPECT_EQ(engine::SizeFromString("{960}"), Size::ZERO);
}

// Both inner pairs must be well formed and separated by a comma, with the outer braces closed. A
// lone point is not a rectangle.
TEST(TextParsers, RectFromStringTable) {
    struct Case {
        std::string text;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{1.5, -2},{ 30,40}} trailing", {1.5f, -2, 30, 40}},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1,2,3},{3,4}}", Rect::ZERO},
        {"}}}{", Rect::ZERO},
        {"", Rect::ZERO},
        {"{1,2}", Rect::ZERO},
    };
    for (const Case& c : cases) {
        const Rect r = engine::RectFromString(c.text);
        EXPECT_EQ(r, c.expected) << '"' << c.text << "\" gave " << r.origin.x << "," << r.origin.y
                                 << "," << r.size.width << "," << r.size.height;
    }
}

// Pieces keep their surrounding spaces. On failure the vector is emptied, so the stale entry never
// survives.
TEST(TextParsers, SplitBracedPairKeepsPiecesUntrimmedAndEmptiesThemOnFailure) {
    std::vector<std::string> pieces = {"stale"};
    ASSERT_TRUE(engine::splitBracedPair("x{ 1, 2}y", pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{" 1", " 2"}));
    EXPECT_FALSE(engine::splitBracedPair("{1,2,3}", pieces));
    EXPECT_TRUE(pieces.empty());
}

TEST(Size, ArithmeticAndTolerantEquality) {
    EXPECT_EQ(Size(4, 6) + Size(1, 2), Size(5, 8));
    EXPECT_EQ(Size(4, 6) - Size(1, 2), Size(3, 4));
    EXPECT_EQ(Size(4, 6) * 0.5f, Size(2, 3));
    EXPECT_EQ(Size(4, 6) / 2.0f, Size(2, 3));
    // A difference of 1e-7 counts as equal but 2e-7 does not, so the tolerance lies between them.
    EXPECT_TRUE(Size(0, 1).equals(Size(1e-7f, 1)));
    EXPECT_FALSE(Size(0, 0).equals(Size(0, 2e-7f)));
    Size s;
    s = Vec2(7, 8);
    EXPECT_EQ(s, Size(7, 8));
    EXPECT_EQ(Size(Vec2(1, 2)), Size(1, 2));
}

// The rectangle spans x 10..40 and y 20..60, and each edge and corner counts as inside. Points
// 0.01 past any edge are outside.
TEST(Rect, ContainsPointIncludesEdgesAndCorners) {
    const Rect r(10, 20, 30, 40);
    for (const Vec2& p : {Vec2(10, 20), Vec2(40, 20), Vec2(10, 60), Vec2(40, 60), Vec2(25, 40)}) {
        EXPECT_TRUE(r.containsPoint(p)) << p.x << "," << p.y;
    }
    for (const Vec2& p : {Vec2(9.99f, 30), Vec2(40.01f, 30), Vec2(20, 19.99f), Vec2(20, 60.01f)}) {
        EXPECT_FALSE(r.containsPoint(p)) << p.x << "," << p.y;
    }
}

// Sharing only the corner (10,10) still counts as intersecting, and each case is checked in both
// orders to prove the result is symmetric.
TEST(Rect, IntersectsWhenTouchingAndNotWhenStrictlyApart) {
    struct Case {
        Rect a, b;
        bool intersects;
    };
    const std::vector<Case> cases = {
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true},      {{0, 0, 10, 10}, {10.001f, 0, 5, 5}, false},
        {{0, 0, 10, 10}, {2, 2, 1, 1}, true},        {{0, 0, 10, 10}, {-5, -5, 4.9f, 100}, false},
        {{0, 0, 10, 10}, {0, 10.5f, 10, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.intersects) << c.b.origin.x << "," << c.b.origin.y;
        EXPECT_EQ(c.b.intersectsRect(c.a), c.intersects) << c.b.origin.x << "," << c.b.origin.y;
    }
}

// The maxima are origin plus size: 1 + 3 = 4 and 2 + 4 = 6.
TEST(Rect, BoundsAndTolerantEquality) {
    const Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.getMinX(), 1.0f);
    EXPECT_EQ(r.getMaxX(), 4.0f);
    EXPECT_EQ(r.getMinY(), 2.0f);
    EXPECT_EQ(r.getMaxY(), 6.0f);
    EXPECT_TRUE(Rect(0, 2, 3, 0).equals(Rect(1e-7f, 2, 3, -1e-7f)));
    EXPECT_FALSE(r.equals(Rect(1, 2, 3.001f, 4)));
    EXPECT_EQ(Rect::ZERO, Rect(0, 0, 0, 0));
}

// With a=0, b=1, c=-1, d=0, a point (x,y) goes to (-y,x). The corners of (0,0,2,1) map to (0,0),
// (0,2), (-1,0) and (-1,2), whose bounding box is (-1,0,1,2).
TEST(AffineTransform, RectUnderQuarterTurnIsBoundingBoxOfTurnedCorners) {
    const engine::AffineTransform quarterTurn = engine::AffineTransformMake(0, 1, -1, 0, 0, 0);
    EXPECT_EQ(engine::RectApplyAffineTransform(Rect(0, 0, 2, 1), quarterTurn), Rect(-1, 0, 1, 2));
}

// With scale first, (1,1) becomes (2,2) and then (12,2). With shift first it becomes (11,1) and
// then (22,2).
TEST(AffineTransform, ConcatAppliesFirstOperandFirst) {
    const auto scale = engine::AffineTransformMake(2, 0, 0, 2, 0, 0);
    const auto shift = engine::AffineTransformMake(1, 0, 0, 1, 10, 0);
    const Vec2 p(1, 1);
    EXPECT_EQ(engine::PointApplyAffineTransform(p, engine::AffineTransformConcat(scale, shift)),
              Vec2(12, 2));
    EXPECT_EQ(engine::PointApplyAffineTransform(p, engine::AffineTransformConcat(shift, scale)),
              Vec2(22, 2));
}

TEST(AffineTransform, InvertUndoesTheTransform) {
    const auto t = engine::AffineTransformMake(2, 1, -1, 3, 5, -7);
    const auto inv = engine::AffineTransformInvert(t);
    const Vec2 back =
        engine::PointApplyAffineTransform(engine::PointApplyAffineTransform(Vec2(3, 4), t), inv);
    EXPECT_NEAR(back.x, 3, 1e-5);
    EXPECT_NEAR(back.y, 4, 1e-5);
}

TEST(AffineTransform, FromMat4TakesTheTwoDimensionalPart) {
    // The arguments 1, 2, 5 and 3, 4, 6 must come out as a, c, tx and b, d, ty. The 9s fill the z
    // row and column and must not reach the result.
    engine::Mat4 m(1, 2, 9, 5, 3, 4, 9, 6, 9, 9, 9, 9, 0, 0, 0, 1);
    const auto t = engine::Mat4ToAffineTransform(m);
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_EQ(t.b, 3.0f);
    EXPECT_EQ(t.c, 2.0f);
    EXPECT_EQ(t.d, 4.0f);
    EXPECT_EQ(t.tx, 5.0f);
    EXPECT_EQ(t.ty, 6.0f);
}

TEST(AffineTransform, RectApplyTransformBoundsTheMatrixImage) {
    engine::Mat4 m;
    engine::Mat4::createScale(2, -1, 1, &m);
    // m[12] acts as the x translation, as the expected result shows. x maps to 2x + 100, spanning
    // 100..120, and y maps to -y, spanning -5..0, which gives (100,-5,20,5).
    m.m[12] = 100;
    EXPECT_EQ(engine::RectApplyTransform(Rect(0, 0, 10, 5), m), Rect(100, -5, 20, 5));
}

}  // namespace
