/*
 * Implements the 2D affine helpers: building a transform, taking one from a Mat4, applying it to
 * points and rectangles, concatenating and inverting. Rectangles are mapped by their four corners
 * and re-bounded through boundsOf, so a rotated rectangle grows to the axis-aligned box around it.
 */
#include "engine/core/AffineTransform.h"

#include "engine/core/MathUtil.h"

#include <algorithm>

namespace engine {

namespace {

// The bounding rectangle of four points.
Rect boundsOf(const Vec2 (&corners)[4]) {
    // The extremes start at the first corner rather than at infinities, so the result is always
    // built from real corner values.
    float minX = corners[0].x, maxX = corners[0].x;
    float minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

AffineTransform Mat4ToAffineTransform(const Mat4& matrix) {
    const float* m = matrix.m;
    // Column-major indices: the first two entries of columns 0 and 1 hold the linear part, and
    // column 3 holds the translation.
    return AffineTransform{m[0], m[1], m[4], m[5], m[12], m[13]};
}

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    // Double precision, then narrowed, so corners land where the rectangle functions put them.
    const double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    const double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    // Points are row vectors, so t1's matrix multiplies first. For example, t1 moving x by 5 and
    // t2 scaling by 2 give tx = 5 × 2 = 10, which is where the origin lands.
    return AffineTransform{
        t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
    // k is the reciprocal of the determinant. For example, a = 2, d = 4, tx = 6 gives k = 1/8, a'
    // = 0.5, d' = 0.25 and tx' = −24/8 = −3, which undoes x ↦ 2x + 6.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{k * t.d,
                           -k * t.b,
                           -k * t.c,
                           k * t.a,
                           k * (t.c * t.ty - t.d * t.tx),
                           k * (t.b * t.tx - t.a * t.ty)};
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float left = rect.getMinX(), right = rect.getMaxX();
    const float bottom = rect.getMinY(), top = rect.getMaxY();
    const Vec2 corners[4] = {
        PointApplyAffineTransform(Vec2(left, bottom), t),
        PointApplyAffineTransform(Vec2(right, bottom), t),
        PointApplyAffineTransform(Vec2(left, top), t),
        PointApplyAffineTransform(Vec2(right, top), t),
    };
    return boundsOf(corners);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& matrix) {
    const float left = rect.getMinX(), right = rect.getMaxX();
    const float bottom = rect.getMinY(), top = rect.getMaxY();
    const Vec2 source[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) {
        float out[3];
        // With w = 1 the matrix's translation is included, and the first two components of the
        // result are taken as they are.
        MathUtil::transformVec4(matrix.m, source[i].x, source[i].y, 0.0f, 1.0f, out);
        corners[i].set(out[0], out[1]);
    }
    return boundsOf(corners);
}

}  // namespace engine
