#include "engine/renderer/SystemTextDrawer.h"

#include "engine/log/Log.h"

namespace engine {
namespace {

SystemTextDrawer::DrawFunction g_draw = nullptr;

}  // namespace

Data SystemTextDrawer::drawText(const char* text, const FontDefinition& definition, TextAlign align,
                                int& width, int& height, bool& hasPremultipliedAlpha) {
    if (!g_draw) {
        // The same line the platform writes when it has no drawing of its own.
        log("Device: no system-font text drawing is installed");
        return Data();
    }
    return g_draw(text, definition, align, width, height, hasPremultipliedAlpha);
}

void SystemTextDrawer::install(DrawFunction draw) { g_draw = draw; }

}  // namespace engine
