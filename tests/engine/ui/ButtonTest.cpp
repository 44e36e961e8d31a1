// The push button: its press looks with and without a pressed picture, disabled looks, the
// choice of title font, and how pictures and titles size it.

#include "engine/ui/Button.h"

#include <ostream>
#include <string>

#include "engine/app/Director.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/ScratchDirectory.h"

namespace engine {
namespace ui {
namespace {

// Every picture name in these tests is a sprite frame added to the cache, not a file on disk.
constexpr auto kFrame = Widget::TextureResType::PLIST;

class ButtonTest : public uitest::UITest {
  protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        // Three frames are 80×40, and "wide" is 120×50 so that a test can tell which picture sized
        // a button.
        addFrame("normal", 80, 40);
        addFrame("pressed", 80, 40);
        addFrame("disabled", 80, 40);
        addFrame("wide", 120, 50);
    }
    // A white texture of the given size is wrapped in a frame covering all of it and cached under
    // the name.
    void addFrame(const std::string& name, int w, int h) {
        auto texture = uitest::makeWhiteTexture(w, h);
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(
                texture.get(), Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
            name);
    }
    // A button at (100, 100)..(180, 140) in the running scene.
    Button* placed(const std::string& pressed, const std::string& disabled) {
        // An anchor at zero puts the 80×40 button's corner at the position, so a touch at (140,
        // 120) lands in its middle.
        Button* button = Button::create("normal", pressed, disabled, kFrame);
        EXPECT_NE(button, nullptr);
        button->setAnchorPoint(Vec2::ZERO);
        button->setPosition(Vec2(100, 100));
        scene->addChild(button);
        return button;
    }
    // An action's first tick only starts its clock, so a step is that tick and then the time.
    void step(float seconds) {
        director->getActionManager()->update(0.0f);
        director->getActionManager()->update(seconds);
    }
};

TEST_F(ButtonTest, IsTouchEnabledAndSizedByItsNormalPicture) {
    // The pressed picture is the 120×50 frame, yet the size stays 80×40, taken from the normal
    // picture.
    Button* button = Button::create("normal", "wide", "", kFrame);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getDescription(), "Button");
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(button->getContentSize(), Size(80, 40));
    EXPECT_EQ(button->getNormalTextureSize(), Size(80, 40));
    // The pressed and disabled pictures never change the size.
    button->loadTextureDisabled("wide", kFrame);
    EXPECT_EQ(button->getContentSize(), Size(80, 40));

    // A button made with no pictures; with content adapting turned off, loading the normal picture
    // records its 120×50 as the custom size.
    Button* unsized = Button::create();
    ASSERT_NE(unsized, nullptr);
    unsized->ignoreContentAdaptWithSize(false);
    unsized->loadTextureNormal("wide", kFrame);
    EXPECT_EQ(unsized->getCustomSize(), Size(120, 50));
}

// How the normal renderer, the pressed renderer and the title look while held and after.
struct PressLookCase {
    const char* name;
    const char* pressedPicture;
    // Passed to setPressedActionEnabled before the touch.
    bool animated;
    float heldNormalScale;      // right after the touch begins
    float heldPressedScale;     // the pressed renderer, right after the touch begins
    float settledPressedScale;  // the pressed renderer 0.06 s later
    // Both visibility fields are read right after the touch begins.
    bool normalVisibleWhileHeld;
    bool pressedVisibleWhileHeld;
};

// A failing case is named in the report ("where GetParam() = ...") by what it sets up.
void PrintTo(const PressLookCase& c, std::ostream* out) {
    *out << c.name << " (pressed picture \"" << c.pressedPicture << "\", "
         << (c.animated ? "animated" : "not animated") << ")";
}

// The expected text shows the format: the case name, the pressed picture in quotes, then whether
// it is animated.
TEST(ButtonPressLookCase, APrintedCaseNamesItself) {
    const PressLookCase c{"swap", "pressed", false, 1.0f, 1.0f, 1.0f, false, true};
    EXPECT_EQ(::testing::PrintToString(c), "swap (pressed picture \"pressed\", not animated)");
}

// Joins ButtonTest's scene and helpers with a PressLookCase parameter.
class ButtonPressLooks : public ButtonTest, public ::testing::WithParamInterface<PressLookCase> {};

TEST_P(ButtonPressLooks, WhileHeldAndAfterRelease) {
    const PressLookCase& c = GetParam();
    // No disabled picture in any case; the pressed picture is empty in "zoom".
    Button* button = placed(c.pressedPicture, "");
    button->setPressedActionEnabled(c.animated);
    button->setTitleText("OK");
    Scale9Sprite* normal = button->getRendererNormal();
    Scale9Sprite* pressed = button->getRendererClicked();

    touch("began", 140, 120);
    EXPECT_FLOAT_EQ(normal->getScaleX(), c.heldNormalScale) << c.name;
    EXPECT_FLOAT_EQ(pressed->getScaleX(), c.heldPressedScale) << c.name;
    EXPECT_EQ(normal->isVisible(), c.normalVisibleWhileHeld) << c.name;
    EXPECT_EQ(pressed->isVisible(), c.pressedVisibleWhileHeld) << c.name;
    // The zero tick and then 0.06 s, which is past the 0.05 s the animated case needs to reach
    // 1.1.
    step(0.06f);
    EXPECT_NEAR(pressed->getScaleX(), c.settledPressedScale, 1e-4f) << c.name;

    // After release, every case is back to the normal picture at scale 1, the pressed one hidden,
    // and the title unscaled.
    touch("ended", 140, 120);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f) << c.name;
    EXPECT_TRUE(normal->isVisible()) << c.name;
    EXPECT_FALSE(pressed->isVisible()) << c.name;
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.0f) << c.name;
}

