// The widget base: touches fed through the view into the real dispatcher, the rules that
// decide whether a widget claims a touch, press looks, percentage sizes and positions, flips,
// layout parameters, cloning and the class factory.

#include "engine/ui/Widget.h"

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/ui/Layout.h"
#include "engine/ui/WidgetTypes.h"
#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace ui {
namespace {

using Strings = std::vector<std::string>;

// Maps an event type to the names that the logs compare against. "?" is returned only for a value
// outside the four enumerators.
const char* typeName(Widget::TouchEventType type) {
    switch (type) {
        case Widget::TouchEventType::BEGAN:
            return "began";
        case Widget::TouchEventType::MOVED:
            return "moved";
        case Widget::TouchEventType::ENDED:
            return "ended";
        case Widget::TouchEventType::CANCELED:
            return "canceled";
    }
    return "?";
}

// A widget that notes what its children pass up to it and which press hooks ran.
class RecordingWidget : public Widget {
  public:
    // Follows the engine's create pattern: init first, then autorelease, so the node the widget is
    // added to holds the lasting reference.
    static RecordingWidget* create() {
        auto* widget = new RecordingWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Records the event and then defers to the base class, so propagation past this widget still
    // happens.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override {
        intercepted.push_back(typeName(event));
        Widget::interceptTouchEvent(event, sender, touch);
    }
    Strings intercepted;
    Strings hooks;

  protected:
    // These overrides record which press-state hook ran, in order, for the state-table test.
    void onPressStateChangedToNormal() override { hooks.push_back("normal"); }
    void onPressStateChangedToPressed() override { hooks.push_back("pressed"); }
    void onPressStateChangedToDisabled() override { hooks.push_back("disabled"); }
};

class WidgetTouch : public uitest::UITest {
  protected:
    // A touch-enabled 100 × 100 widget whose lower-left corner is at (100, 100), recording
    // its callbacks.
    Widget* button(Node* parent, Strings* log) {
        // Turning adaptation off is needed so that setContentSize sets the 100 × 100 hit area.
        // With the anchor at zero, the widget covers x and y from 100 to 200 in its parent's
        // space.
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 100));
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(100, 100));
        widget->setTouchEnabled(true);
        widget->addTouchEventListener(
            [log](Ref*, Widget::TouchEventType type) { log->push_back(typeName(type)); });
        widget->addClickEventListener([log](Ref*) { log->push_back("click"); });
        parent->addChild(widget);
        return widget;
    }
};

// The touch begins inside at (150, 150) and is released outside at (300, 300). The widget reports
// canceled instead of ended, gives no click and leaves the focus unchanged, while its parent still
// intercepts the raw ended.
TEST_F(WidgetTouch, DraggedOutAndReleasedCancelsWithoutAClick) {
    Strings log;
    RecordingWidget* parent = RecordingWidget::create();
    scene->addChild(parent);
    Widget* widget = button(parent, &log);
    Widget* focusedBefore = Widget::getCurrentFocusedWidget();

    touch("began", 150, 150);
    EXPECT_TRUE(widget->isHighlighted());
    touch("moved", 300, 300);
    EXPECT_FALSE(widget->isHighlighted());
    touch("ended", 300, 300);

    EXPECT_EQ(log, (Strings{"began", "moved", "canceled"}));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), focusedBefore);
    // The parent heard the began and the moved, and the ended that the widget cancelled.
    EXPECT_EQ(parent->intercepted, (Strings{"began", "moved", "ended"}));
}

// Moving back inside before release restores the highlight path, so the release gives ended plus a
// click and moves the focus to the widget.
TEST_F(WidgetTouch, DraggedOutAndBackInEndsWithAClickAndTakesTheFocus) {
    Strings log;
    RecordingWidget* parent = RecordingWidget::create();
    scene->addChild(parent);
    Widget* widget = button(parent, &log);

    touch("began", 150, 150);
    touch("moved", 300, 300);
    touch("moved", 160, 160);
    touch("ended", 160, 160);

    EXPECT_EQ(log, (Strings{"began", "moved", "moved", "ended", "click"}));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), widget);
    EXPECT_TRUE(widget->isFocused());
    EXPECT_EQ(parent->intercepted, (Strings{"began", "moved", "moved", "ended"}));
}

// A platform cancel reaches the widget as canceled, but its parent intercepts only the began.
TEST_F(WidgetTouch, SystemCancelIsNotPassedToTheParent) {
    Strings log;
    RecordingWidget* parent = RecordingWidget::create();
    scene->addChild(parent);
    button(parent, &log);
    touch("began", 150, 150);
    touch("cancelled", 150, 150);
    EXPECT_EQ(log, (Strings{"began", "canceled"}));
    EXPECT_EQ(parent->intercepted, (Strings{"began"}));
}

