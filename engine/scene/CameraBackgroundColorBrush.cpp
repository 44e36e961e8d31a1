/*
 * Makes colour brushes on top of the depth brush: create sets the depth before init, init marks
 * the brush to clear colour, and setColor turns the float colour into bytes written to every
 * vertex of the brush's quad.
 */
#include "engine/scene/CameraBackgroundColorBrush.h"

#include <new>

namespace engine {

namespace {
uint8_t toByte(float channel) {
    // NaN and values at or below 0 give 0, 1 or more gives 255, and others round: 0.5 gives 128.
    if (!(channel > 0.0f)) return 0;
    if (channel >= 1.0f) return 255;
    return static_cast<uint8_t>(channel * 255.0f + 0.5f);
}
}  // namespace

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth) {
    CameraBackgroundColorBrush* brush = new (std::nothrow) CameraBackgroundColorBrush();
    if (!brush) return nullptr;
    brush->_depth = depth;
    if (!brush->init()) {
        // Freed directly, since it was never autoreleased.
        delete brush;
        return nullptr;
    }
    brush->setColor(color);
    brush->autorelease();
    return brush;
}

bool CameraBackgroundColorBrush::init() {
    if (!CameraBackgroundDepthBrush::init()) return false;
    _clearColor = true;
    return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color) {
    _color = color;
    for (QuadVertex& vertex : _quad) {
        vertex.r = toByte(color.r);
        vertex.g = toByte(color.g);
        vertex.b = toByte(color.b);
        vertex.a = toByte(color.a);
    }
}

}  // namespace engine
