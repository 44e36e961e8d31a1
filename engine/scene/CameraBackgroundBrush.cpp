/*
 * Factories for the base brushes: a none brush, initialised and autoreleased here, and a depth
 * brush made by CameraBackgroundDepthBrush::create.
 */
#include "engine/scene/CameraBackgroundBrush.h"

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

}  // namespace engine
