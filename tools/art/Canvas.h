#pragma once
// The drawing surface of the art generator: an RGBA picture in floats, premultiplied, with
// anti-aliased shapes given as signed distances, paints (solid, gradients), and copies of one
// canvas onto another. Coordinates are pixels with y pointing down, (0, 0) the top-left corner
// of the top-left pixel; a pixel is sampled at its centre.
//
// Everything is deterministic: no clock, no shared random state. The same calls give the same
// bytes on every run.

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// A colour with straight (not premultiplied) alpha, each channel 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with an alpha of 0 to 1.
Color rgb(uint32_t hex, float alpha = 1.0f);
Color mix(const Color& a, const Color& b, float t);
// The colour made lighter (amount > 0, towards white) or darker (amount < 0, towards black).
Color shade(const Color& c, float amount);
Color withAlpha(const Color& c, float alpha);

struct Point {
    float x = 0, y = 0;
};

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Box grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// A shape: its signed distance at a point (negative inside, in pixels) and a box that holds
// every point whose distance is below 1.
struct Shape {
    std::function<float(float, float)> distance;
    Box bounds;
};

// A paint: the colour at a point.
using Paint = std::function<Color(float, float)>;

Paint solid(const Color& c);
// Top colour at y0, bottom colour at y1, clamped outside.
Paint verticalGradient(const Color& top, const Color& bottom, float y0, float y1);
Paint horizontalGradient(const Color& left, const Color& right, float x0, float x1);
// Centre colour at the centre, edge colour at the radius and beyond.
Paint radialGradient(const Color& centre, const Color& edge, Point at, float radius);

// Shapes.
Shape rectangle(float x, float y, float w, float h);
Shape roundedRect(float x, float y, float w, float h, float radius);
Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
// A closed polygon (either winding).
Shape polygon(std::vector<Point> points);
// A segment with round ends, `width` thick.
Shape capsule(Point a, Point b, float width);
Shape unite(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
// The shape grown (by > 0) or shrunk (by < 0) by a distance.
Shape offset(const Shape& s, float by);
// The shape moved, scaled about the origin and moved again: p' = p * scale + shift.
Shape transformed(const Shape& s, float scale, Point shift);
// The shape mirrored about the vertical line x = axis.
Shape mirrored(const Shape& s, float axis);
// The shape turned by `degrees` (clockwise on screen) about a point.
Shape rotated(const Shape& s, float degrees, Point about);

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }

    // Paints the shape's inside over the picture, edges anti-aliased.
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void fill(const Shape& shape, const Color& color) { fill(shape, solid(color)); }
    // Paints a band `width` wide centred on the shape's outline.
    void stroke(const Shape& shape, float width, const Paint& paint, float opacity = 1.0f);
    void stroke(const Shape& shape, float width, const Color& color) {
        stroke(shape, width, solid(color));
    }
    // A soft shadow of the shape: its inside blurred over `blur` pixels, moved by (dx, dy).
    void shadow(const Shape& shape, float dx, float dy, float blur, const Color& color);
    // Paints through a coverage mask (0 to 1 per pixel) whose top-left pixel lands on (x, y).
    void fillMask(const std::vector<float>& mask, int maskWidth, int maskHeight, int x, int y,
                  const Paint& paint);
    // Composites another canvas over this one: its pixel (0, 0) lands on (x, y), scaled by
    // `scale` (sampled bilinearly), at an opacity.
    void draw(const Canvas& other, float x, float y, float scale = 1.0f, float opacity = 1.0f);
    // The same, stretched to w x h pixels.
    void drawStretched(const Canvas& other, float x, float y, float w, float h);
    // The same, mirrored left to right.
    void drawMirrored(const Canvas& other, float x, float y);
    // Multiplies the picture's alpha (and so its colours, which are premultiplied) by the
    // shape's coverage: everything outside the shape becomes transparent.
    void clipTo(const Shape& shape);
    // Every pixel darkened or lightened (amount -1 to 1), alpha kept.
    void shadeAll(float amount);
    // Every pixel turned grey (its luminance), alpha kept.
    void desaturate(float amount);

    // 8-bit RGBA with straight alpha, rows top to bottom.
    std::vector<uint8_t> toRGBA8() const;

    // The premultiplied pixel at (x, y).
    const Color& at(int x, int y) const { return _pixels[static_cast<size_t>(y) * _width + x]; }

  private:
    void blend(int x, int y, const Color& straight, float coverage);
    void drawScaled(const Canvas& other, float x, float y, float scaleX, float scaleY,
                    float opacity);

    int _width = 0;
    int _height = 0;
    std::vector<Color> _pixels;  // premultiplied
};

}  // namespace art
