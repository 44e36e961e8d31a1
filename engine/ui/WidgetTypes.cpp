#include "engine/ui/WidgetTypes.h"

#include "engine/core/ObjectFactory.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {
namespace {

Ref* createLayout() { return Layout::create(); }
Ref* createScrollView() { return ScrollView::create(); }
Ref* createListView() { return ListView::create(); }
Ref* createPageView() { return PageView::create(); }

}  // namespace

void registerWidgetTypes() {
    static const ObjectFactory::TypeInfo layout("Layout", &createLayout);
    static const ObjectFactory::TypeInfo scrollView("ScrollView", &createScrollView);
    static const ObjectFactory::TypeInfo listView("ListView", &createListView);
    static const ObjectFactory::TypeInfo pageView("PageView", &createPageView);
}

}  // namespace ui
}  // namespace engine