// Both buttons occupy the same area. The one with z order 1 is hit first, and because it claims
// the touch, the one behind logs nothing.
TEST_F(WidgetTouch, SwallowedTouchNeverReachesAWidgetBehind) {
    Strings front, back;
    button(scene, &back);
    Widget* top = button(scene, &front);
    top->setLocalZOrder(1);
    touch("began", 150, 150);
    touch("ended", 150, 150);
    EXPECT_EQ(front, (Strings{"began", "ended", "click"}));
    EXPECT_TRUE(back.empty());
}

// Each case builds a fresh holder → plain → inner → button chain and touches at (175, 150), inside
// the button's right half. A case counts as claimed when any callback was logged.
TEST_F(WidgetTouch, ClaimingRules) {
    struct Case {
        const char* name;
        std::function<void(Node* holder, Widget* widget)> arrange;
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"plain", [](Node*, Widget*) {}, true},
        {"zero width", [](Node*, Widget* w) { w->setContentSize(Size(0, 100)); }, false},
        {"zero height", [](Node*, Widget* w) { w->setContentSize(Size(100, 0)); }, false},
        {"disabled itself", [](Node*, Widget* w) { w->setEnabled(false); }, false},
        {"invisible itself", [](Node*, Widget* w) { w->setVisible(false); }, false},
        // holder is a widget two plain nodes above the button.
        {"disabled widget ancestor through plain nodes",
         [](Node* holder, Widget*) { static_cast<Widget*>(holder)->setEnabled(false); }, false},
        {"invisible plain ancestor", [](Node*, Widget* w) { w->getParent()->setVisible(false); },
         false},
        {"outside a clipping layout",
         [](Node*, Widget* w) {
             // The layout covers only the button's left half; the touch is in its right half.
             Layout* clip = Layout::create();
             clip->setContentSize(Size(150, 640));
             clip->setClippingEnabled(true);
             Node* parent = w->getParent();
             // Holds a reference across the removal so the button stays alive until it is re-added
             // under the clipping layout.
             RefPtr<Widget> keep(w);
             parent->removeChild(w);
             parent->addChild(clip);
             clip->addChild(w);
         },
         false},
        {"inside a clipping layout",
         [](Node*, Widget* w) {
             Layout* clip = Layout::create();
             // This layout covers the whole 960 × 640 view with scissor clipping, so the touch
             // falls inside the clip and the button still claims it.
             clip->setContentSize(Size(960, 640));
             clip->setClippingEnabled(true);
             clip->setClippingType(Layout::ClippingType::SCISSOR);
             Node* parent = w->getParent();
             RefPtr<Widget> keep(w);
             parent->removeChild(w);
             parent->addChild(clip);
             clip->addChild(w);
         },
         true},
    };
    // SCOPED_TRACE labels any failure with the case name, because all cases share the same
    // assertions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* holder = Widget::create();
        scene->addChild(holder);
        Node* plain = Node::create();
        holder->addChild(plain);
        Node* inner = Node::create();
        plain->addChild(inner);
        Strings log;
        Widget* widget = button(inner, &log);
        // The arrangement runs after the button is placed, so it can change the button's ancestors
        // or reparent it.
        c.arrange(holder, widget);
        touch("began", 175, 150);
        touch("ended", 175, 150);
        EXPECT_EQ(!log.empty(), c.claimed);
        // Removing the holder keeps each case's button from overlapping and competing with the
        // next case's button.
        scene->removeChild(holder);
    }
}

// Walkthrough: the first highlight gives "pressed", and a repeat gives no hook. Unhighlighting
// gives "normal". setBright(false) gives "disabled", and highlighting a non-bright widget gives
// "disabled" again. setEnabled(true) gives "normal" and leaves the bright style at NORMAL.
TEST_F(WidgetTouch, PressLooksFollowTheStateTable) {
    RecordingWidget* widget = RecordingWidget::create();
    widget->hooks.clear();
    widget->setHighlighted(true);
    widget->setHighlighted(true);
    widget->setHighlighted(false);
    widget->setBright(false);
    widget->setHighlighted(true);
    widget->setEnabled(true);
    EXPECT_EQ(widget->hooks, (Strings{"pressed", "normal", "disabled", "disabled", "normal"}));
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
}

class WidgetSizes : public uitest::UITest {};

// A percent size is the parent size times the percent on each axis: 200 × 100 at 0.5 gives 100 ×
// 50. A zero parent dimension gives zero on that axis.
TEST_F(WidgetSizes, PercentSizeFollowsTheParent) {
    struct Case {
        Size parent;
        Vec2 percent;
        Size expected;
    };
    const std::vector<Case> cases = {
        {Size(200, 100), Vec2(0.5f, 0.5f), Size(100, 50)},
        {Size(0, 100), Vec2(0.5f, 0.5f), Size(0, 50)},
        {Size(0, 0), Vec2(1, 1), Size(0, 0)},
    };
    for (const Case& c : cases) {
        Layout* parent = Layout::create();
        parent->setContentSize(c.parent);
        Widget* child = Widget::create();
        child->ignoreContentAdaptWithSize(false);
        child->setSizeType(Widget::SizeType::PERCENT);
        child->setSizePercent(c.percent);
        parent->addChild(child);
        scene->addChild(parent);
        EXPECT_EQ(child->getContentSize(), c.expected);
        // A size set while running is measured against the parent, 0 where it has no extent.
        child->setSizeType(Widget::SizeType::ABSOLUTE);
        child->setContentSize(Size(50, 20));
        EXPECT_FLOAT_EQ(child->getSizePercent().x, c.parent.width > 0 ? 50 / c.parent.width : 0);
        scene->removeChild(parent);
    }
}

