// The Linux text input end to end with real edit boxes: the simulated keyboard posted in
// design units lifting the view over a covered box and returning it, GLFW's characters and
// keys reaching the editing box, and a press on the game view ending the edit first.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/PoolManager.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxImplCommon.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/UITestFixture.h"

namespace {

using engine::KeyboardFrames;
using engine::Size;
using engine::Vec2;
using engine::ui::EditBox;

struct Log : engine::ui::EditBoxDelegate {
    void editBoxEditingDidBegin(EditBox*) override { lines.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { lines.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        lines.push_back("changed " + text);
    }
    void editBoxReturn(EditBox*) override { lines.push_back("return"); }
    std::vector<std::string> lines;
};

class TextInputLinuxTest : public uitest::UITest {
  protected:
    void TearDown() override {
        engine::NotificationCenter::getInstance().removeObserversOf(this);
        scene->removeAllChildren();
        engine::ui::TextResponder::set(nullptr);
        engine::ui::setTextInputHost(nullptr);
        UITest::TearDown();
    }

    // Installs a keyboard of height and records what it posts. The boxes hear of it through
    // the IME dispatcher, which the input relays every notice to.
    engine::TextInputLinux& install(float height) {
        input = std::make_unique<engine::TextInputLinux>(height, Size(960, 640));
        engine::ui::setTextInputHost(input.get());
        auto& centre = engine::NotificationCenter::getInstance();
        for (const char* name : {engine::kKeyboardWillShow, engine::kKeyboardWillHide}) {
            centre.addObserver(name, this, [this](const engine::Notification& n) {
                const auto& f = std::any_cast<const KeyboardFrames&>(n.object);
                posted.push_back(n.name + " " +
                                 std::to_string(static_cast<int>(f.end.size.height)));
            });
        }
        return *input;
    }

    EditBox* addBox() {
        EditBox* box = EditBox::create(Size(200, 40), engine::ui::Scale9Sprite::create());
        box->setAnchorPoint(Vec2(0, 0));
        box->setPosition(Vec2(100, 100));
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        box->setDelegate(&log);
        scene->addChild(box);
        return box;
    }

    std::unique_ptr<engine::TextInputLinux> input;
    std::vector<std::string> posted;
    Log log;
};

TEST_F(TextInputLinuxTest, SimulatedKeyboardLiftsTheViewOverACoveredBoxAndReturnsIt) {
    EditBox* box = addBox();
    engine::TextInputLinux& keys = install(216);
    box->openKeyboard();
    EXPECT_TRUE(keys.isKeyboardShown());
    EXPECT_FLOAT_EQ(box->getAdjustHeight(), 120);
    EXPECT_FLOAT_EQ(keys.viewOffset(), 120);
    keys.onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr);
    EXPECT_FALSE(keys.isKeyboardShown());
    EXPECT_FLOAT_EQ(keys.viewOffset(), 0);
    EXPECT_EQ(posted,
              (std::vector<std::string>{"keyboard_will_show 216", "keyboard_will_hide 216"}));
}

TEST_F(TextInputLinuxTest, DesktopHasNoKeyboardButStillEdits) {
    EditBox* box = addBox();
    engine::TextInputLinux& keys = install(0);
    box->openKeyboard();
    keys.onCharacter('o');
    keys.onCharacter('k');
    keys.onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr);
    EXPECT_TRUE(posted.empty());
    EXPECT_FLOAT_EQ(keys.viewOffset(), 0);
    EXPECT_STREQ(box->getText(), "ok");
}

TEST_F(TextInputLinuxTest, GlfwCharactersAndKeysReachTheEditingBox) {
    EditBox* box = addBox();
    engine::TextInputLinux& keys = install(216);
    const auto clipboard = [] { return std::string("xy\nz"); };
    keys.onCharacter('a');  // nobody edits yet
    box->openKeyboard();
    keys.onCharacter('a');
    keys.onCharacter(0x5BC6);   // 密
    keys.onCharacter(0xD800);   // a lone surrogate is no character
    keys.onCharacter(0x1F600);  // four bytes
    keys.onKey(GLFW_KEY_BACKSPACE, GLFW_PRESS, 0, clipboard);
    keys.onKey(GLFW_KEY_BACKSPACE, GLFW_RELEASE, 0, clipboard);
    keys.onKey(GLFW_KEY_V, GLFW_PRESS, 0, clipboard);  // a plain V is the character callback's
    keys.onKey(GLFW_KEY_V, GLFW_PRESS, GLFW_MOD_CONTROL, clipboard);
    EXPECT_STREQ(box->getText(), "a密xyz") << "a single-line paste drops the line break";
    keys.onKey(GLFW_KEY_KP_ENTER, GLFW_PRESS, 0, clipboard);
    EXPECT_FALSE(box->getImpl()->isEditing());
    EXPECT_EQ(log.lines.back(), "return");
}

