#include "engine/ui/WidgetTypes.h"

#include "engine/core/ObjectFactory.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace engine {
namespace ui {
namespace {

Ref* createLayout() { return Layout::create(); }
Ref* createText() { return Text::create(); }
Ref* createButton() { return Button::create(); }
Ref* createImageView() { return ImageView::create(); }

}  // namespace

void registerWidgetTypes() {
    static const ObjectFactory::TypeInfo layout("Layout", &createLayout);
    static const ObjectFactory::TypeInfo text("Text", &createText);
    static const ObjectFactory::TypeInfo button("Button", &createButton);
    static const ObjectFactory::TypeInfo imageView("ImageView", &createImageView);
}

}  // namespace ui
}  // namespace engine
