/*
 * Implements the signed-distance shapes, the paints and the premultiplied float canvas. Each shape
 * builder returns a distance lambda and a bounding box, and the combinators wrap the lambdas of
 * other shapes. Canvas turns a distance into coverage as 0.5 minus the distance, clamped to 0..1
 * at each pixel centre. fill, stroke, shadow and drawScaled visit only the pixels of a box padded
 * by one pixel, so a box that is too small cuts the drawing off. Colours reach blend with straight
 * alpha and are stored premultiplied; toRGBA8 divides the alpha back out.
 */
#include "tools/art/Canvas.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

float length(float x, float y) { return std::sqrt(x * x + y * y); }

Box unionBox(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The pixel range [first, last) of a box on one axis of a canvas.
void pixelRange(float lo, float hi, int size, int* first, int* last) {
    *first = std::max(0, static_cast<int>(std::floor(lo)) - 1);
    *last = std::min(size, static_cast<int>(std::ceil(hi)) + 1);
}

}  // namespace

// For example, 0xFF8000 gives r = 1, g = 128/255 ≈ 0.502 and b = 0.
Color rgb(uint32_t hex, float alpha) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
            static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
            alpha};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside 0..1 extrapolate.
Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color shade(const Color& c, float amount) {
    const Color target = amount >= 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
    return mix(c, target, std::fabs(amount));
}