// A position percent of (0.25, 0.5) in a 200 × 100 parent gives (50, 50). Resizing the parent to
// 400 × 200 moves the child to (100, 100) without any call on the child.
TEST_F(WidgetSizes, PercentPositionAndParentResize) {
    Layout* parent = Layout::create();
    parent->setContentSize(Size(200, 100));
    Widget* child = Widget::create();
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.25f, 0.5f));
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));
    parent->setContentSize(Size(400, 200));
    EXPECT_EQ(child->getPosition(), Vec2(100, 100));
}

// Adaptation is ignored by default, yet setContentSize still records the requested size as the
// custom size.
TEST_F(WidgetSizes, IgnoredSizeKeepsTheRendererSizeButRecordsTheRequest) {
    Widget* widget = Widget::create();
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    widget->setContentSize(Size(40, 30));
    // A bare widget's renderer is itself: its natural size is what it was asked.
    EXPECT_EQ(widget->getCustomSize(), Size(40, 30));
}

// Widget's getScaleX reports the unsigned scale of 2, while the node's own scale holds -2. A later
// setScale keeps the flip, and unflipping restores the positive sign.
TEST_F(WidgetSizes, FlippedXWithScaleTwo) {
    Widget* widget = Widget::create();
    widget->setScaleX(2);
    widget->setFlippedX(true);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), -2.0f);
    widget->setScale(3);
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), -3.0f);
    EXPECT_FLOAT_EQ(widget->getScale(), 3.0f);
    widget->setFlippedX(false);
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), 3.0f);
}

// Setting null is accepted and leaves no parameter. The widget keeps one parameter per type: the
// untyped getter returns the last one set, and the linear parameter is still found by its type
// after the relative one is set.
TEST_F(WidgetSizes, LayoutParametersOnePerType) {
    Widget* widget = Widget::create();
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    auto* linear = LinearLayoutParameter::create();
    auto* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(linear);
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    EXPECT_EQ(widget->getLayoutParameter(LayoutParameter::Type::LINEAR), linear);
    widget->setLayoutParameter(linear);
    EXPECT_EQ(widget->getLayoutParameter(), linear);
}

TEST_F(WidgetSizes, CloneHasItsOwnListenerSharedCallbacksAndClonedParameters) {
    Strings log;
    Widget* model = Widget::create();
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(100, 100));
    model->setAnchorPoint(Vec2::ZERO);
    model->setPosition(Vec2(100, 100));
    model->setTouchEnabled(true);
    model->setName("model");
    model->addTouchEventListener(
        [&log](Ref*, Widget::TouchEventType type) { log.push_back(typeName(type)); });
    auto* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
    parameter->setRelativeName("a");
    parameter->setRelativeToWidgetName("b");
    parameter->setMargin(Margin(1, 2, 3, 4));
    model->setLayoutParameter(parameter);
    model->addChild(Widget::create());
    model->addChild(Node::create());

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getContentSize(), Size(100, 100));
    // Of the model's two children, only the widget child is copied; the plain node is not.
    EXPECT_EQ(copy->getChildrenCount(), 1);
    auto* copied = dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copied, nullptr);
    // The copy's layout parameter is a separate object that carries the same align, names and
    // margin.
    EXPECT_NE(copied, parameter);
    EXPECT_EQ(copied->getAlign(), RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
    EXPECT_EQ(copied->getRelativeName(), "a");
    EXPECT_EQ(copied->getRelativeToWidgetName(), "b");
    EXPECT_TRUE(copied->getMargin().equals(Margin(1, 2, 3, 4)));

    // Only the copy is in the scene; its own listener reports through the shared callback.
    copy->setPosition(Vec2(500, 300));
    // The model never joins the scene. The copy is moved to (500, 300), so a touch at (550, 350)
    // falls inside it, and the log entries must come from the copy's own listener calling the
    // shared lambda.
    scene->addChild(copy);
    touch("began", 550, 350);
    touch("ended", 550, 350);
    EXPECT_EQ(log, (Strings{"began", "ended"}));
}

TEST_F(WidgetSizes, FactoryMakesLayoutsByName) {
    // Registering twice does no harm. Afterwards "Layout" can be made by name, while "Widget"
    // itself is not registered.
    registerWidgetTypes();
    registerWidgetTypes();
    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    EXPECT_NE(dynamic_cast<Layout*>(made), nullptr);
    EXPECT_FALSE(ObjectFactory::getInstance()->isTypeRegistered("Widget"));
}

}  // namespace
}  // namespace ui
}  // namespace engine
