// The layout managers placing widget children, layout types and the parameters they supply,
// the layout component and the layout utilities.

#include "engine/ui/LayoutManager.h"

#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"
#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace ui {
namespace {

using Managers = uitest::UITest;
using Align = RelativeLayoutParameter::RelativeAlign;
using Gravity = LinearLayoutParameter::LinearGravity;

// Fixes each test widget's size and anchor before the layout adopts it; under a linear or relative
// layout the added widget then carries a parameter of that kind, which the tests fetch with
// getLayoutParameter and cast.
Widget* child(Layout* layout, const Size& size, const Vec2& anchor) {
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(size);
    widget->setAnchorPoint(anchor);
    layout->addChild(widget);
    return widget;
}

TEST_F(Managers, HorizontalRowWithMarginsAndGravities) {
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    layout->setContentSize(Size(300, 100));
    // Gravity only moves a child across the row: NONE leaves it at the top, BOTTOM puts it at y 0
    // and CENTER_VERTICAL halfway down.
    const Gravity gravities[3] = {Gravity::NONE, Gravity::BOTTOM, Gravity::CENTER_VERTICAL};
    std::vector<Widget*> children;
    for (Gravity gravity : gravities) {
        Widget* widget = child(layout, Size(50, 20), Vec2::ZERO);
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        ASSERT_NE(parameter, nullptr);
        parameter->setMargin(Margin(10, 0, 5, 0));
        parameter->setGravity(gravity);
        children.push_back(widget);
    }
    // Margins are left 10 and right 5, so x goes 10, then 10 + 50 + 5 + 10 = 75, then 75 + 65 =
    // 140. In the 100-high row a 20-high child sits at y 100 − 20 = 80 by default, 0 at the bottom
    // and 40 centred.
    layout->forceDoLayout();
    EXPECT_EQ(children[0]->getPosition(), Vec2(10, 80));
    EXPECT_EQ(children[1]->getPosition(), Vec2(75, 0));
    EXPECT_EQ(children[2]->getPosition(), Vec2(140, 40));
}

TEST_F(Managers, VerticalColumnStacksDownAddingBothMargins) {
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setContentSize(Size(100, 100));
    Widget* first = child(layout, Size(50, 20), Vec2::ZERO);
    Widget* second = child(layout, Size(50, 20), Vec2(0.5f, 0.5f));
    Widget* third = child(layout, Size(50, 20), Vec2::ZERO);
    auto linear = [](Widget* w) {
        return dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
    };
    linear(first)->setMargin(Margin(0, 0, 0, 5));
    linear(second)->setMargin(Margin(0, 3, 0, 0));
    linear(second)->setGravity(Gravity::CENTER_HORIZONTAL);
    linear(third)->setGravity(Gravity::RIGHT);
    // Children stack from the top down. The first is at y 100 − 20 = 80. The second's top edge is
    // 80 less the first's bottom margin 5 and its own top margin 3, which is 72, so its centred
    // anchor lands at 62 and CENTER_HORIZONTAL puts it at x 50. The third starts below the
    // second's bottom, 52, so it sits at 32, and RIGHT gives x 100 − 50.
    layout->forceDoLayout();
    EXPECT_EQ(first->getPosition(), Vec2(0, 80));
    EXPECT_EQ(second->getPosition(), Vec2(50, 62));
    EXPECT_EQ(third->getPosition(), Vec2(50, 32));
}

TEST_F(Managers, AbsoluteLayoutNeverMovesItsChildren) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 100));
    Widget* widget = child(layout, Size(10, 10), Vec2::ZERO);
    widget->setPosition(Vec2(33, 44));
    // With no layout type set, the child gets no parameter and forceDoLayout leaves the hand-set
    // position alone.
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    layout->forceDoLayout();
    EXPECT_EQ(widget->getPosition(), Vec2(33, 44));
}

TEST_F(Managers, SwitchingTypesSuppliesParametersAndKeepsTheOldOnes) {
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::RELATIVE);
    Widget* widget = child(layout, Size(10, 10), Vec2::ZERO);
    auto* relative = widget->getLayoutParameter();
    EXPECT_EQ(relative->getLayoutType(), LayoutParameter::Type::RELATIVE);
    // Switching to a linear type gives the widget a linear parameter, while the relative one stays
    // stored under its own type and comes back as the same pointer.
    layout->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(widget->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
    EXPECT_EQ(widget->getLayoutParameter(LayoutParameter::Type::RELATIVE), relative);
}

