// Keyboard focus: the order of the focus-change announcements, and the directional search
// through vertical layouts (ends, loop focus, focus-disabled children, children that are not
// widgets).

#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventFocus.h"
#include "engine/core/EventListener.h"
#include "engine/core/PoolManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace ui {
namespace {

using Strings = std::vector<std::string>;

// Hears the focus events the widgets dispatch.
class FocusListener : public EventListener {
  public:
    // Builds a listener for the custom focus events: each event appends "event <lost> -> <gained>"
    // to the given log, which must outlive the listener. It is autoreleased before being returned,
    // so the caller does not release it.
    static FocusListener* create(Strings* log) {
        auto* listener = new FocusListener();
        listener->init(Type::CUSTOM, EventDispatcher::FOCUS_LISTENER_ID, [log](Event* event) {
            // The cast relies on only EventFocus objects being sent under FOCUS_LISTENER_ID.
            auto* focus = static_cast<EventFocus*>(event);
            log->push_back("event " + name(focus->getWidgetLoseFocus()) + " -> " +
                           name(focus->getWidgetGetFocus()));
        });
        listener->autorelease();
        return listener;
    }
    EventListener* clone() override { return nullptr; }
    bool checkAvailable() override { return true; }

    // A null widget prints as "none", so focus taken from nobody logs as "event none -> b".
    static std::string name(Widget* widget) { return widget ? widget->getName() : "none"; }
};

class Focus : public uitest::UITest {
  protected:
    // Makes a 40 × 40 widget and adds it to parent. Adapting to content is switched off first so
    // that setContentSize sticks. With a log, the focus callback records "<name> told <lost> ->
    // <gained>" and then forwards to onFocusChange, so the widget's own focus handling still runs.
    Widget* widget(Node* parent, const std::string& name, Strings* log = nullptr) {
        Widget* w = Widget::create();
        w->setName(name);
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(40, 40));
        if (log) {
            w->onFocusChanged = [w, log](Widget* lost, Widget* gained) {
                log->push_back(w->getName() + " told " + FocusListener::name(lost) + " -> " +
                               FocusListener::name(gained));
                w->onFocusChange(lost, gained);
            };
        }
        parent->addChild(w);
        return w;
    }

    // A vertical layout of a, b, c, with a focused.
    Layout* column(Widget** a, Widget** b, Widget** c) {
        // The height of 120 is exactly three stacked 40-point children, a on top.
        Layout* layout = Layout::create();
        layout->setLayoutType(Layout::Type::VERTICAL);
        layout->setContentSize(Size(40, 120));
        *a = widget(layout, "a");
        *b = widget(layout, "b");
        *c = widget(layout, "c");
        // The layout joins the scene before a asks for focus.
        scene->addChild(layout);
        (*a)->requestFocus();
        return layout;
    }
};

TEST_F(Focus, GainingWidgetIsToldFirstThenTheLosingOneThenOneEvent) {
    Strings log;
    // The listener goes into the dispatcher, so each focus change also appends one "event" line
    // after the widgets' own lines.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(FocusListener::create(&log),
                                                                      1);
    Widget* a = widget(scene, "a", &log);
    Widget* b = widget(scene, "b", &log);
    a->requestFocus();
    // Drops the lines from the first focus (none -> a), so only the switch from a to b is checked.
    log.clear();

    b->requestFocus();
    EXPECT_EQ(log, (Strings{"b told a -> b", "a told a -> b", "event a -> b"}));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_FALSE(a->isFocused());

    log.clear();
    // Asking again while already focused must change nothing and announce nothing.
    b->requestFocus();
    EXPECT_TRUE(log.empty());
}

// The widget lives only through the RefPtr and the autorelease pool. Once both are gone, the focus
// query must give null, not a dangling pointer.
TEST_F(Focus, DestroyedFocusedWidgetLeavesNoFocus) {
    {
        RefPtr<Widget> w = Widget::create();
        w->requestFocus();
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), w.get());
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(Focus, DownWalksTheColumnAndStopsAtTheEndWithoutLoop) {
    Widget *a, *b, *c;
    column(&a, &b, &c);
    // The search both returns the next widget and moves the focus to it, as the next check shows.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::DOWN, a), b);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_EQ(b->findNextFocusedWidget(Widget::FocusDirection::DOWN, b), c);
    // Without loop focus, DOWN at the last child yields that child itself.
    EXPECT_EQ(c->findNextFocusedWidget(Widget::FocusDirection::DOWN, c), c);
    EXPECT_EQ(c->findNextFocusedWidget(Widget::FocusDirection::UP, c), b);
}

TEST_F(Focus, LoopFocusWrapsAround) {
    Widget *a, *b, *c;
    Layout* layout = column(&a, &b, &c);
    layout->setLoopFocus(true);
    // column() focused a, so the focus moves to c before the search starts from c.
    c->requestFocus();
    EXPECT_EQ(c->findNextFocusedWidget(Widget::FocusDirection::DOWN, c), a);
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::UP, a), c);
}

TEST_F(Focus, FocusDisabledChildrenAreSkippedBothWays) {
    Widget *a, *b, *c;
    column(&a, &b, &c);
    // With b disabled, DOWN from a goes straight to c and UP from c goes back to a.
    b->setFocusEnabled(false);
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::DOWN, a), c);
    EXPECT_EQ(c->findNextFocusedWidget(Widget::FocusDirection::UP, c), a);
}

// A focus-disabled widget followed by a node that is no widget: the search would keep coming
// back to the widget. It ends after visiting each child once, with the focus where it was.
TEST_F(Focus, SearchPastAFocusDisabledWidgetAndAPlainNodeEnds) {
    // Runs the same scenario with and without loop focus.
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        Layout* layout = Layout::create();
        layout->setLayoutType(Layout::Type::VERTICAL);
        layout->setLoopFocus(loop);
        Widget* stuck = widget(layout, "stuck");
        layout->addChild(Node::create());
        scene->addChild(layout);
        stuck->requestFocus();
        // Focus is taken first and disabled afterwards, so the search starts from a focused widget
        // that is itself focus-disabled.
        stuck->setFocusEnabled(false);
        EXPECT_EQ(stuck->findNextFocusedWidget(Widget::FocusDirection::DOWN, stuck), stuck);
        EXPECT_EQ(stuck->findNextFocusedWidget(Widget::FocusDirection::UP, stuck), stuck);
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), stuck);
        // Removing the layout lets the second pass start with only its own layout in the scene.
        scene->removeChild(layout);
    }
}

TEST_F(Focus, EnteringANestedLayoutPassesTheFocusToItsNearestChild) {
    Layout* outer = Layout::create();
    outer->setLayoutType(Layout::Type::HORIZONTAL);
    outer->setContentSize(Size(200, 40));
    Widget* left = widget(outer, "left");
    Layout* inner = Layout::create();
    inner->setLayoutType(Layout::Type::VERTICAL);
    inner->setContentSize(Size(40, 80));
    outer->addChild(inner);
    Widget* top = widget(inner, "top");
    widget(inner, "bottom");
    scene->addChild(outer);
    // Both layouts are laid out before the search, so the children have their final positions.
    outer->forceDoLayout();
    inner->forceDoLayout();
    left->requestFocus();
    // Moving RIGHT from left enters the inner column and lands on top, its upper child.
    EXPECT_EQ(left->findNextFocusedWidget(Widget::FocusDirection::RIGHT, left), top);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), top);
}

}  // namespace
}  // namespace ui
}  // namespace engine
