/*
 * Answers Device's platform questions on Linux. The screen density is worked out once from the
 * platform profile unless DDZ_DPI overrides it. The accelerometer calls are passed to the shared
 * AccelerometerDispatcher. Text is drawn by an installed drawer when one is set, and by the system
 * font renderer otherwise.
 */
#include "engine/platform/linux/Device.h"

#include <cerrno>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/platform/linux/AccelerometerDispatcher.h"
#include "engine/platform/linux/EscapedText.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/platform/linux/SystemFontRenderer.h"

namespace engine {
namespace {

constexpr long kMaxDPI = 10000;

Device::TextDrawer& installedDrawer() {
    static Device::TextDrawer drawer;
    return drawer;
}

SystemFontRenderer& systemFontRenderer() {
    static SystemFontRenderer renderer;
    return renderer;
}

// $DDZ_DPI's density, or 0 when it is unset or not a density (logged).
int densityFromEnvironment(int fallback) {
    const char* text = std::getenv("DDZ_DPI");
    // An unset or empty variable means no override, and nothing is logged.
    if (!text || !*text) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Only a whole decimal number from 1 to kMaxDPI counts: "300" gives 300, while "300dpi" (text
    // left after the digits), "0" and out-of-range values are logged and ignored.
    if (errno != 0 || *end != '\0' || value < 1 || value > kMaxDPI) {
        log("Device: DDZ_DPI \"%s\" is not a density; using %d", escapeForLog(text).c_str(),
            fallback);
        return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

int Device::densityOf(const PlatformProfile& profile) {
    const int perPoint = profile.idiom() == PlatformProfile::Idiom::Tablet ? kTabletDPI : kPhoneDPI;
    // The cast truncates, so a content scale of 1.5 gives one and a half times the per-point
    // density, rounded down.
    const int density = static_cast<int>(profile.contentScale() * static_cast<float>(perPoint));
    const int asked = densityFromEnvironment(density);
    return asked > 0 ? asked : density;
}

int Device::getDPI() {
    // Computed on the first call only, so DDZ_DPI and the profile are read once per process.
    static const int dpi = densityOf(PlatformProfile::current());
    return dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled) {
    AccelerometerDispatcher::getInstance()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    AccelerometerDispatcher::getInstance()->setAccelerometerInterval(interval);
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& definition,
                                   TextAlign align, int& width, int& height,
                                   bool& hasPremultipliedAlpha) {
    const TextDrawer& drawer = installedDrawer();
    if (drawer) {
        return drawer(text, definition, align, width, height, hasPremultipliedAlpha);
    }
    return systemFontRenderer().drawText(text, definition, align, width, height,
                                         hasPremultipliedAlpha);
}

void Device::setTextDrawer(TextDrawer drawer) {
    // An empty drawer sends text back to the system font renderer. SystemTextDrawer is then handed
    // getTextureDataForText, so its calls go through this choice.
    installedDrawer() = std::move(drawer);
    SystemTextDrawer::install(&Device::getTextureDataForText);
}

}  // namespace engine