TEST_F(Managers, RelativeAlignmentTable) {
    struct Case {
        Align align;
        Vec2 expected;
    };
    // A 20 × 10 widget, anchor centred, margins left 1, top 2, right 3, bottom 4, in a
    // 200 × 100 layout; the reference is 40 × 20 at the layout's lower-left corner.
    const std::vector<Case> cases = {
        {Align::NONE, Vec2(11, 93)},
        {Align::PARENT_TOP_LEFT, Vec2(11, 93)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(100, 93)},
        {Align::PARENT_TOP_RIGHT, Vec2(187, 93)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(11, 50)},
        {Align::CENTER_IN_PARENT, Vec2(100, 50)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(187, 50)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(11, 9)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(100, 9)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(187, 9)},
        {Align::LOCATION_ABOVE_LEFTALIGN, Vec2(11, 29)},
        {Align::LOCATION_ABOVE_CENTER, Vec2(20, 29)},
        {Align::LOCATION_ABOVE_RIGHTALIGN, Vec2(27, 29)},
        {Align::LOCATION_LEFT_OF_TOPALIGN, Vec2(-13, 13)},
        {Align::LOCATION_LEFT_OF_CENTER, Vec2(-13, 10)},
        {Align::LOCATION_LEFT_OF_BOTTOMALIGN, Vec2(-13, 9)},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, Vec2(51, 13)},
        {Align::LOCATION_RIGHT_OF_CENTER, Vec2(51, 10)},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, Vec2(51, 9)},
        {Align::LOCATION_BELOW_LEFTALIGN, Vec2(11, -7)},
        {Align::LOCATION_BELOW_CENTER, Vec2(20, -7)},
        {Align::LOCATION_BELOW_RIGHTALIGN, Vec2(27, -7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = Layout::create();
        layout->setLayoutType(Layout::Type::RELATIVE);
        layout->setContentSize(Size(200, 100));
        // The reference has a zero anchor at PARENT_LEFT_BOTTOM, so it spans (0, 0) to (40, 20).
        Widget* reference = child(layout, Size(40, 20), Vec2::ZERO);
        auto* refParameter =
            dynamic_cast<RelativeLayoutParameter*>(reference->getLayoutParameter());
        refParameter->setAlign(Align::PARENT_LEFT_BOTTOM);
        refParameter->setRelativeName("ref");
        Widget* widget = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
        auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        // Each expected value is an edge plus one margin plus half the widget's size.
        // PARENT_TOP_RIGHT gives x 200 − 3 − 10 = 187 and y 100 − 2 − 5 = 93.
        // LOCATION_ABOVE_RIGHTALIGN gives y 20 + 4 + 5 = 29 and x 40 − 3 − 10 = 27. A centred axis
        // ignores margins, as in CENTER_IN_PARENT (100, 50).
        parameter->setAlign(c.align);
        parameter->setRelativeToWidgetName("ref");
        parameter->setMargin(Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        EXPECT_FLOAT_EQ(widget->getPosition().x, c.expected.x);
        EXPECT_FLOAT_EQ(widget->getPosition().y, c.expected.y);
    }
}

TEST_F(Managers, RelativeReferencesLaterInTheListMissingOrMutual) {
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::RELATIVE);
    layout->setContentSize(Size(200, 100));
    auto relative = [](Widget* w) {
        return dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
    };
    // Placed against a widget that comes after it: waits for the second pass.
    Widget* early = child(layout, Size(20, 10), Vec2::ZERO);
    relative(early)->setAlign(Align::LOCATION_ABOVE_CENTER);
    relative(early)->setRelativeToWidgetName("late");
    Widget* late = child(layout, Size(40, 20), Vec2::ZERO);
    relative(late)->setAlign(Align::CENTER_IN_PARENT);
    relative(late)->setRelativeName("late");
    // Names a widget that does not exist: (0, 0) plus its bottom margin.
    Widget* orphan = child(layout, Size(20, 10), Vec2::ZERO);
    relative(orphan)->setAlign(Align::LOCATION_ABOVE_CENTER);
    relative(orphan)->setRelativeToWidgetName("nobody");
    relative(orphan)->setMargin(Margin(0, 0, 0, 6));
    // Two that name each other: never placed, they keep their positions.
    Widget* x = child(layout, Size(10, 10), Vec2::ZERO);
    x->setPosition(Vec2(7, 7));
    relative(x)->setAlign(Align::LOCATION_BELOW_CENTER);
    relative(x)->setRelativeName("x");
    relative(x)->setRelativeToWidgetName("y");
    Widget* y = child(layout, Size(10, 10), Vec2::ZERO);
    y->setPosition(Vec2(8, 8));
    relative(y)->setAlign(Align::LOCATION_ABOVE_CENTER);
    relative(y)->setRelativeName("y");
    relative(y)->setRelativeToWidgetName("x");

    // late is centred at ((200 − 40) / 2, (100 − 20) / 2) = (80, 40). early then sits on late's
    // top edge, y 60, at late's middle x 100 less its own half width 10, which is 90.
    layout->forceDoLayout();
    EXPECT_EQ(late->getPosition(), Vec2(80, 40));
    EXPECT_EQ(early->getPosition(), Vec2(90, 60));
    EXPECT_EQ(orphan->getPosition(), Vec2(0, 6));
    EXPECT_EQ(x->getPosition(), Vec2(7, 7));
    EXPECT_EQ(y->getPosition(), Vec2(8, 8));
}

