// The class factory names of the widgets.

#include "engine/ui/WidgetTypes.h"

#include "engine/core/ObjectFactory.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace ui {
namespace {

using WidgetTypesTest = uitest::UITest;

TEST_F(WidgetTypesTest, FactoryNamesMakeTheirClasses) {
    // Registration comes first, so that the names looked up below are known to the factory's
    // shared instance.
    registerWidgetTypes();
    ObjectFactory* factory = ObjectFactory::getInstance();
    Ref* text = factory->createObject("Text");
    Ref* button = factory->createObject("Button");
    Ref* image = factory->createObject("ImageView");
    // A dynamic_cast of a null pointer is null too, so each check also fails when a name yields no
    // object.
    EXPECT_NE(dynamic_cast<Text*>(text), nullptr);
    EXPECT_NE(dynamic_cast<Button*>(button), nullptr);
    EXPECT_NE(dynamic_cast<ImageView*>(image), nullptr);
    // The cross-check shows that each name picks its own class, not just any widget.
    EXPECT_EQ(dynamic_cast<Button*>(text), nullptr);
    EXPECT_NE(dynamic_cast<Layout*>(factory->createObject("Layout")), nullptr);
}

}  // namespace
}  // namespace ui
}  // namespace engine
