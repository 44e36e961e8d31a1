#pragma once
// The drawing of text in a system font, as textures need it: the renderer declares the entry
// and the platform layer fills it (Device::getTextureDataForText, installed by the director and
// whenever the platform's drawer is set).
//
// Main thread only.

#include <cstdint>

#include "engine/core/Data.h"
#include "engine/renderer/FontDefinition.h"

namespace engine {

class SystemTextDrawer {
  public:
    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal (1 left,
    // 2 right, 3 centre).
    enum class TextAlign : uint8_t {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    using DrawFunction = Data (*)(const char* text, const FontDefinition& definition,
                                  TextAlign align, int& width, int& height,
                                  bool& hasPremultipliedAlpha);

    // Draws `text` into premultiplied RGBA8888 pixels (red first), width × height × 4 bytes,
    // through the installed function, and sets the size in pixels and the premultiplied flag.
    // Empty, with a log line, when nothing is installed; the output arguments are then
    // untouched.
    static Data drawText(const char* text, const FontDefinition& definition, TextAlign align,
                         int& width, int& height, bool& hasPremultipliedAlpha);

    // Installs the platform's drawing; null removes it.
    static void install(DrawFunction draw);
};

}  // namespace engine
