// Written by tools/make_scroll_bar_images.py; run it again instead of editing.
#include "engine/ui/ScrollViewBarImages.h"

namespace engine {
namespace ui {

// ScrollViewBar::init decodes this into the upper cap sprite. The lower cap reuses its texture
// flipped, so this picture shapes both ends of the bar.
const char* const kScrollBarCapImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAJ1BMVEX///////////////////////////////////////"
    "////////////9Ruv0SAAAADXRSTlMABgcbbW7Hz9Dz+Pn/O8Q6KwAAADFJREFUeNpFyFkOACAIA9Eimyj3P6/"
    "EGHlfnQIgtQhTQmHPy7n+tzPngOQnsA7D7lgHUzACinZOZLoAAAAASUVORK5CYII=";

// Decoded into the bar's body, which onScrolled stretches vertically to the bar's length and
// setWidth scales horizontally.
const char* const kScrollBarBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///+nxBvIAAAAAXRSTlP/"
    "beQ36wAAAAtJREFUeNpjYEACAAANAAGj4vgZAAAAAElFTkSuQmCC";

const char* const kPageIndicatorDotImage =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/"
    "AAAApUlEQVR42t2Vyw2EMAxEXUJKoARKSkeUkFJSQkqhhLeRotUiESBkfNp3i4QtPP6MWQcCkUTmS66vSLARWOrHVySW++"
    "DAxhPb5Z+"
    "wUhihsPbDd0bZTylehZ9T1NoLbykHLQak68r5a9wsrak3fX8itfoVgtURVYhKAa2Iw8rMkA2Rv0ggiyi3UR4kdZTlZXJYZ"
    "/mgOJw0+ag6nHUHY3GwNgdznbH3Dw8Ed5dwlf5HAAAAAElFTkSuQmCC";

}  // namespace ui
}  // namespace engine
