/*
 * Holds the helpers that painters share: typed lookups over the text values of Params, the named
 * colour themes, suit shapes built by uniting circles and polygons, and a deterministic hash for
 * variations. Each shape is built around the caller's centre and scaled by one size, so the same
 * code draws a suit at any place and size.
 */
#include "tools/art/Painters.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace art {

std::string Params::text(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

// A missing key gives the fallback. A present non-numeric value gives 0 through atoi, and
// "1.500000" gives 1.
int Params::integer(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    return it == _values.end() ? fallback : std::atoi(it->second.c_str());
}

// An absent key reads as empty text, which gives an empty list rather than one empty line.
std::vector<std::string> Params::lines(const std::string& key) const {
    std::vector<std::string> out;
    std::istringstream in(text(key));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each theme is top, bottom, border and text colour. Any unknown name, including an empty one,
// falls through to grey.
Theme theme(const std::string& name) {
    if (name == "orange") return {rgb(0xFFC15A), rgb(0xE8731C), rgb(0x8A3B00), rgb(0xFFFFFF)};
    if (name == "blue") return {rgb(0x74C8FF), rgb(0x1F74CC), rgb(0x0B3A70), rgb(0xFFFFFF)};
    if (name == "green") return {rgb(0x97E36E), rgb(0x2F9A3A), rgb(0x1A5A20), rgb(0xFFFFFF)};
    if (name == "red") return {rgb(0xFF8F80), rgb(0xD03030), rgb(0x7A0A0A), rgb(0xFFFFFF)};
    if (name == "purple") return {rgb(0xD0A6FF), rgb(0x7E44CF), rgb(0x3C1670), rgb(0xFFFFFF)};
    if (name == "gold") return {rgb(0xFFE48A), rgb(0xE0A510), rgb(0x7A5200), rgb(0xFFFFFF)};
    if (name == "dark")
        return {rgb(0x3A3A3A, 0.85f), rgb(0x101010, 0.85f), rgb(0xD8B060), rgb(0xFFF2C0)};
    // grey: also the look of every disabled button
    return {rgb(0xDADADA), rgb(0x9C9C9C), rgb(0x5C5C5C), rgb(0xF4F4F4)};
}

namespace {

// Mirrors about the horizontal line y = axis. The distance is sampled at the reflected point and
// the bounds swap ends, so a box from y 4 to 8 flipped about 10 covers 12 to 16.
Shape flippedVertically(const Shape& s, float axis) {
    const Box& b = s.bounds;
    return {[d = s.distance, axis](float x, float y) { return d(x, 2 * axis - y); },
            {b.x0, 2 * axis - b.y1, b.x1, 2 * axis - b.y0}};
}

// Two circles of radius 0.27 s sit 0.235 s left and right of centre and 0.2 s above it. A triangle
// starting 0.1 s above centre points down to 0.5 s below.
Shape heart(float cx, float cy, float s) {
    const float r = 0.27f * s;
    Shape lobes =
        unite(circle(cx - 0.235f * s, cy - 0.2f * s, r), circle(cx + 0.235f * s, cy - 0.2f * s, r));
    Shape point = polygon(
        {{cx - 0.49f * s, cy - 0.1f * s}, {cx + 0.49f * s, cy - 0.1f * s}, {cx, cy + 0.5f * s}});
    return unite(lobes, point);
}

}  // namespace

Shape suitShape(int suit, float cx, float cy, float size) {
    const float s = size;
    switch (suit) {
        case 1: {  // spade: an upside-down heart over a flared stem
            // The heart is drawn at 0.82 of full size and flipped about its own centre. This turns
            // its point upward to form the spade's leaf.
            Shape leaf = flippedVertically(heart(cx, cy - 0.1f * s, 0.82f * s), cy - 0.1f * s);
            Shape stem = polygon({{cx, cy + 0.05f * s},
                                  {cx + 0.2f * s, cy + 0.5f * s},
                                  {cx - 0.2f * s, cy + 0.5f * s}});
            return unite(leaf, stem);
        }
        case 2:
            return heart(cx, cy + 0.02f * s, s);
        case 3: {  // club: three balls and a stem
            const float r = 0.215f * s;
            Shape balls = unite(circle(cx, cy - 0.27f * s, r),
                                unite(circle(cx - 0.245f * s, cy + 0.05f * s, r),
                                      circle(cx + 0.245f * s, cy + 0.05f * s, r)));
            // A small centre circle fills the gap where the three balls meet.
            balls = unite(balls, circle(cx, cy - 0.02f * s, 0.12f * s));
            Shape stem = polygon({{cx, cy - 0.05f * s},
                                  {cx + 0.19f * s, cy + 0.5f * s},
                                  {cx - 0.19f * s, cy + 0.5f * s}});
            return unite(balls, stem);
        }
        // Suit 4 and any other value fall here and draw a diamond.
        default:
            return polygon({{cx, cy - 0.5f * s},
                            {cx + 0.37f * s, cy},
                            {cx, cy + 0.5f * s},
                            {cx - 0.37f * s, cy}});
    }
}

Color suitColor(int suit) { return (suit == 2 || suit == 4) ? rgb(0xD11A1A) : rgb(0x1A1A1A); }

// Each input in turn is xor-ed into the state, then multiplied and mixed with shifts, so the
// result depends only on the three integers.
float hash01(int a, int b, int c) {
    uint32_t h = 2166136261u;
    for (int v : {a, b, c}) {
        h ^= static_cast<uint32_t>(v);
        h *= 16777619u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
    }
    // Only the low 24 bits are kept, so the division by 2^24 is exact in a float. The largest
    // result, (2^24 - 1) / 2^24, stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

}  // namespace art
