#pragma once
// What a camera clears its background with before its pass. The base brush clears nothing;
// CameraBackgroundDepthBrush writes one depth over the viewport (the default camera's brush,
// depth 1).
//
// Main thread only.

#include "engine/core/Ref.h"

namespace engine {

class Camera;
class CameraBackgroundDepthBrush;

class CameraBackgroundBrush : public Ref {
  public:
    enum class BrushType { NONE = 0, DEPTH = 1 };

    // A brush that clears nothing; autoreleased, null when it cannot be allocated.
    static CameraBackgroundBrush* createNoneBrush();
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 1.0f);

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    // Clears the camera's viewport; nothing in the base.
    virtual void drawBackground(Camera* camera) { (void)camera; }
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

  protected:
    CameraBackgroundBrush() = default;
};

}  // namespace engine
