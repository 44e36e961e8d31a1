// The extension push button: layout around its title, per-state fallbacks, replacing a
// state's label or background with the one already stored, the touch event sequence, and
// the highlight zoom.

#include "engine/ui/extension/ControlButton.h"

#include <vector>

#include "engine/app/Director.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace extension {
namespace {

using Event = Control::EventType;
using State = Control::State;

// A title of a fixed size (anchored in its centre by the button).
Node* fixedTitle(float w, float h) {
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

class EventLog : public Ref {
  public:
    void onEvent(Ref*, Event event) { bits.push_back(static_cast<int>(event)); }
    std::vector<int> bits;
};

class ControlButtonTest : public uitest::UITest {
  protected:
    // A button with a 100 × 20 title, centred at (200, 200): it spans (142, 188)..(258, 212).
    ControlButton* placed() {
        ControlButton* button =
            ControlButton::create(fixedTitle(100, 20), ui::Scale9Sprite::create(), true);
        EXPECT_NE(button, nullptr);
        button->setPosition(Vec2(200, 200));
        scene->addChild(button);
        constexpr int kAll = (1 << 9) - 1;
        button->addTargetWithActionForControlEvents(
            &log, static_cast<Control::Handler>(&EventLog::onEvent), static_cast<Event>(kAll));
        return button;
    }
    // An action's first tick only starts its clock, so a step is that tick and then the time.
    void step(float seconds) {
        director->getActionManager()->update(0.0f);
        director->getActionManager()->update(seconds);
    }

    EventLog log;
};

TEST_F(ControlButtonTest, BackgroundIsTheTitlePlusMargins) {
    ControlButton* button =
        ControlButton::create(fixedTitle(100, 20), ui::Scale9Sprite::create(), true);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(116, 24));
    EXPECT_EQ(button->getContentSize(), Size(116, 24));
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(58, 12));

    // An empty title still gets the margins.
    ControlButton* empty = ControlButton::create();
    ASSERT_NE(empty, nullptr);
    const Size title = empty->getTitleLabel()->getBoundingBox().size;
    EXPECT_EQ(empty->getBackgroundSprite()->getContentSize(),
              Size(title.width + 16, title.height + 4));

    // A preferred size of zero width takes the title's width.
    button->setPreferredSize(Size(0, 30));
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(100, 30));
}

TEST_F(ControlButtonTest, MissingStatesFallBackToNormal) {
    ControlButton* button = ControlButton::create("Start", "Helvetica", 14);
    ASSERT_NE(button, nullptr);
    scene->addChild(button);  // so the scene's cleanup ends its zoom actions
    EXPECT_EQ(button->getTitleForState(State::HIGHLIGHTED), "Start");
    EXPECT_EQ(button->getTitleColorForState(State::DISABLED), Color3B::WHITE);
    EXPECT_EQ(button->getTitleLabelForState(State::HIGHLIGHTED),
              button->getTitleLabelForState(State::NORMAL));
    EXPECT_EQ(button->getBackgroundSpriteForState(State::SELECTED),
              button->getBackgroundSpriteForState(State::NORMAL));
    EXPECT_EQ(button->getTitleTTFForState(State::NORMAL), "Helvetica");
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(State::NORMAL), 14.0f);

    button->setTitleForState("Held", State::HIGHLIGHTED);
    button->setTitleColorForState(Color3B(255, 0, 0), State::HIGHLIGHTED);
    button->setHighlighted(true);
    EXPECT_EQ(button->getCurrentTitle(), "Held");
    EXPECT_EQ(button->getCurrentTitleColor(), Color3B(255, 0, 0));
    EXPECT_EQ(dynamic_cast<Label*>(button->getTitleLabel())->getString(), "Held");
    button->setHighlighted(false);
    EXPECT_EQ(button->getCurrentTitle(), "Start");

    // An empty title removes the state's own one.
    button->setTitleForState("", State::HIGHLIGHTED);
    EXPECT_EQ(button->getTitleForState(State::HIGHLIGHTED), "Start");
}

TEST_F(ControlButtonTest, StoringTheSameLabelOrBackgroundAgainChangesNothing) {
    ControlButton* button = ControlButton::create("Start", "Helvetica", 14);
    ASSERT_NE(button, nullptr);
    Node* label = button->getTitleLabelForState(State::NORMAL);
    ui::Scale9Sprite* background = button->getBackgroundSpriteForState(State::NORMAL);
    const auto children = button->getChildrenCount();
    // The button holds the only references (table, child list, current pointer): removing
    // them first would free the objects before they are stored again.
    button->setTitleLabelForState(label, State::NORMAL);
    button->setBackgroundSpriteForState(background, State::NORMAL);
    EXPECT_EQ(button->getTitleLabelForState(State::NORMAL), label);
    EXPECT_EQ(button->getBackgroundSpriteForState(State::NORMAL), background);
    EXPECT_EQ(label->getParent(), button);
    EXPECT_EQ(background->getParent(), button);
    EXPECT_EQ(button->getChildrenCount(), children);
    EXPECT_TRUE(label->isVisible());

    // A different label replaces the stored one, which leaves the button.
    Label* replacement = Label::createWithSystemFont("New", "Helvetica", 12);
    label->retain();
    button->setTitleLabelForState(replacement, State::NORMAL);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(button->getTitleLabel(), replacement);
    label->release();
}

TEST_F(ControlButtonTest, TouchEventSequence) {
    ControlButton* button = placed();
    touch("began", 200, 200);
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(button->getState(), State::HIGHLIGHTED);
    touch("moved", 300, 200);  // out
    touch("moved", 310, 200);  // still out
    touch("moved", 200, 200);  // back in
    touch("moved", 205, 200);  // still in
    touch("ended", 205, 200);
    EXPECT_FALSE(button->isPushed());
    EXPECT_EQ(button->getState(), State::NORMAL);
    touch("began", 200, 200);
    touch("cancelled", 200, 200);
    touch("began", 200, 200);
    touch("ended", 400, 400);
    EXPECT_EQ(log.bits, (std::vector<int>{1, 16, 4, 8, 2, 32, 1, 128, 1, 64}));
}

TEST_F(ControlButtonTest, DisabledOrHiddenButtonsDoNotClaimTouches) {
    ControlButton* button = placed();
    button->setEnabled(false);
    touch("began", 200, 200);
    touch("ended", 200, 200);
    button->setEnabled(true);
    Node* parent = Node::create();
    scene->addChild(parent);
    button->retain();
    button->removeFromParent();
    parent->addChild(button);
    button->release();
    parent->setVisible(false);
    touch("began", 200, 200);
    touch("ended", 200, 200);
    EXPECT_TRUE(log.bits.empty());
    parent->setVisible(true);
    touch("began", 200, 200);
    touch("ended", 200, 200);
    EXPECT_EQ(log.bits, (std::vector<int>{1, 32}));
}

TEST_F(ControlButtonTest, HighlightZoomsOneActionAtATime) {
    ControlButton* button = placed();
    ActionManager* actions = director->getActionManager();
    touch("began", 200, 200);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(button), 1);
    step(0.06f);
    EXPECT_NEAR(button->getScale(), 1.1f, 1e-4f);
    touch("moved", 300, 200);
    touch("moved", 200, 200);
    // Each change stopped the zoom before it, so one runs.
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(button), 1);
    touch("ended", 200, 200);
    step(0.06f);
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-4f);

    // A selected button does not grow.
    button->setSelected(true);
    button->setHighlighted(true);
    step(0.06f);
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace extension
}  // namespace engine
