/*
 * Gives each of seven widget classes a creation function that returns a new instance as a Ref, and
 * pairs each one with its class name in an ObjectFactory::TypeInfo built inside
 * registerWidgetTypes.
 */
#include "engine/ui/WidgetTypes.h"

#include "engine/core/ObjectFactory.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace engine {
namespace ui {
namespace {

// Each returns the class's create() result upcast to Ref, so all seven share one signature that
// can be handed to TypeInfo. A null from create is passed on as null.
Ref* createLayout() { return Layout::create(); }
Ref* createText() { return Text::create(); }
Ref* createButton() { return Button::create(); }
Ref* createImageView() { return ImageView::create(); }
Ref* createScrollView() { return ScrollView::create(); }
Ref* createListView() { return ListView::create(); }
Ref* createPageView() { return PageView::create(); }

}  // namespace

void registerWidgetTypes() {
    // Each TypeInfo is a function-local static, so it is constructed on the first call only;
    // calling registerWidgetTypes again constructs nothing new.
    static const ObjectFactory::TypeInfo layout("Layout", &createLayout);
    static const ObjectFactory::TypeInfo text("Text", &createText);
    static const ObjectFactory::TypeInfo button("Button", &createButton);
    static const ObjectFactory::TypeInfo imageView("ImageView", &createImageView);
    static const ObjectFactory::TypeInfo scrollView("ScrollView", &createScrollView);
    static const ObjectFactory::TypeInfo listView("ListView", &createListView);
    static const ObjectFactory::TypeInfo pageView("PageView", &createPageView);
}

}  // namespace ui
}  // namespace engine
