// Written by tools/make_scroll_bar_images.py; run it again instead of editing.
#include "engine/ui/ScrollViewBarImages.h"

namespace engine {
namespace ui {

const char* const kScrollBarCapImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAJ1BMVEX///////////////////////////////////////"
    "////////////9Ruv0SAAAADXRSTlMABgcbbW7Hz9Dz+Pn/O8Q6KwAAADFJREFUeNpFyFkOACAIA9Eimyj3P6/"
    "EGHlfnQIgtQhTQmHPy7n+tzPngOQnsA7D7lgHUzACinZOZLoAAAAASUVORK5CYII=";

const char* const kScrollBarBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///+nxBvIAAAAAXRSTlP/"
    "beQ36wAAAAtJREFUeNpjYEACAAANAAGj4vgZAAAAAElFTkSuQmCC";

}  // namespace ui
}  // namespace engine