Color withAlpha(const Color& c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Paint solid(const Color& c) {
    return [c](float, float) { return c; };
}

// With y0 = 0 and y1 = 100, a point at y = 25 gets the colour a quarter of the way from top to
// bottom; points above y0 or below y1 keep the end colours.
Paint verticalGradient(const Color& top, const Color& bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

Paint horizontalGradient(const Color& left, const Color& right, float x0, float x1) {
    return [=](float x, float) { return mix(left, right, clamp01((x - x0) / (x1 - x0))); };
}

// The distance from `at` divided by the radius gives the mix factor, which reaches 1 at the radius
// and stays there.
Paint radialGradient(const Color& centre, const Color& edge, Point at, float radius) {
    return [=](float x, float y) {
        return mix(centre, edge, clamp01(length(x - at.x, y - at.y) / radius));
    };
}

Shape rectangle(float x, float y, float w, float h) { return roundedRect(x, y, w, h, 0); }

// The radius is capped at half the shorter side. The distance is that of the rectangle shrunk by r
// on each side, minus r. Outside, it is the length of the positive overshoot; inside, it is the
// larger of qx and qy. For a 10x10 box at (0, 0) with r = 0, (5, 5) gives -5 and (12, 5) gives qx
// = 2 and so 2.
Shape roundedRect(float x, float y, float w, float h, float radius) {
    const float r = std::min(radius, std::min(w, h) * 0.5f);
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    const float hx = w * 0.5f - r, hy = h * 0.5f - r;
    return {[=](float px, float py) {
                const float qx = std::fabs(px - cx) - hx;
                const float qy = std::fabs(py - cy) - hy;
                return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                       std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x, y, x + w, y + h}};
}

Shape circle(float cx, float cy, float r) {
    return {[=](float px, float py) { return length(px - cx, py - cy) - r; },
            {cx - r, cy - r, cx + r, cy + r}};
}

// The distance is approximated as k0(k0-1)/k1. For rx = ry = 10 and the point (20, 0), k0 = 2 and
// k1 = 0.2, which gives 10, the exact distance.
Shape ellipse(float cx, float cy, float rx, float ry) {
    return {[=](float px, float py) {
                const float x = px - cx, y = py - cy;
                const float k0 = length(x / rx, y / ry);
                const float k1 = length(x / (rx * rx), y / (ry * ry));
                // At the centre both k0 and k1 are 0, so the negative of the smaller radius is
                // returned instead of dividing by zero.
                if (k1 == 0) return -std::min(rx, ry);
                return k0 * (k0 - 1.0f) / k1;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

// points[0] is read first, so the list must not be empty. The box is the vertices' extent, and
// fill pads it by one pixel.
Shape polygon(std::vector<Point> points) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) box = unionBox(box, {p.x, p.y, p.x, p.y});
    return {[points](float px, float py) {
                // Distance to the nearest edge, negative when the winding says inside.
                float best = 1e30f;
                bool inside = false;
                const size_t n = points.size();
                // j trails i by one and starts at the last point, so the closing edge from the
                // last point back to the first is also measured.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const Point& a = points[i];
                    const Point& b = points[j];
                    const float ex = b.x - a.x, ey = b.y - a.y;
                    const float wx = px - a.x, wy = py - a.y;
                    const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
                    best = std::min(best, length(wx - ex * t, wy - ey * t));
                    // This is an even-odd crossing test: the edge counts when it straddles py and
                    // its crossing lies right of px. The straddle check keeps ey nonzero in the
                    // division.
                    if ((a.y > py) != (b.y > py) && px < ex * (py - a.y) / ey + a.x)
                        inside = !inside;
                }
                return inside ? -best : best;
            },
            box};
}

// The box is the segment's extent grown by half the width.
Shape capsule(Point a, Point b, float width) {
    const float r = width * 0.5f;
    return {
        [=](float px, float py) {
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float wx = px - a.x, wy = py - a.y;
            const float len2 = ex * ex + ey * ey;
            // When a equals b, len2 is 0, so t is 0 and the shape becomes a circle of radius r at
            // a.
            const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
            return length(wx - ex * t, wy - ey * t) - r;
        },
        Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.grown(
            r)};
}

// The minimum of the two distances is inside either shape, and the union box holds both.
Shape unite(const Shape& a, const Shape& b) {
    return {[da = a.distance, db = b.distance](float x, float y) {
                return std::min(da(x, y), db(x, y));
            },
            unionBox(a.bounds, b.bounds)};
}

// The maximum of the two distances is inside both shapes, and the box is the overlap of the two
// boxes.
Shape intersect(const Shape& a, const Shape& b) {
    return {[da = a.distance, db = b.distance](float x, float y) {
                return std::max(da(x, y), db(x, y));
            },
            Box{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
                std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)}};
}

// max(da, -db) is inside a and outside b. Removing b can only shrink a, so a's box is kept.
Shape subtract(const Shape& a, const Shape& b) {
    return {[da = a.distance, db = b.distance](float x, float y) {
                return std::max(da(x, y), -db(x, y));
            },
            a.bounds};
}

// Only growing enlarges the box; when shrinking, the original box still holds the smaller shape.
Shape offset(const Shape& s, float by) {
    return {[d = s.distance, by](float x, float y) { return d(x, y) - by; },
            s.bounds.grown(std::max(by, 0.0f))};
}

// The query point is mapped back through the inverse transform, and the distance is multiplied by
// scale so it stays in output pixels. For a unit circle at the origin with scale 2 and shift (10,
// 10), the point (14, 10) maps to (2, 0), whose distance 1 becomes 2.
Shape transformed(const Shape& s, float scale, Point shift) {
    const Box& b = s.bounds;
    return {[d = s.distance, scale, shift](float x, float y) {
                return d((x - shift.x) / scale, (y - shift.y) / scale) * scale;
            },
            {b.x0 * scale + shift.x, b.y0 * scale + shift.y, b.x1 * scale + shift.x,
             b.y1 * scale + shift.y}};
}

// Reflecting x as 2*axis - x swaps the box's edges, so the new x0 comes from the old x1.
Shape mirrored(const Shape& s, float axis) {
    const Box& b = s.bounds;
    return {[d = s.distance, axis](float x, float y) { return d(2 * axis - x, y); },
            {2 * axis - b.x1, b.y0, 2 * axis - b.x0, b.y1}};
}

// With y pointing down, a positive angle turns clockwise on screen. The box is rebuilt from the
// four turned corners, so it can be looser than the shape.
Shape rotated(const Shape& s, float degrees, Point about) {
    const float rad = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad);
    // The turned box holds the box's four corners turned.
    const Box& b = s.bounds;
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (Point p : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
        const float x = about.x + (p.x - about.x) * c - (p.y - about.y) * sn;
        const float y = about.y + (p.x - about.x) * sn + (p.y - about.y) * c;
        box = unionBox(box, {x, y, x, y});
    }
    return {[d = s.distance, c, sn, about](float x, float y) {
                const float dx = x - about.x, dy = y - about.y;
                // This applies the inverse rotation (by -degrees) to the query point, so the
                // original distance function can be reused.
                return d(about.x + dx * c + dy * sn, about.y - dx * sn + dy * c);
            },
            box};
}

// The pixels start as Color{}, all zero, which is fully transparent.
Canvas::Canvas(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height) {}

