#pragma once
// Writes one depth over the whole viewport, leaving the colour buffer alone and the depth
// test, depth function and depth writes as it found them. The depth is given like a
// normalised device z (-1 near, 1 far); the brush writes what a full-screen quad at that z
// would, but with a depth clear confined to the viewport: a quad costs a fragment for every
// pixel each frame. Brushes that also paint colour (the colour brush) draw the quad.
//
// Main thread only.

#include "engine/scene/CameraBackgroundBrush.h"

#include <cstdint>

namespace engine {

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
  public:
    // Autoreleased; null when it cannot be allocated or its program is missing.
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    // Lays out the quad.
    bool init() override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }

  protected:
    CameraBackgroundDepthBrush() = default;

    // The depth-only brush: a scissored depth clear.
    void clearDepth();
    // The full-screen quad through the "ShaderCameraClear" program (taken at the first draw).
    void drawQuad();

    // Position, colour and texture coordinates: 24 bytes a vertex.
    struct QuadVertex {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };

    float _depth = 0.0f;
    // Whether the colour buffer is written too (the colour brush).
    bool _clearColor = false;
    // Top left, bottom left, top right, bottom right.
    QuadVertex _quad[4] = {};
};

}  // namespace engine
