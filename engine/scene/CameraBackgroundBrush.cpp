#include "engine/scene/CameraBackgroundBrush.h"

#include "engine/renderer/GLProgramState.h"
#include "engine/scene/CameraBackgroundColorBrush.h"
#include "engine/scene/CameraBackgroundDepthBrush.h"

#include <new>

namespace engine {

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush() {
    CameraBackgroundBrush* brush = new (std::nothrow) CameraBackgroundBrush();
    if (!brush) return nullptr;
    brush->init();
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color,
                                                                    float depth) {
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundBrush::~CameraBackgroundBrush() = default;

}  // namespace engine
