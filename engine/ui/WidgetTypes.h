#pragma once
// Enters the widget classes into the class factory under the names scene files and tools use:
// "Layout", "Text", "Button" and "ImageView"; the other widgets join as they arrive. Call once at
// start-up, before anything asks the factory for a widget by name; later calls change nothing.

namespace engine {
namespace ui {

void registerWidgetTypes();

}  // namespace ui
}  // namespace engine
