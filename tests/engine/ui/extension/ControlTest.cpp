// The control base: registering and removing target-action pairs, the order of dispatch,
// handlers that change the table while it is walked, and the enabled state.

#include "engine/ui/extension/Control.h"

#include <string>
#include <vector>

#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace extension {
namespace {

using Event = Control::EventType;

// A target that logs which of its handlers ran, for which event.
class Target : public Ref {
  public:
    std::vector<std::string>* log = nullptr;
    Control* unregisterFrom = nullptr;  // set: the first call removes every handler of this

    void onA(Ref*, Event event) { record("a", event); }
    void onB(Ref*, Event event) { record("b", event); }

  private:
    void record(const char* which, Event event) {
        log->push_back(std::string(which) + std::to_string(static_cast<int>(event)));
        if (unregisterFrom != nullptr) {
            Control* control = unregisterFrom;
            unregisterFrom = nullptr;
            control->removeTargetWithActionForControlEvents(
                this, nullptr, Event::TOUCH_DOWN | Event::TOUCH_UP_INSIDE);
        }
    }
};

Control::Handler handlerA() { return static_cast<Control::Handler>(&Target::onA); }
Control::Handler handlerB() { return static_cast<Control::Handler>(&Target::onB); }

class ControlTest : public uitest::UITest {
  protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        control = Control::create();
        ASSERT_NE(control, nullptr);
        target.log = &log;
        other.log = &log;
    }
    std::vector<std::string> log;
    Target target;
    Target other;
    Control* control = nullptr;
};

TEST_F(ControlTest, OneRegistrationForTwoBitsMakesTwoInvocationsSentLowBitFirst) {
    control->addTargetWithActionForControlEvents(&target, handlerA(),
                                                 Event::TOUCH_DOWN | Event::TOUCH_UP_INSIDE);
    const auto& down = control->dispatchListforControlEvent(Event::TOUCH_DOWN);
    const auto& up = control->dispatchListforControlEvent(Event::TOUCH_UP_INSIDE);
    ASSERT_EQ(down.size(), 1);
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(down.at(0)->getControlEvent(), Event::TOUCH_DOWN);
    EXPECT_EQ(up.at(0)->getControlEvent(), Event::TOUCH_UP_INSIDE);
    EXPECT_EQ(down.at(0)->getTarget(), &target);

    control->sendActionsForControlEvents(Event::TOUCH_UP_INSIDE | Event::TOUCH_DOWN);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a32"}));

    // Bits beyond the nine are ignored; the ninth can be registered and sent.
    log.clear();
    control->addTargetWithActionForControlEvents(&target, handlerB(), Event::VALUE_CHANGED);
    control->sendActionsForControlEvents(static_cast<Event>(256 | 512 | 1024));
    EXPECT_EQ(log, std::vector<std::string>{"b256"});
}

TEST_F(ControlTest, RemovingByTargetByActionAndEverything) {
    control->addTargetWithActionForControlEvents(&target, handlerA(), Event::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&target, handlerA(), Event::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&target, handlerB(), Event::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&other, handlerA(), Event::TOUCH_DOWN);

    // Both copies of the same pair go in one removal.
    control->removeTargetWithActionForControlEvents(&target, handlerA(), Event::TOUCH_DOWN);
    EXPECT_EQ(control->dispatchListforControlEvent(Event::TOUCH_DOWN).size(), 2);
    // A target alone removes all of its actions.
    control->removeTargetWithActionForControlEvents(&target, nullptr, Event::TOUCH_DOWN);
    control->sendActionsForControlEvents(Event::TOUCH_DOWN);
    EXPECT_EQ(log, std::vector<std::string>{"a1"});
    // Null target and null action empty the list.
    control->removeTargetWithActionForControlEvents(nullptr, nullptr, Event::TOUCH_DOWN);
    EXPECT_TRUE(control->dispatchListforControlEvent(Event::TOUCH_DOWN).empty());
}

TEST_F(ControlTest, AHandlerMayUnregisterWhileItsListIsWalked) {
    control->addTargetWithActionForControlEvents(&target, handlerA(), Event::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&target, handlerB(), Event::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&other, handlerA(), Event::TOUCH_DOWN);
    control->addTargetWithActionForControlEvents(&target, handlerA(), Event::TOUCH_UP_INSIDE);
    target.unregisterFrom = control;

    // The first handler removes the target's three invocations (two in the list being
    // walked): the walk goes on over the list as it stood, without touching freed ones.
    control->sendActionsForControlEvents(Event::TOUCH_DOWN | Event::TOUCH_UP_INSIDE);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
    EXPECT_EQ(control->dispatchListforControlEvent(Event::TOUCH_DOWN).size(), 1);
    EXPECT_TRUE(control->dispatchListforControlEvent(Event::TOUCH_UP_INSIDE).empty());

    log.clear();
    control->sendActionsForControlEvents(Event::TOUCH_DOWN | Event::TOUCH_UP_INSIDE);
    EXPECT_EQ(log, std::vector<std::string>{"a1"});
}

TEST_F(ControlTest, InvocationWithoutTargetOrActionDoesNothing) {
    Invocation* noTarget = Invocation::create(nullptr, handlerA(), Event::TOUCH_DOWN);
    Invocation* noAction = Invocation::create(&target, nullptr, Event::TOUCH_DOWN);
    ASSERT_NE(noTarget, nullptr);
    noTarget->invoke(control);
    noAction->invoke(control);
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, StateFollowsEnabling) {
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    control->setEnabled(false);
    EXPECT_EQ(control->getState(), Control::State::DISABLED);
    control->setSelected(true);
    EXPECT_EQ(control->getState(), Control::State::DISABLED);
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
}

TEST(UnionOfRects, SpansBoth) {
    EXPECT_EQ(unionOfRects(Rect(0, 0, 10, 10), Rect(5, -5, 20, 5)), Rect(0, -5, 25, 15));
    EXPECT_EQ(unionOfRects(Rect::ZERO, Rect(2, 3, 4, 5)), Rect(0, 0, 6, 8));
}

}  // namespace
}  // namespace extension
}  // namespace engine
