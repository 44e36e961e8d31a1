// Label kinds, creation, font set-up, the text and the dirty flags, and the rebuilding of the
// content.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/EventCustom.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/text/FontAtlasCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "tests/engine/scene/text/LabelTestSupport.h"
#include "tests/support/ScratchDirectory.h"

namespace engine {
namespace {

using labeltest::fontFixture;
using labeltest::LabelTest;

// Opens in binary mode so the bytes come back unchanged, which the find-and-replace on the font
// file and the copy of its page image depend on; a file that cannot be opened yields an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// These are the values a label holds after a reset: a string-texture kind, Helvetica at 12, left
// and top alignment, no atlas and no text; checking all of them shows that alignments given at
// creation were dropped too.
void expectResetState(const Label* label) {
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getSystemFontSize(), 12);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_TRUE(label->getString().empty());
}

// Rebuilding is lazy, so creation only raises the system-font flag, and the first size query does
// the rebuild and clears both flags.
TEST_F(LabelTest, EmptySystemFontLabelRebuildsToNothing) {
    Label* label = Label::createWithSystemFont("", "Helvetica", 24, Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_TRUE(label->isSystemFontDirty());
    const Size size = label->getContentSize();
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    EXPECT_FALSE(label->isSystemFontDirty());
    EXPECT_FALSE(label->isContentDirty());
    // An empty rebuild still leaves the anchor at the centre.
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// A system-font label draws the whole string into one text sprite whose width becomes the label's
// width, and it makes no per-letter sprites.
TEST_F(LabelTest, SystemFontLabelRendersItsTextIntoOneSprite) {
    Label* label = Label::createWithSystemFont("Hello", "Helvetica", 20);
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 10);
    EXPECT_EQ(size.width, label->getTextSprite()->getContentSize().width);
    EXPECT_EQ(label->getLetter(0), nullptr);
}

// The first size query clears the content flag, so the next lines show that only a changed string
// raises it again.
TEST_F(LabelTest, SettingTheSameStringTwiceMarksTheContentDirtyOnce) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    EXPECT_FALSE(label->isContentDirty());
    label->setString("AB");
    EXPECT_FALSE(label->isContentDirty());
    label->setString("ABC");
    EXPECT_TRUE(label->isContentDirty());
    EXPECT_EQ(label->getStringLength(), 3);
}

// The truncated two-byte sequence is stored as given, yet the length still reads 2, the count from
// the "AB" laid out before.
TEST_F(LabelTest, InvalidUtf8KeepsTheLaidOutTextAndTheGivenBytes) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    label->setString("A\xC3");
    EXPECT_EQ(label->getString(), "A\xC3");
    EXPECT_EQ(label->getStringLength(), 2);
}

// Each factory returns null for a missing file, while a failed font switch on a live label returns
// false and resets it; the RIGHT alignment given at creation shows the reset went that far.
TEST_F(LabelTest, MissingFontsGiveNullOrAnEmptySystemFontLabel) {
    EXPECT_EQ(Label::createWithBMFont("no-such.fnt", "A"), nullptr);
    EXPECT_EQ(Label::createWithCharMap("no-such.png", 10, 10, 48), nullptr);
    EXPECT_EQ(Label::createWithTTF("A", "no-such.ttf", 12), nullptr);

    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB", TextHAlignment::RIGHT);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->setBMFontFilePath("no-such.fnt"));
    expectResetState(label);
}

// A size of 0 takes the size written in the file, and any other size overrides it; the scale is
// the requested size over the file's, so 20 / 16 gives 1.25.
TEST_F(LabelTest, BitmapFontSizeComesFromTheFileOrTheCaller) {
    Label* label = Label::create();
    ASSERT_TRUE(label->setBMFontFilePath(fontFixture("bitmap.fnt"), Vec2::ZERO, 0));
    EXPECT_EQ(label->getBMFontSize(), labeltest::kFixtureFontSize);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    ASSERT_TRUE(label->setBMFontFilePath(fontFixture("bitmap.fnt"), Vec2::ZERO, 20));
    EXPECT_EQ(label->getBMFontSize(), 20);
    label->setString("A");
    label->getContentSize();
    EXPECT_FLOAT_EQ(label->getBMFontScale(), 20.0f / 16.0f);
    // Asking for the atlas already held hands the extra cache reference back.
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 1u);
}

// A ".fnt" file that says size 0 is drawn at its own pixels instead of dividing by zero.
TEST_F(LabelTest, BitmapFontOfSizeZeroIsDrawnAtScaleOne) {
    // The page image is copied beside the edited font file under the fixture's own name, and only
    // the size field differs from the fixture.
    test_support::ScratchDirectory scratch;
    std::string fnt = readFile(fontFixture("bitmap.fnt"));
    // "size=16" is 7 characters, which is the span the replace call swaps for "size=0"; the assert
    // stops the test if the fixture ever lacks the field.
    const auto at = fnt.find("size=16");
    ASSERT_NE(at, std::string::npos);
    fnt.replace(at, 7, "size=0");
    scratch.write("/bitmap.png", readFile(fontFixture("bitmap.png")));
    const std::string path = scratch.write("/zero.fnt", fnt);

    Label* label = Label::createWithBMFont(path, "AB");
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    EXPECT_EQ(label->getBMFontScale(), 1.0f);
    EXPECT_TRUE(std::isfinite(size.width));
    EXPECT_FLOAT_EQ(size.width, 18);  // B's right edge: pen 11 - 2 (kerning) + 9
    EXPECT_FLOAT_EQ(size.height, labeltest::kFixtureLineHeight);
    Sprite* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->getScale(), 1.0f);
    // Each of the two letters gets one quad.
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 2);
}