TEST_F(Managers, ParameterClonesKeepTheirSettings) {
    auto* linear = LinearLayoutParameter::create();
    linear->setGravity(Gravity::RIGHT);
    linear->setMargin(Margin(1, 2, 3, 4));
    // clone hands back a LinearLayoutParameter, so the cast succeeds, and it carries the same
    // gravity and margins.
    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_EQ(linearCopy->getGravity(), Gravity::RIGHT);
    EXPECT_TRUE(linearCopy->getMargin().equals(Margin(1, 2, 3, 4)));
}

using Utilities = uitest::UITest;

TEST_F(Utilities, RestrictCapInsetRect) {
    struct Case {
        Rect insets;
        Size texture;
        Rect expected;
    };
    // An inset wider than the texture collapses that axis to a 1-wide strip at the texture's
    // middle: width 100 on 50 becomes x 25, width 1, and the fitting height 20 is kept. A zero
    // texture gives a zero rect, and insets that fit pass through unchanged.
    const std::vector<Case> cases = {
        {Rect(10, 10, 100, 20), Size(50, 50), Rect(25, 10, 1, 20)},
        {Rect(10, 10, 20, 100), Size(50, 50), Rect(10, 25, 20, 1)},
        {Rect(1, 1, 5, 5), Size(0, 0), Rect(0, 0, 0, 0)},
        {Rect(10, 10, 20, 20), Size(50, 50), Rect(10, 10, 20, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helper::restrictCapInsetRect(c.insets, c.texture), c.expected);
    }
}

TEST_F(Utilities, CentreStretchWithMarginsWiderThanTheParentGivesWidthZero) {
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 100));
    Node* owner = Node::create();
    owner->setContentSize(Size(30, 30));
    parent->addChild(owner);
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(owner);
    component->setHorizontalEdge(LayoutComponent::HorizontalEdge::Center);
    component->setStretchWidthEnabled(true);
    component->setLeftMargin(80);
    component->setRightMargin(80);
    component->setVerticalEdge(LayoutComponent::VerticalEdge::Top);
    component->setTopMargin(10);
    // The margins 80 + 80 exceed the parent's 100, so the stretched width stops at 0 instead of
    // going negative, and x is the left margin 80. The height stays 30, and the top edge with
    // margin 10 gives y 100 − 10 − 30 = 60.
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize(), Size(0, 30));
    EXPECT_EQ(owner->getPosition(), Vec2(80, 60));
}

TEST_F(Utilities, PercentWidthResizesOnlyWhenInUseAndNeedsAParent) {
    Node* owner = Node::create();
    owner->setContentSize(Size(30, 30));
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(owner);
    component->setPercentWidthEnabled(true);
    component->setPercentWidth(0.5f);
    // With no parent there is nothing to take a percentage of, so the size is left as it was.
    component->refreshLayout();
    EXPECT_EQ(owner->getContentSize(), Size(30, 30));

    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->addChild(owner);
    component->setPercentWidthEnabled(false);
    component->setPercentWidth(0.25f);
    // While percent width is off, setting a percentage changes nothing.
    EXPECT_EQ(owner->getContentSize(), Size(30, 30));
    component->setPercentWidthEnabled(true);
    component->setPercentWidth(0.25f);
    // Once it is on, the setter resizes at once to 0.25 × 200 = 50. With the owner at x 0, that
    // leaves a right margin of 200 − 0 − 50 = 150.
    EXPECT_EQ(owner->getContentSize(), Size(50, 30));
    // The margins were measured again from the new size.
    EXPECT_FLOAT_EQ(component->getRightMargin(), 150.0f);
}

TEST_F(Utilities, WidgetWithLayoutComponentForwardsPercentSizes) {
    Layout* parent = Layout::create();
    parent->setContentSize(Size(200, 100));
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setLayoutComponentEnabled(true);
    parent->addChild(widget);
    // The percentages go through the bound component to the 200 × 100 parent: 0.5 × 200 = 100 and
    // 0.25 × 100 = 25.
    widget->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_EQ(widget->getContentSize(), Size(100, 25));
}

TEST_F(Utilities, BoundingBoxOnTheScreenUnderAWiderFrame) {
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::EXACT_FIT);
    Node* node = Node::create();
    node->setContentSize(Size(50, 20));
    node->setPosition(Vec2(100, 100));
    scene->addChild(node);
    const Rect box = helper::convertBoundingBoxToScreen(node);
    const float kx = 1136.0f / 960.0f;
    // EXACT_FIT scales x by kx and y by 1, mapping the design centre (480, 320) to the frame
    // centre (568, 320). The screen's origin is at the top, so the box starts at the node's top
    // edge, design y 120, which is 200 above centre: 320 + 200 = 520.
    EXPECT_NEAR(box.origin.x, 568 + (100 - 480) * kx, 1e-3f);
    EXPECT_NEAR(box.origin.y, 320 - (120 - 320), 1e-3f);
    EXPECT_NEAR(box.size.width, 50 * kx, 1e-3f);
    EXPECT_NEAR(box.size.height, 20, 1e-3f);
}

}  // namespace
}  // namespace ui
}  // namespace engine
