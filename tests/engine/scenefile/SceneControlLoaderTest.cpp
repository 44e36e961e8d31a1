// The control loaders: each property of a button reaches its per-state getter (the digit after
// the bar naming the state bits 1, 2 and 4), the control block registers the owner's handler,
// frames that could not be found leave a background alone, and names no loader claims are
// logged once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/RefPtr.h"
#include "engine/gl/GLStateCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/extension/ControlButton.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"

namespace scenefile {
namespace {

using engine::extension::Control;
using engine::extension::ControlButton;
using scenetool::Item;
using scenetool::PropertyType;
using State = Control::State;

// Resolves only the control selector "onPlay" and never a menu selector.
class ButtonOwner : public engine::Ref, public SceneSelectorResolver {
  public:
    MenuHandler onResolveSceneMenuItemSelector(engine::Ref*, const char*) override {
        return nullptr;
    }
    ControlHandler onResolveSceneControlSelector(engine::Ref*, const char* name) override {
        if (std::string(name) != "onPlay") return nullptr;
        return static_cast<ControlHandler>(&ButtonOwner::onPlay);
    }
    // Stores the event as an int so a call compares as a plain pair.
    void onPlay(engine::Ref* sender, Control::EventType event) {
        calls.emplace_back(sender, static_cast<int>(event));
    }
    std::vector<std::pair<engine::Ref*, int>> calls;
};

scenetool::Property fontProperty(const std::string& name, const std::string& font) {
    return scenetool::property(PropertyType::FontTTF, name, {Item::string(font)});
}

// The items are the selector, the target code and the event mask. With target 2, the tests bind
// the handler to the owner passed to `read`.
scenetool::Property controlBlock(const std::string& name, const std::string& selector,
                                 uint32_t target, uint32_t events) {
    return scenetool::property(PropertyType::BlockControl, name,
                               {Item::string(selector), Item::count(target), Item::count(events)});
}

// With DDZ_TEST_DATA unset, the path begins at "/sprites".
std::string sheetPath() {
    const char* data = std::getenv("DDZ_TEST_DATA");
    return std::string(data ? data : "") + "/sprites/format1.plist";
}

// Returns an empty Rect when the background, its sprite or its frame is missing. Tests compare
// against Rect() to mean "no frame".
engine::Rect frameRect(engine::ui::Scale9Sprite* background) {
    if (!background || !background->getSprite() || !background->getSprite()->getSpriteFrame())
        return engine::Rect();
    return background->getSprite()->getSpriteFrame()->getRect();
}

class SceneControlLoaderTest : public testing_support::SceneFileTest {
  protected:
    // Backgrounds are made from frames of a real sheet, whose texture needs GL.
    test_support::EngineContext::Options contextOptions() const override {
        test_support::EngineContext::Options options;
        options.gl = true;
        return options;
    }
    // The configuration is read from the GL context, and the state cache is reset so that the GL
    // state cached by an earlier test is not taken as current.
    void SetUp() override {
        SceneFileTest::SetUp();
        engine::Configuration::getInstance()->gatherGPUInfo();
        engine::GL::invalidateStateCache();
    }
};

TEST_F(SceneControlLoaderTest, EveryButtonPropertyReachesItsGetter) {
    struct Case {
        scenetool::Property property;
        std::function<bool(ControlButton*)> holds;
    };
    // File order matters where one setting builds on another: the font makes the state's
    // label, whose size the next row sets.
    const std::vector<Case> cases = {
        {scenetool::checkProperty("enabled", false),
         [](ControlButton* b) { return !b->isEnabled(); }},
        {scenetool::checkProperty("selected", true),
         [](ControlButton* b) { return b->isSelected(); }},
        {scenetool::checkProperty("zoomOnTouchDown", false),
         [](ControlButton* b) { return !b->getZoomOnTouchDown(); }},
        {scenetool::stringProperty("title|1", "Play"),
         [](ControlButton* b) { return b->getTitleForState(State::NORMAL) == "Play"; }},
        {scenetool::stringProperty("title|2", "Pressed"),
         [](ControlButton* b) { return b->getTitleForState(State::HIGHLIGHTED) == "Pressed"; }},
        // The third state is the disabled bit 4, not a state 3.
        {scenetool::stringProperty("title|3", "Locked"),
         [](ControlButton* b) { return b->getTitleForState(State::DISABLED) == "Locked"; }},
        {fontProperty("titleTTF|2", "Marker Felt"),
         [](ControlButton* b) {
             return b->getTitleTTFForState(State::HIGHLIGHTED) == "Marker Felt";
         }},
        {scenetool::property(PropertyType::FloatScale, "titleTTFSize|2",
                             {Item::real(18), Item::count(0)}),
         [](ControlButton* b) { return b->getTitleTTFSizeForState(State::HIGHLIGHTED) == 18.0f; }},
        {scenetool::color3Property("titleColor|3", 90, 80, 70),
         [](ControlButton* b) {
             return b->getTitleColorForState(State::DISABLED) == engine::Color3B(90, 80, 70);
         }},
        {scenetool::color3Property("titleColor|1", 1, 2, 3),
         [](ControlButton* b) {
             return b->getTitleColorForState(State::NORMAL) == engine::Color3B(1, 2, 3);
         }},
        {scenetool::pointProperty("labelAnchorPoint", 0, 1),
         [](ControlButton* b) { return b->getLabelAnchorPoint() == engine::Vec2(0, 1); }},
        {scenetool::spriteFrameProperty("backgroundSpriteFrame|2", sheetPath(), "green"),
         [](ControlButton* b) {
             return frameRect(b->getBackgroundSpriteForState(State::HIGHLIGHTED)) ==
                    engine::Rect(4, 0, 4, 4);
         }},
        {scenetool::spriteFrameProperty("backgroundSpriteFrame|3", sheetPath(), "blue"),
         [](ControlButton* b) {
             return frameRect(b->getBackgroundSpriteForState(State::DISABLED)) ==
                    engine::Rect(0, 4, 4, 4);
         }},
        {scenetool::sizeProperty("preferedSize", 120, 40, 0),
         [](ControlButton* b) {
             // The property name keeps its spelling "preferedSize". The size reaches the button
             // and also the highlighted background that an earlier row set.
             return b->getPreferredSize() == engine::Size(120, 40) &&
                    b->getBackgroundSpriteForState(State::HIGHLIGHTED)->getPreferredSize() ==
                        engine::Size(120, 40);
         }},
        // Names of the base loader still reach the node.
        {scenetool::checkProperty("visible", false),
         [](ControlButton* b) { return !b->isVisible(); }},
    };
    scenetool::Document document = documentWithRoot("ControlButton");
    for (const Case& c : cases) document.root.properties.push_back(c.property);
    // All the properties sit on one root and are applied in case order.
    auto* button = dynamic_cast<ControlButton*>(read(document));
    ASSERT_NE(button, nullptr) << log;
    // An empty log means every name in the list was claimed by some loader.
    EXPECT_EQ(log, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property.name);
        EXPECT_TRUE(c.holds(button));
    }
    // Each per-state name wrote its own state only.
    EXPECT_EQ(button->getTitleTTFForState(State::NORMAL), "Helvetica");
    EXPECT_EQ(frameRect(button->getBackgroundSpriteForState(State::NORMAL)), engine::Rect());
}

TEST_F(SceneControlLoaderTest, TheControlBlockRegistersTheOwnersHandlerForItsEvents) {
    auto owner = engine::RefPtr<ButtonOwner>::adopt(new ButtonOwner());
    const int upInside = static_cast<int>(Control::EventType::TOUCH_UP_INSIDE);
    const int down = static_cast<int>(Control::EventType::TOUCH_DOWN);
    scenetool::Document document = documentWithRoot("Layer");
    scenetool::NodeRecord play;
    play.className = "ControlButton";
    // The event mask selects touch-up-inside and touch-down.
    play.properties = {controlBlock("engControl", "onPlay", 2, upInside | down)};
    scenetool::NodeRecord mute;
    mute.className = "ControlButton";
    mute.properties = {controlBlock("engControl", "noSuchSelector", 2, upInside)};
    document.root.children = {play, mute};

    engine::Node* root = read(document, owner.get());
    ASSERT_NE(root, nullptr) << log;
    EXPECT_EQ(log, "");
    auto* playButton = dynamic_cast<ControlButton*>(root->getChildren().at(0));
    auto* muteButton = dynamic_cast<ControlButton*>(root->getChildren().at(1));
    ASSERT_NE(playButton, nullptr);
    ASSERT_NE(muteButton, nullptr);

    // Drag-inside is not in the mask, so three events sent make only two calls.
    playButton->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
    playButton->sendActionsForControlEvents(Control::EventType::DRAG_INSIDE);
    playButton->sendActionsForControlEvents(Control::EventType::TOUCH_DOWN);
    ASSERT_EQ(owner->calls.size(), 2u);
    EXPECT_EQ(owner->calls[0], std::make_pair(static_cast<engine::Ref*>(playButton), upInside));
    EXPECT_EQ(owner->calls[1], std::make_pair(static_cast<engine::Ref*>(playButton), down));
    // A selector the owner does not know leaves the control without a handler.
    muteButton->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
    EXPECT_EQ(owner->calls.size(), 2u);
    // An empty dispatch list shows that nothing was registered for that event.
    EXPECT_TRUE(
        muteButton->dispatchListforControlEvent(Control::EventType::TOUCH_UP_INSIDE).empty());
}

TEST_F(SceneControlLoaderTest, MissingFramesAreIgnoredAndUnclaimedNamesLoggedOnce) {
    scenetool::Document document = documentWithRoot("ControlButton");
    // Neither a frame that is absent from a real sheet nor an empty sheet and frame replaces any
    // background.
    document.root.properties = {
        scenetool::spriteFrameProperty("backgroundSpriteFrame|2", sheetPath(), "noSuchFrame"),
        scenetool::spriteFrameProperty("backgroundSpriteFrame|1", "", ""),
        // Not a state: neither the fourth digit nor a missing bar belong to the button.
        fontProperty("titleTTF|4", "Arial"),
        scenetool::spriteFrameProperty("backgroundSpriteFrame", sheetPath(), "red"),
        scenetool::color3Property("titleColor|", 1, 1, 1),
        // Unclaimed strings become custom properties, as for any node.
        scenetool::stringProperty("title|9", "x")};
    auto* button = dynamic_cast<ControlButton*>(read(document));
    ASSERT_NE(button, nullptr) << log;
    // Each unclaimed name is logged once, in file order, followed by a blank line. "title|9" does
    // not appear because unclaimed strings become custom properties.
    EXPECT_EQ(log,
              "Unexpected property: 'titleTTF|4'!\n\n"
              "Unexpected property: 'backgroundSpriteFrame'!\n\n"
              "Unexpected property: 'titleColor|'!\n\n");
    // The highlighted state still shares the normal state's background, since the missing frame
    // set no sprite of its own.
    EXPECT_EQ(button->getBackgroundSpriteForState(State::HIGHLIGHTED),
              button->getBackgroundSpriteForState(State::NORMAL));
    EXPECT_EQ(frameRect(button->getBackgroundSpriteForState(State::NORMAL)), engine::Rect());
    // "title|9" wrote no title, so the normal title stays empty.
    EXPECT_EQ(button->getTitleForState(State::NORMAL), "");
}

}  // namespace
}  // namespace scenefile