// Cells are 17 by 23 starting at '0', so "0123" lays out four cells 68 wide and one cell high.
TEST_F(LabelTest, CharMapLabelsLoadFromAnImageOrAPropertyList) {
    Label* fromImage = Label::createWithCharMap(fontFixture("digits.png"), 17, 23, '0');
    ASSERT_NE(fromImage, nullptr);
    EXPECT_EQ(fromImage->getLabelType(), Label::LabelType::CHARMAP);
    EXPECT_TRUE(fromImage->getString().empty());
    fromImage->setString("0123");
    EXPECT_FLOAT_EQ(fromImage->getContentSize().width, 4 * 17);
    EXPECT_FLOAT_EQ(fromImage->getContentSize().height, 23);

    // The property-list form carries the same cell width, so "99" is 2 * 17 = 34 wide.
    Label* fromList = Label::createWithCharMap(fontFixture("digits.plist"));
    ASSERT_NE(fromList, nullptr);
    fromList->setString("99");
    EXPECT_FLOAT_EQ(fromList->getContentSize().width, 2 * 17);
}

// The cache gives both labels the atlas for this font and size, and after one label resets the
// atlas stays cached because the other label still holds it.
TEST_F(LabelTest, TrueTypeLabelsShareOneAtlasPerFontAndSize) {
    Label* first = Label::createWithTTF("Ab", labeltest::kDejaVuSans, 18);
    Label* second = Label::createWithTTF("cd", labeltest::kDejaVuSans, 18);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getFontAtlas(), second->getFontAtlas());
    EXPECT_EQ(first->getLabelType(), Label::LabelType::TTF);
    EXPECT_GT(first->getContentSize().width, 10);
    first->reset();
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 1u);
}

// Setting the values the label already has leaves the flag clear, and only a different name raises
// it.
TEST_F(LabelTest, SystemFontNameAndSizeMarkDirtyOnlyWhenTheyChange) {
    Label* label = Label::createWithSystemFont("x", "Helvetica", 12);
    label->getContentSize();
    label->setSystemFontName("Helvetica");
    label->setSystemFontSize(12);
    EXPECT_FALSE(label->isSystemFontDirty());
    label->setSystemFontName("Arial");
    EXPECT_TRUE(label->isSystemFontDirty());
}

// A system-font setting on an atlas label switches it to a string texture at the next rebuild, and
// the atlas it held leaves the cache.
TEST_F(LabelTest, SystemFontAfterAnAtlasDropsTheAtlasAtTheNextRebuild) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    label->setSystemFontSize(30);
    label->getContentSize();
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 0u);
}

// The text is appended after the closing bracket of the tag part.
TEST_F(LabelTest, DescriptionEndsWithTheTextAfterTheBracket) {
    Label* label = Label::create();
    label->setTag(7);
    label->setString("abc");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 7, Label = >abc");
}

// A stroke that is enabled but has size 0 gives no outline, and the definition also sets the font
// name, size and alignment.
TEST_F(LabelTest, FontDefinitionWithAStrokeOfSizeZeroAddsNoOutline) {
    Label* label = Label::create();
    FontDefinition definition;
    definition._fontName = "Arial";
    definition._fontSize = 18;
    definition._stroke._strokeEnabled = true;
    definition._stroke._strokeSize = 0;
    definition._shadow._shadowEnabled = true;
    definition._shadow._shadowOpacity = 0.5f;
    label->setFontDefinition(definition);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getSystemFontName(), "Arial");
    EXPECT_EQ(label->getSystemFontSize(), 18);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_TRUE(label->isShadowEnabled());
    // The opacity of 0.5 times 255 is 127.5, which truncates to 127 as the shadow alpha.
    EXPECT_NEAR(label->getShadowColor().a, 127 / 255.0f, 1e-6);

    // With a positive stroke size the same definition turns the outline on.
    definition._stroke._strokeSize = 2;
    label->setFontDefinition(definition);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
}

// Passing the same dimensions after a rebuild does not dirty the content again, the width becomes
// the maximum line width, and the box sets the content size.
TEST_F(LabelTest, SetDimensionsTwiceMarksTheContentDirtyOnce) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    label->getContentSize();
    label->setDimensions(100, 50);
    EXPECT_TRUE(label->isContentDirty());
    label->getContentSize();
    label->setDimensions(100, 50);
    EXPECT_FALSE(label->isContentDirty());
    EXPECT_EQ(label->getMaxLineWidth(), 100);
    EXPECT_EQ(label->getContentSize(), Size(100, 50));
}

// The purge event carries the atlas as user data and takes it out of the cache; the reset event
// then builds one again, and the label keeps the same letter sprite.
TEST_F(LabelTest, AtlasListenersReloadATrueTypeLabelFromAFreshAtlas) {
    Label* label = Label::createWithTTF("AB", labeltest::kDejaVuSans, 16);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    FontAtlas* atlas = label->getFontAtlas();
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    // The dispatcher is switched on so the label's listeners are reached by the two events.
    label->getEventDispatcher()->setEnabled(true);
    EventCustom purge(Label::EVENT_PURGE_FONTATLAS);
    purge.setUserData(atlas);
    label->getEventDispatcher()->dispatchEvent(&purge);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 0u);
    EventCustom reload(Label::EVENT_RESET_FONTATLAS);
    reload.setUserData(atlas);
    label->getEventDispatcher()->dispatchEvent(&reload);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 1u);
    EXPECT_NE(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLetter(0), letter);
}

}  // namespace
}  // namespace engine
