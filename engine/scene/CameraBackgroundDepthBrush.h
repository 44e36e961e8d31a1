#pragma once
// Writes one depth over the whole viewport with a full-screen quad, leaving the colour buffer
// alone (colour writes off) and the depth test, depth function and depth writes as it found
// them.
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
    // Takes the shared state of the "ShaderCameraClear" program and lays out the quad.
    bool init() override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }

  protected:
    CameraBackgroundDepthBrush() = default;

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