TEST_F(TextInputLinuxTest, APressOnTheGameViewEndsEditingBeforeTheTouchIsDispatched) {
    EditBox* box = addBox();
    engine::TextInputLinux& keys = install(216);
    auto* other = engine::ui::Widget::create();
    other->setContentSize(Size(100, 100));
    other->setAnchorPoint(Vec2(0, 0));
    other->setPosition(Vec2(500, 400));
    other->setTouchEnabled(true);
    other->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::BEGAN) log.lines.push_back("touch");
    });
    scene->addChild(other);

    box->openKeyboard();
    keys.onCharacter('a');
    if (keys.beforeTouch()) log.lines.push_back("edit ended by the press");
    touch("began", 550, 450);
    touch("ended", 550, 450);
    const std::vector<std::string> expected = {
        "began", "changed a", "ended", "return", "edit ended by the press", "touch"};
    EXPECT_EQ(log.lines, expected);
    EXPECT_FLOAT_EQ(keys.viewOffset(), 0);
}

// Made at start-up over the GL view, the keyboard's height is in the screen's points and is
// turned into design units through the view's scales whenever it shows; the lift comes back
// in pixels for the window.
TEST_F(TextInputLinuxTest, KeyboardAndLiftFollowTheViewsDesignResolution) {
    view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::EXACT_FIT);  // 2 px each
    EditBox* box = addBox();
    box->setPosition(Vec2(100, 50));
    input = std::make_unique<engine::TextInputLinux>(216.0f, view);
    engine::ui::setTextInputHost(input.get());
    EXPECT_FLOAT_EQ(input->keyboardHeight(), 108);
    box->openKeyboard();
    EXPECT_FLOAT_EQ(box->getAdjustHeight(), 62);  // 108 - (50 - 4)
    EXPECT_FLOAT_EQ(input->viewOffset(), 62);
    EXPECT_EQ(input->liftPixels(), 124);
    input->onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr);
    EXPECT_EQ(input->liftPixels(), 0);

    // A design area cropped top and bottom (no border): 4/3 pixels per unit, the viewport
    // 640 * 4/3 high and so starting 320/3 pixels below the drawable.
    view->setDesignResolutionSize(720, 640, engine::ResolutionPolicy::NO_BORDER);
    EXPECT_NEAR(input->keyboardHeight(), (216 + 320.0f / 3) * 3 / 4, 0.01);
    view->setDesignResolutionSize(uitest::kViewWidth, uitest::kViewHeight,
                                  engine::ResolutionPolicy::EXACT_FIT);
}

// A press on the editing field itself belongs to the field (the game view sees no touch and
// nothing ends); Ctrl+C copies a plain field's text and nothing from a password field.
TEST_F(TextInputLinuxTest, PressesOnTheFieldAndCopiesStayWithTheField) {
    EditBox* box = addBox();
    engine::TextInputLinux& keys = install(0);
    EXPECT_FALSE(keys.isOnEditingField(150, 520)) << "nothing edits yet";
    box->openKeyboard();
    director->drawScene();  // the field learns where it is shown: (100, 500) 200 x 40 pixels
    EXPECT_TRUE(keys.isOnEditingField(150, 520));
    EXPECT_TRUE(keys.isOnEditingField(299, 539));
    EXPECT_FALSE(keys.isOnEditingField(150, 460));
    EXPECT_FALSE(keys.isOnEditingField(50, 520));

    std::vector<std::string> copied;
    const auto copy = [&copied](const std::string& text) { copied.push_back(text); };
    keys.onCharacter('a');
    keys.onCharacter('b');
    keys.onKey(GLFW_KEY_C, GLFW_PRESS, 0, nullptr, copy);  // a plain C is the character's
    keys.onKey(GLFW_KEY_C, GLFW_PRESS, GLFW_MOD_CONTROL, nullptr, copy);
    EXPECT_EQ(copied, (std::vector<std::string>{"ab"}));
    keys.onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr);
    EXPECT_FALSE(keys.isOnEditingField(150, 520)) << "an ended field takes no presses";

    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->openKeyboard();
    keys.onCharacter('p');
    keys.onKey(GLFW_KEY_C, GLFW_PRESS, GLFW_MOD_CONTROL, nullptr, copy);
    EXPECT_EQ(copied.size(), 1u) << "nothing is copied out of a password field";
    keys.onKey(GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr);
}

// A lifted box that goes away while it edits takes the keyboard down with it, and the
// keyboard's will-hide, which reaches the box as it goes, brings the view back.
TEST_F(TextInputLinuxTest, DestroyingALiftedEditingBoxReturnsTheView) {
    EditBox* box = addBox();
    engine::TextInputLinux& keys = install(216);
    box->retain();
    box->openKeyboard();
    ASSERT_FLOAT_EQ(keys.viewOffset(), 120);
    box->removeFromParent();  // leaving the scene ends the edit
    EXPECT_FLOAT_EQ(keys.viewOffset(), 0);
    box->openKeyboard();  // editing again outside any scene, then destroyed
    EXPECT_TRUE(keys.isKeyboardShown());
    box->release();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();  // the box goes away
    EXPECT_FALSE(keys.isKeyboardShown());
    EXPECT_FLOAT_EQ(keys.viewOffset(), 0);
    keys.onCharacter('x');  // reaches nothing
}

}  // namespace