// This is the source-over operator with a premultiplied destination. For example, opaque red at
// coverage 0.5 over a transparent pixel gives (0.5, 0, 0, 0.5). No bounds check is made, so
// callers keep x and y inside the canvas.
void Canvas::blend(int x, int y, const Color& straight, float coverage) {
    const float a = straight.a * coverage;
    if (a <= 0) return;
    Color& d = _pixels[static_cast<size_t>(y) * _width + x];
    const float keep = 1.0f - a;
    d.r = straight.r * a + d.r * keep;
    d.g = straight.g * a + d.g * keep;
    d.b = straight.b * a + d.b * keep;
    d.a = a + d.a * keep;
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
    int x0, x1, y0, y1;
    pixelRange(shape.bounds.x0, shape.bounds.x1, _width, &x0, &x1);
    pixelRange(shape.bounds.y0, shape.bounds.y1, _height, &y0, &y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // A pixel centre on the outline gets coverage 0.5, a distance of -0.2 gives 0.7, and
            // -0.5 or deeper gives full coverage. Opacity then scales the coverage.
            const float coverage = clamp01(0.5f - shape.distance(px, py));
            if (coverage > 0) blend(x, y, paint(px, py), coverage * opacity);
        }
    }
}

// The band |d| - half is at most 0 within half the width on either side of the outline, and its
// box is the shape's box grown by that half.
void Canvas::stroke(const Shape& shape, float width, const Paint& paint, float opacity) {
    const float half = width * 0.5f;
    Shape band{[d = shape.distance, half](float x, float y) { return std::fabs(d(x, y)) - half; },
               shape.bounds.grown(half)};
    fill(band, paint, opacity);
}

// The box is grown by blur and shifted by (dx, dy), and each sample point is shifted back before
// the distance is taken. The factor t is smoothed as t²(3-2t): with blur 4, d = 0 gives 0.5, and d
// = -2 or less gives full strength.
void Canvas::shadow(const Shape& shape, float dx, float dy, float blur, const Color& color) {
    int x0, x1, y0, y1;
    const Box box = shape.bounds.grown(blur);
    pixelRange(box.x0 + dx, box.x1 + dx, _width, &x0, &x1);
    pixelRange(box.y0 + dy, box.y1 + dy, _height, &y0, &y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = shape.distance(static_cast<float>(x) + 0.5f - dx,
                                           static_cast<float>(y) + 0.5f - dy);
            const float t = clamp01(0.5f - d / blur);
            blend(x, y, color, t * t * (3 - 2 * t));
        }
    }
}

// The mask is row-major with maskWidth values per row and must hold maskWidth*maskHeight values.
// Mask pixels that fall outside the canvas are skipped, so the mask may hang off any edge.
void Canvas::fillMask(const std::vector<float>& mask, int maskWidth, int maskHeight, int x, int y,
                      const Paint& paint) {
    for (int my = 0; my < maskHeight; ++my) {
        const int cy = y + my;
        if (cy < 0 || cy >= _height) continue;
        for (int mx = 0; mx < maskWidth; ++mx) {
            const int cx = x + mx;
            if (cx < 0 || cx >= _width) continue;
            const float coverage = mask[static_cast<size_t>(my) * maskWidth + mx];
            if (coverage > 0)
                blend(cx, cy, paint(static_cast<float>(cx) + 0.5f, static_cast<float>(cy) + 0.5f),
                      coverage);
        }
    }
}

void Canvas::draw(const Canvas& other, float x, float y, float scale, float opacity) {
    drawScaled(other, x, y, scale, scale, opacity);
}

// Each axis gets its own scale, the target size divided by the source size; for example, 20 pixels
// wide into 60 gives 3.
void Canvas::drawStretched(const Canvas& other, float x, float y, float w, float h) {
    drawScaled(other, x, y, w / static_cast<float>(other.width()),
               h / static_cast<float>(other.height()), 1.0f);
}

