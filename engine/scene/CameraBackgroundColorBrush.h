#pragma once
// Writes a colour and a depth over the whole viewport.
//
// Main thread only.

#include "engine/scene/CameraBackgroundDepthBrush.h"

namespace engine {

class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
  public:
    // Autoreleased; null when it cannot be allocated or its program is missing.
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    BrushType getBrushType() const override { return BrushType::COLOR; }
    bool init() override;

    void setColor(const Color4F& color);
    const Color4F& getColor() const { return _color; }

  protected:
    CameraBackgroundColorBrush() = default;

    Color4F _color;
};

}  // namespace engine
