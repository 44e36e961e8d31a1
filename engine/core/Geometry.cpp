/*
 * Compares sizes and rectangles within an epsilon, tests point containment and rectangle overlap,
 * and parses "{a,b}" and "{{x,y},{w,h}}" text into points, sizes and rectangles. splitBracedPair
 * checks the braces and commas, and readBracedPair converts its two pieces to floats. Each string
 * parser returns the type's ZERO value for any malformed text.
 */
#include "engine/core/Geometry.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Utils.h"

#include <cmath>

namespace engine {

Size& Size::operator=(const Vec2& point) {
    width = point.x;
    height = point.y;
    return *this;
}

bool Size::equals(const Size& s) const {
    // Each component must differ by less than MATH_FLOAT_EPSILON, so small rounding differences
    // still compare equal.
    return std::fabs(width - s.width) < MATH_FLOAT_EPSILON &&
           std::fabs(height - s.height) < MATH_FLOAT_EPSILON;
}

void Rect::setRect(float x, float y, float width, float height) {
    origin.set(x, y);
    size.setSize(width, height);
}

bool Rect::equals(const Rect& rect) const {
    return origin.equals(rect.origin) && size.equals(rect.size);
}

bool Rect::containsPoint(const Vec2& point) const {
    // Every edge is inclusive, so a point lying exactly on the max edge counts as inside.
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& rect) const {
    // Rectangles that only touch along an edge still intersect. Only a strict gap on one axis
    // separates them.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() ||
             getMaxY() < rect.getMinY() || rect.getMaxY() < getMinY());
}

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    if (text.empty()) {
        return false;
    }
    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || right < left) {
        return false;
    }
    // Only the text between the first "{" and the first "}" is used, so "x{1,2}y" gives "1,2".
    const std::string inner = text.substr(left + 1, right - left - 1);
    // A brace inside the pair rejects the text, as in "{{1,2}", whose inner part is "{1,2".
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }

    size_t start = 0;
    for (;;) {
        const size_t comma = inner.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(inner.substr(start));
            break;
        }
        pieces.push_back(inner.substr(start, comma - start));
        start = comma + 1;
    }

    // Exactly two non-empty pieces are required. "{1,2,3}" and "{1,}" both fail and leave pieces
    // empty.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

namespace {

// Both numbers of a "{a,b}" text, or false.
bool readBracedPair(const std::string& text, float* first, float* second) {
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) {
        return false;
    }
    *first = static_cast<float>(utils::atof(pieces[0].c_str()));
    *second = static_cast<float>(utils::atof(pieces[1].c_str()));
    return true;
}

}  // namespace

Vec2 PointFromString(const std::string& text) {
    Vec2 point;
    if (!readBracedPair(text, &point.x, &point.y)) {
        return Vec2::ZERO;
    }
    return point;
}

Size SizeFromString(const std::string& text) {
    Size size;
    if (!readBracedPair(text, &size.width, &size.height)) {
        return Size::ZERO;
    }
    return size;
}

Rect RectFromString(const std::string& text) {
    if (text.empty()) {
        return Rect::ZERO;
    }
    // The content runs from the first "{" to the third "}", which closes the outer pair.
    const size_t left = text.find('{');
    size_t right = text.find('}');
    // For "{{1,2},{3,4}}" the third "}" is at index 12, so the content is "{1,2},{3,4}".
    for (int i = 0; i < 2 && right != std::string::npos; ++i) {
        right = text.find('}', right + 1);
    }
    if (left == std::string::npos || right == std::string::npos || right < left) {
        return Rect::ZERO;
    }
    const std::string content = text.substr(left + 1, right - left - 1);

    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) {
        return Rect::ZERO;
    }
    // The first comma after the first "}" separates the origin pair from the size pair. In the
    // example above, pointEnd is 4 and the comma is at 5.
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) {
        return Rect::ZERO;
    }

    Rect rect;
    if (!readBracedPair(content.substr(0, comma), &rect.origin.x, &rect.origin.y) ||
        !readBracedPair(content.substr(comma + 1), &rect.size.width, &rect.size.height)) {
        return Rect::ZERO;
    }
    return rect;
}

}  // namespace engine