void Canvas::drawScaled(const Canvas& other, float x, float y, float scaleX, float scaleY,
                        float opacity) {
    const float w = static_cast<float>(other.width()) * scaleX;
    const float h = static_cast<float>(other.height()) * scaleY;
    int x0, x1, y0, y1;
    pixelRange(x, x + w, _width, &x0, &x1);
    pixelRange(y, y + h, _height, &y0, &y1);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            // The source point under this pixel's centre, in source pixel centres.
            const float sx = (static_cast<float>(px) + 0.5f - x) / scaleX - 0.5f;
            const float sy = (static_cast<float>(py) + 0.5f - y) / scaleY - 0.5f;
            // Samples more than half a pixel beyond the source are skipped, so the drawn area ends
            // at the source's outer pixel edges.
            if (sx < -0.5f || sy < -0.5f || sx > static_cast<float>(other.width()) - 0.5f ||
                sy > static_cast<float>(other.height()) - 0.5f)
                continue;
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const float fx = sx - static_cast<float>(ix), fy = sy - static_cast<float>(iy);
            Color sum;
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k steps in x and bit 1 steps in y. The indices are clamped, so the
                // border half pixel repeats the edge pixel.
                const int cx = std::min(std::max(ix + (k & 1), 0), other.width() - 1);
                const int cy = std::min(std::max(iy + (k >> 1), 0), other.height() - 1);
                const float weight = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                const Color& c = other.at(cx, cy);
                sum.r += c.r * weight;
                sum.g += c.g * weight;
                sum.b += c.b * weight;
                sum.a += c.a * weight;
            }
            // The sum is already premultiplied, so its colour is scaled only by opacity and not by
            // alpha again as blend does.
            const float a = sum.a * opacity;
            if (a <= 0) continue;
            Color& d = _pixels[static_cast<size_t>(py) * _width + px];
            const float keep = 1.0f - a;
            d.r = sum.r * opacity + d.r * keep;
            d.g = sum.g * opacity + d.g * keep;
            d.b = sum.b * opacity + d.b * keep;
            d.a = a + d.a * keep;
        }
    }
}

// A left-to-right flipped copy is built in a temporary canvas and then drawn at scale 1 and full
// opacity.
void Canvas::drawMirrored(const Canvas& other, float x, float y) {
    Canvas flipped(other.width(), other.height());
    for (int py = 0; py < other.height(); ++py)
        for (int px = 0; px < other.width(); ++px)
            flipped._pixels[static_cast<size_t>(py) * other.width() + px] =
                other.at(other.width() - 1 - px, py);
    draw(flipped, x, y);
}

// Every pixel is visited, not just the shape's box, because everything outside the shape must
// become transparent.
void Canvas::clipTo(const Shape& shape) {
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const float coverage = clamp01(
                0.5f - shape.distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            Color& c = _pixels[static_cast<size_t>(y) * _width + x];
            c.r *= coverage;
            c.g *= coverage;
            c.b *= coverage;
            c.a *= coverage;
        }
    }
}

// In premultiplied form white is (a, a, a) and black is zero, so alpha never changes. An amount of
// -0.5 halves each colour channel.
void Canvas::shadeAll(float amount) {
    for (Color& c : _pixels) {
        const float target = amount >= 0 ? c.a : 0.0f;  // white premultiplied is (a, a, a)
        const float t = std::fabs(amount);
        c.r += (target - c.r) * t;
        c.g += (target - c.g) * t;
        c.b += (target - c.b) * t;
    }
}

// The weights sum to 1, and the grey is linear in the channels, so computing it on premultiplied
// values equals alpha times the straight grey. An amount of 1 makes each pixel fully grey.
void Canvas::desaturate(float amount) {
    for (Color& c : _pixels) {
        const float grey = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
        c.r += (grey - c.r) * amount;
        c.g += (grey - c.g) * amount;
        c.b += (grey - c.b) * amount;
    }
}

// The pixel index is y*width+x with y pointing down, so the rows come out top first. For example,
// (0.25, 0, 0, 0.5) becomes (128, 0, 0, 128).
std::vector<uint8_t> Canvas::toRGBA8() const {
    std::vector<uint8_t> out(_pixels.size() * 4);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    for (size_t i = 0; i < _pixels.size(); ++i) {
        const Color& c = _pixels[i];
        const uint8_t a = byte(c.a);
        // Any alpha below half a byte is skipped, which also avoids dividing by zero or by a tiny
        // alpha.
        if (a == 0) continue;  // fully transparent pixels are stored as zeros
        out[i * 4 + 0] = byte(c.r / c.a);
        out[i * 4 + 1] = byte(c.g / c.a);
        out[i * 4 + 2] = byte(c.b / c.a);
        out[i * 4 + 3] = a;
    }
    return out;
}

}  // namespace art
