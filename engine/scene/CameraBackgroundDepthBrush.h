#pragma once
// Writes one depth over the whole viewport, leaving the colour buffer alone and the depth
// test, depth function and depth writes as it found them. The depth is given like a
// normalised device z (-1 near, 1 far); the brush writes what a full-screen quad at that z
// would, but with a depth clear confined to the viewport: a quad costs a fragment for every
// pixel each frame.
//
// Main thread only.

#include "engine/scene/CameraBackgroundBrush.h"

namespace engine {

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
  public:
    // Autoreleased; null when it cannot be allocated.
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }

  protected:
    CameraBackgroundDepthBrush() = default;

    float _depth = 0.0f;
};

}  // namespace engine
