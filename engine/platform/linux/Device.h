#pragma once
// Device services of the platform: for now only the drawing of system-font text.
//
// getTextureDataForText is the platform's side of the renderer's SystemTextDrawer, the one
// entry point textures use for system-font labels; the director installs it, and so does
// setTextDrawer. The drawing behind it (FreeType and fontconfig) belongs to the platform layer
// and is not in place yet: until it is, the call draws nothing (empty result) unless a drawer
// has been installed with setTextDrawer, which is how tests stand in for the platform.
//
// INTERIM: only the entry point and the drawer hook; the text drawing itself (FreeType,
// fontconfig and the CJK fallback) arrives with the fonts, under the same names.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "engine/core/Data.h"
#include "engine/renderer/FontDefinition.h"
#include "engine/renderer/SystemTextDrawer.h"

namespace engine {

class Device {
  public:
    using TextAlign = SystemTextDrawer::TextAlign;

    using TextDrawer =
        std::function<Data(const char* text, const FontDefinition& definition, TextAlign align,
                           int& width, int& height, bool& hasPremultipliedAlpha)>;

    // Draws `text` into premultiplied RGBA8888 pixels (red first), width × height × 4 bytes,
    // and sets the size in pixels and the premultiplied flag. Empty when nothing can be drawn;
    // the output arguments are then untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& definition,
                                      TextAlign align, int& width, int& height,
                                      bool& hasPremultipliedAlpha);

    // Installs the drawing used by getTextureDataForText, and getTextureDataForText as the
    // renderer's system-text drawing; an empty function removes the former.
    static void setTextDrawer(TextDrawer drawer);
};

}  // namespace engine
