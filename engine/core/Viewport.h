#pragma once
// A GL viewport rectangle: left, bottom, width and height.

namespace engine {

class Viewport {
  public:
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 1.0f;
    float height = 1.0f;

    // (0, 0, 1, 1).
    constexpr Viewport() = default;
    constexpr Viewport(float l, float b, float w, float h)
        : left(l), bottom(b), width(w), height(h) {}
};

}  // namespace engine
