#include "engine/platform/linux/Device.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

Device::TextDrawer& installedDrawer() {
    static Device::TextDrawer drawer;
    return drawer;
}

}  // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& definition,
                                   TextAlign align, int& width, int& height,
                                   bool& hasPremultipliedAlpha) {
    const TextDrawer& drawer = installedDrawer();
    if (!drawer) {
        log("Device: no system-font text drawing is installed");
        return Data();
    }
    return drawer(text, definition, align, width, height, hasPremultipliedAlpha);
}

void Device::setTextDrawer(TextDrawer drawer) {
    installedDrawer() = std::move(drawer);
    SystemTextDrawer::install(&Device::getTextureDataForText);
}

}  // namespace engine