// The last argument names each instance by its case, so a report reads
// Cases/ButtonPressLooks.WhileHeldAndAfterRelease/zoom.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonPressLooks,
    ::testing::Values(
        // No pressed picture: the normal one (and the title) grows to 1.1 at once.
        PressLookCase{"zoom", "", false, 1.1f, 1.0f, 1.0f, true, true},
        // A pressed picture is swapped in without zooming.
        PressLookCase{"swap", "pressed", false, 1.0f, 1.0f, 1.0f, false, true},
        // Animated: the pressed picture reaches 1.1 after 0.05 s.
        PressLookCase{"animated", "pressed", true, 1.1f, 1.0f, 1.1f, false, true}),
    [](const ::testing::TestParamInfo<PressLookCase>& p) { return p.param.name; });

TEST_F(ButtonTest, TheTitleZoomsWithTheNormalPictureWhenThereIsNoPressedOne) {
    Button* button = placed("", "");
    button->setTitleText("OK");
    touch("began", 140, 120);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.1f);
    // A cancelled touch undoes the zoom just as an ended one does.
    touch("cancelled", 140, 120);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, DisabledLooks) {
    // Without a disabled picture the normal one turns grey.
    Button* grey = placed("pressed", "");
    grey->setEnabled(false);
    EXPECT_EQ(grey->getRendererNormal()->getState(), Scale9Sprite::State::GRAY);
    EXPECT_TRUE(grey->getRendererNormal()->isVisible());
    EXPECT_FALSE(grey->getRendererClicked()->isVisible());
    // The disabled renderer is the virtual renderer even though no disabled picture was loaded.
    EXPECT_EQ(grey->getVirtualRenderer(), grey->getRendererDisabled());
    grey->setEnabled(true);
    EXPECT_EQ(grey->getRendererNormal()->getState(), Scale9Sprite::State::NORMAL);

    // With one, it is shown instead; a disabled button takes no touch.
    Button* pictured = placed("pressed", "disabled");
    int touches = 0;
    // The listener counts touch events of every type, so zero below means both began and ended
    // were dropped.
    pictured->addTouchEventListener([&touches](Ref*, Widget::TouchEventType) { ++touches; });
    pictured->setEnabled(false);
    EXPECT_FALSE(pictured->getRendererNormal()->isVisible());
    EXPECT_TRUE(pictured->getRendererDisabled()->isVisible());
    // With a disabled picture to show, the normal one keeps its NORMAL state instead of turning
    // grey.
    EXPECT_EQ(pictured->getRendererNormal()->getState(), Scale9Sprite::State::NORMAL);
    touch("began", 140, 120);
    touch("ended", 140, 120);
    EXPECT_EQ(touches, 0);
}

