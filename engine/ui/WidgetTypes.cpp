#include "engine/ui/WidgetTypes.h"

#include "engine/core/ObjectFactory.h"
#include "engine/ui/Layout.h"

namespace engine {
namespace ui {
namespace {

Ref* createLayout() { return Layout::create(); }

}  // namespace

void registerWidgetTypes() { static const ObjectFactory::TypeInfo layout("Layout", &createLayout); }

}  // namespace ui
}  // namespace engine
