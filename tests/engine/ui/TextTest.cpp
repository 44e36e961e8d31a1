// The text widget: the font it starts with, the switch between system and TrueType fonts,
// fitting the label into a custom size, and cloning.

#include "engine/ui/Text.h"

#include <string>

#include "engine/scene/Label.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/ScratchDirectory.h"

namespace engine {
namespace ui {
namespace {

// Path to a TrueType file on disk. Giving the widget a font name that is an existing file switches
// it to the TrueType type, which the tests below depend on.
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds on the UI fixture, so a director, a 960 × 640 view and a running scene exist before each
// test body runs.
class TextTest : public uitest::UITest {
  protected:
    // Runs the widget's lazy fitting, as a draw would.
    static void fit(Text* text) { text->visit(); }
};

// Checks the defaults of the argument-free create: a system font, an empty string, and a virtual
// renderer that is the inner label itself.
TEST_F(TextTest, StartsAsThonburiAtTenInASystemFont) {
    Text* text = Text::create();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(text->getFontSize(), 10.0f);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getString(), "");
    // Because the renderer is the label, any size measured on the virtual renderer is the label's
    // own content size.
    EXPECT_EQ(text->getVirtualRenderer(), text->getLabel());
}

TEST_F(TextTest, AFontFileSwitchesToTrueTypeAtTheCurrentSizeAndBack) {
    Text* text = Text::create("abc", "Arial", 18);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getLabel()->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(text->getLabel()->getSystemFontSize(), 18.0f);

    // The current size of 18 is carried into the TTF config when the type switches, so changing
    // the font never resets the size.
    text->setFontName(kDejaVuSans);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    EXPECT_EQ(text->getLabel()->getTTFConfig().fontFilePath, kDejaVuSans);
    EXPECT_FLOAT_EQ(text->getLabel()->getTTFConfig().fontSize, 18.0f);
    // Once the widget is TrueType, a size change goes into the TTF config rather than the system
    // font size.
    text->setFontSize(24);
    EXPECT_FLOAT_EQ(text->getLabel()->getTTFConfig().fontSize, 24.0f);

    // A name that is not a file is a system font name again.
    text->setFontName("no-such-font-file.ttf");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getLabel()->getSystemFontName(), "no-such-font-file.ttf");
}

// A created text ignores its custom size by default, so its content size is copied from the
// label's. Fitting then leaves the scale at 1 and centres the label: a label of w × h sits at
// (w/2, h/2).
TEST_F(TextTest, IgnoringTheSizeTheWidgetFollowsTheLabelAtScaleOne) {
    Text* text = Text::create("hello", "Arial", 20);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isIgnoreContentAdaptWithSize());
    const Size labelSize = text->getLabel()->getContentSize();
    EXPECT_GT(labelSize.width, 0.0f);
    EXPECT_EQ(text->getContentSize(), labelSize);
    fit(text);
    EXPECT_FLOAT_EQ(text->getLabel()->getScaleX(), 1.0f);
    EXPECT_EQ(text->getLabel()->getPosition(),
              Vec2(labelSize.width * 0.5f, labelSize.height * 0.5f));

    // The same text again leaves the size alone.
    text->setString("hello");
    EXPECT_EQ(text->getContentSize(), labelSize);
    text->setString("hello, world");
    EXPECT_GT(text->getContentSize().width, labelSize.width);
}

// With adaptation off, fitting scales each axis by custom over natural size. A natural width w
// gets scaleX = 200 / w, so the drawn width is 200, and the label is centred at half of 200 × 100,
// which is (100, 50).
TEST_F(TextTest, ACustomSizeScalesTheLabelIntoIt) {
    Text* text = Text::create("hello", "Arial", 20);
    ASSERT_NE(text, nullptr);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 100));
    fit(text);
    Label* label = text->getLabel();
    const Size natural = label->getContentSize();
    ASSERT_GT(natural.width, 0.0f);
    // The label's content size stays its natural size; only the scale makes it fill the box,
    // checked to within 0.01.
    EXPECT_NEAR(label->getScaleX() * natural.width, 200.0f, 0.01f);
    EXPECT_NEAR(label->getScaleY() * natural.height, 100.0f, 0.01f);
    EXPECT_EQ(label->getPosition(), Vec2(100, 50));
}

// An empty label has no natural extent. The test pins that fitting then neither scales it nor
// moves it, so a position set by hand survives.
TEST_F(TextTest, AnEmptyStringInACustomSizeKeepsScaleOneAndThePosition) {
    Text* text = Text::create();
    ASSERT_NE(text, nullptr);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 100));
    text->getLabel()->setPosition(Vec2(7, 9));
    fit(text);
    EXPECT_FLOAT_EQ(text->getLabel()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(text->getLabel()->getScaleY(), 1.0f);
    EXPECT_EQ(text->getLabel()->getPosition(), Vec2(7, 9));
}

// A TrueType font, a string and a text colour set on the source must all appear on the copy.
TEST_F(TextTest, CloneCarriesFontStringAndColour) {
    Text* text = Text::create("clone me", kDejaVuSans, 16);
    ASSERT_NE(text, nullptr);
    text->setTextColor(Color4B(10, 20, 30, 255));
    // clone returns a base pointer; the dynamic_cast gives null if the copy is not a Text, and the
    // next assertion stops the test in that case.
    auto* copy = dynamic_cast<Text*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "clone me");
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_FLOAT_EQ(copy->getFontSize(), 16.0f);
    EXPECT_EQ(copy->getLabel()->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(copy->getContentSize(), text->getContentSize());
}

}  // namespace
}  // namespace ui
}  // namespace engine