TEST_F(ButtonTest, TitleFontChoice) {
    test_support::ScratchDirectory dir;
    // The extension is upper-case, and the table still expects a bitmap font.
    const std::string upper = dir.write("a.FNT", "not really a font");
    // A name that only contains ".fnt", followed by another suffix, is also expected to count as a
    // bitmap font.
    const std::string trailing = dir.write("x.fnt.bak", "not really a font");
    const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct Case {
        std::string name;
        Button::FontType type;
    };
    const Case cases[] = {
        {upper, Button::FontType::BMFONT},
        {trailing, Button::FontType::BMFONT},
        {ttf, Button::FontType::TTF},
        {"Helvetica", Button::FontType::SYSTEM},
        {dir.path("missing.fnt"), Button::FontType::SYSTEM},
    };
    for (const Case& c : cases) {
        Button* button = Button::create();
        ASSERT_NE(button, nullptr);
        button->setTitleFontName(c.name);
        EXPECT_EQ(button->getTitleFontType(), c.type) << c.name;
        // The stand-in bitmap fonts do not load, so only the others report their name.
        if (c.type != Button::FontType::BMFONT) {
            EXPECT_EQ(button->getTitleFontName(), c.name) << c.name;
        }
    }
}

TEST_F(ButtonTest, TitleSizeIsWholePointsAndTheTitleSizesAnEmptyButton) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_EQ(button->getTitleColor(), Color3B::WHITE);
    // No title renderer exists until a title property is set; setTitleFontSize below creates one.
    EXPECT_EQ(button->getTitleRenderer(), nullptr);
    button->setTitleFontSize(12.7f);
    // 12.7 becomes 12: the fraction is dropped, not rounded up to 13.
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 12.0f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getSystemFontSize(), 12.0f);

    button->setTitleText("Play");
    const Size title = button->getTitleRenderer()->getContentSize();
    EXPECT_GT(title.width, 0.0f);
    // With no picture, the title's content size becomes the button's size, and the title sits at
    // its centre.
    EXPECT_EQ(button->getContentSize(), title);
    EXPECT_EQ(button->getTitleRenderer()->getPosition(),
              Vec2(title.width * 0.5f, title.height * 0.5f));
    button->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
}

TEST_F(ButtonTest, NineSliceStretchesAllThreeRenderers) {
    Button* button = placed("pressed", "disabled");
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->setContentSize(Size(200, 60));
    button->visit();
    for (Scale9Sprite* r : {button->getRendererNormal(), button->getRendererClicked(),
                            button->getRendererDisabled()}) {
        EXPECT_EQ(r->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
        // Each renderer is stretched to the 200×60 content size and centred at (100, 30).
        EXPECT_EQ(r->getPreferredSize(), Size(200, 60));
        EXPECT_EQ(r->getPosition(), Vec2(100, 30));
    }
    button->setCapInsetsNormalRenderer(Rect(0, 0, 100, 10));
    // Insets wider than the 80×40 frame come back as a one-pixel column at x 40, the frame's
    // middle, while the vertical span 0 to 10 is kept.
    EXPECT_EQ(button->getCapInsetsNormalRenderer(), Rect(40, 0, 1, 10));
    button->setScale9Enabled(false);
    // Turning nine-slice off makes the button ignore content adapting again.
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
}

TEST_F(ButtonTest, CloneKeepsPicturesAndTitle) {
    Button* button = Button::create("normal", "pressed", "", kFrame);
    ASSERT_NE(button, nullptr);
    button->setTitleText("Again");
    button->setPressedActionEnabled(true);
    // dynamic_cast checks that clone gives back a Button and not only some other widget.
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTitleText(), "Again");
    EXPECT_EQ(copy->getNormalTextureSize(), Size(80, 40));
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_EQ(copy->getContentSize(), button->getContentSize());
}

}  // namespace
}  // namespace ui
}  // namespace engine
