#pragma once
// What a camera clears its background with before its pass. The base brush clears nothing;
// CameraBackgroundDepthBrush writes one depth over the viewport (the default camera's brush,
// depth 1), CameraBackgroundColorBrush writes a colour as well.
//
// Main thread only.

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgramState.h"

namespace engine {

class Camera;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;

class CameraBackgroundBrush : public Ref {
  public:
    enum class BrushType { NONE = 0, DEPTH = 1, COLOR = 2 };

    // A brush that clears nothing; autoreleased, null when it cannot be allocated.
    static CameraBackgroundBrush* createNoneBrush();
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 1.0f);
    static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);

    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    // Clears the camera's viewport; nothing in the base.
    virtual void drawBackground(Camera* camera) { (void)camera; }
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

  protected:
    CameraBackgroundBrush() = default;

    RefPtr<GLProgramState> _glProgramState;
};

}  // namespace engine
