#pragma once
// A 2D affine transform: the point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).

#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"

namespace engine {

struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);

// The 2D part of a column-major matrix: a m[0], b m[1], c m[4], d m[5], tx m[12], ty m[13].
AffineTransform Mat4ToAffineTransform(const Mat4& matrix);

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);

// The transform that applies t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);

// The inverse; a singular transform gives infinite or undefined fields.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The smallest rectangle holding the four transformed corners of rect.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The bounds of the four corners of rect, as (x, y, 0, 1), transformed by the matrix.
Rect RectApplyTransform(const Rect& rect, const Mat4& matrix);

}  // namespace engine
