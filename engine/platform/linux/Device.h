#pragma once
// Device services of the platform: the screen density, the accelerometer switch and
// interval, and the drawing of system-font text.
//
// getTextureDataForText is the platform's side of the renderer's SystemTextDrawer, the one
// entry point textures use for system-font labels; the director installs it, and so does
// setTextDrawer. It draws with SystemFontRenderer (FreeType and fontconfig) unless a drawer
// has been installed with setTextDrawer, which is how tests stand in for the platform.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "engine/core/Data.h"
#include "engine/renderer/FontDefinition.h"
#include "engine/renderer/SystemTextDrawer.h"

namespace engine {

class PlatformProfile;

class Device {
  public:
    using TextAlign = SystemTextDrawer::TextAlign;

    using TextDrawer =
        std::function<Data(const char* text, const FontDefinition& definition, TextAlign align,
                           int& width, int& height, bool& hasPremultipliedAlpha)>;

    // Dots per inch of one point at scale 1: a phone's screen and a tablet's.
    static constexpr int kPhoneDPI = 163;
    static constexpr int kTabletDPI = 132;

    // Dots per inch of the screen, worked out on the first call (densityOf the process's
    // profile) and kept for the process.
    static int getDPI();
    // The density of the profile's screen: its scale × 132 on a tablet, × 163 on a phone, the
    // product truncated (a phone at scale 2 has 326, a tablet at scale 2 264). $DDZ_DPI, when
    // it holds a whole number from 1 to 10000, answers instead; another value is logged and
    // ignored.
    static int densityOf(const PlatformProfile& profile);

    // Switches the shared AccelerometerDispatcher on or off.
    static void setAccelerometerEnabled(bool isEnabled);
    // The shared AccelerometerDispatcher's sample interval, in seconds.
    static void setAccelerometerInterval(float interval);

    // Draws `text` into premultiplied RGBA8888 pixels (red first, top row first),
    // width × height × 4 bytes, and sets the size in pixels and the premultiplied flag.
    // Empty when nothing can be drawn (null or empty text among others); the output arguments
    // are then untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& definition,
                                      TextAlign align, int& width, int& height,
                                      bool& hasPremultipliedAlpha);

    // Installs the drawing used by getTextureDataForText, and getTextureDataForText as the
    // renderer's system-text drawing; an empty function removes the former and brings the
    // system-font drawing back.
    static void setTextDrawer(TextDrawer drawer);
};

}  // namespace engine
