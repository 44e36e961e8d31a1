#pragma once
// Sizes and rectangles in design points, and the parsers that read points, sizes and
// rectangles written as "{x,y}" and "{{x,y},{w,h}}" in property lists and sprite sheets.

#include "engine/core/Vec2.h"

#include <string>
#include <vector>

namespace engine {

class Size {
  public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // x as width, y as height.
    constexpr Size(const Vec2& point) : width(point.x), height(point.y) {}
    Size& operator=(const Vec2& point);

    void setSize(float w, float h) {
        width = w;
        height = h;
    }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    // Division by zero gives infinite components.
    Size operator/(float a) const { return Size(width / a, height / a); }
    // Exact equality; use equals() for the tolerant comparison.
    bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    bool operator!=(const Size& s) const { return !(*this == s); }

    // True when both components differ by less than MATH_FLOAT_EPSILON.
    bool equals(const Size& s) const;

    static const Size ZERO;
};

class Rect {
  public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}

    void setRect(float x, float y, float width, float height);

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    float getMaxY() const { return origin.y + size.height; }

    // Origins equal by Vec2::equals and both size components within MATH_FLOAT_EPSILON.
    bool equals(const Rect& rect) const;
    bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator!=(const Rect& r) const { return !(*this == r); }

    // Edges included.
    bool containsPoint(const Vec2& point) const;
    // False only when one rectangle lies strictly beyond an edge of the other: rectangles
    // touching along an edge or at a corner intersect.
    bool intersectsRect(const Rect& rect) const;

    static const Rect ZERO;
};

inline constexpr Size Size::ZERO{0.0f, 0.0f};
inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

// Splits "{a,b}" into its two pieces (characters outside the first braces are ignored, the
// pieces are not trimmed). False, with pieces emptied, unless there are exactly two
// non-empty pieces and no brace between the first "{" and the first "}".
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);

// "{x,y}"; (0, 0) when the text does not parse.
Vec2 PointFromString(const std::string& text);
// "{w,h}"; Size::ZERO when the text does not parse.
Size SizeFromString(const std::string& text);
// "{{x,y},{w,h}}"; Rect::ZERO when the text does not parse.
Rect RectFromString(const std::string& text);

}  // namespace engine
