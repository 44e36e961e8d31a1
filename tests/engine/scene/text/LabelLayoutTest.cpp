// Label layout: wrapping by word and by character, Chinese breaking, line feeds, the
// no-advance mark, alignment offsets, clipping against a fixed box and shrinking.

#include <gtest/gtest.h>

#include <vector>

#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/scene/Label.h"
#include "tests/engine/scene/text/LabelTestSupport.h"

namespace engine {
namespace {

using labeltest::bitmapLabel;
using labeltest::kFixtureLineHeight;
using labeltest::LabelTest;

std::vector<int> lineIndices(Label* label) {
    label->getContentSize();
    std::vector<int> lines;
    for (const Label::LetterInfo& info : label->getLettersInfo()) lines.push_back(info.lineIndex);
    return lines;
}

TEST_F(LabelTest, BitmapLettersArePlacedByOffsetAdvanceAndKerning) {
    Label* label = bitmapLabel("ABC");
    const Size size = label->getContentSize();
    const auto& letters = label->getLettersInfo();
    ASSERT_EQ(letters.size(), 3u);
    // A: offset 1. B: pen 11, kerning -2, offset 0. C: pen 9 + 10 + 1, offset -1.
    EXPECT_FLOAT_EQ(letters[0].positionX, 1);
    EXPECT_FLOAT_EQ(letters[1].positionX, 9);
    EXPECT_FLOAT_EQ(letters[2].positionX, 19);
    EXPECT_FLOAT_EQ(letters[0].positionY, -2);
    EXPECT_FLOAT_EQ(letters[2].positionY, -3);
    EXPECT_FLOAT_EQ(size.width, 27);
    EXPECT_FLOAT_EQ(size.height, kFixtureLineHeight);
    EXPECT_EQ(label->getStringNumLines(), 1);
}

// Every TrueType glyph moves the pen by its advance, drawn glyphs as well as blank ones.
TEST_F(LabelTest, TrueTypeLettersAdvanceByTheirGlyphAdvance) {
    for (const char* text : {"HH", "中中"}) {
        SCOPED_TRACE(text);
        Label* label = Label::createWithTTF(text, labeltest::kMicroHei, 20);
        ASSERT_NE(label, nullptr);
        label->getContentSize();
        FontLetterDefinition def;
        const auto& letters = label->getLettersInfo();
        ASSERT_TRUE(label->getFontAtlas()->getLetterDefinitionForChar(letters[0].utf16Char, def));
        EXPECT_GT(def.xAdvance, 5);
        EXPECT_FLOAT_EQ(letters.back().positionX - letters[0].positionX,
                        static_cast<float>(def.xAdvance));
    }
}

// A space never breaks a line: it stays at the end of line 0 and the next word moves down.
TEST_F(LabelTest, WordWrapKeepsTheTrailingSpaceOnTheFirstLine) {
    Label* whole = Label::createWithTTF("ab cd", labeltest::kDejaVuSans, 20);
    ASSERT_NE(whole, nullptr);
    const float fullWidth = whole->getContentSize().width;

    Label* label = Label::createWithTTF("ab cd", labeltest::kDejaVuSans, 20);
    label->setMaxLineWidth(fullWidth - 1);
    EXPECT_EQ(lineIndices(label), (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(label->getStringNumLines(), 2);
    const auto& letters = label->getLettersInfo();
    EXPECT_NEAR(letters[3].positionX, letters[0].positionX, 2.0f);
    ASSERT_EQ(label->getLinesWidth().size(), 2u);
    EXPECT_LT(label->getLinesWidth()[1], fullWidth);
}

TEST_F(LabelTest, ChineseWrapsBetweenAnyTwoCharactersEvenByWord) {
    Label* one = Label::createWithTTF("中", labeltest::kMicroHei, 20);
    ASSERT_NE(one, nullptr);
    const float charWidth = one->getContentSize().width;

    Label* label = Label::createWithTTF("中文字符", labeltest::kMicroHei, 20);
    label->setMaxLineWidth(charWidth * 2.5f);
    EXPECT_EQ(lineIndices(label), (std::vector<int>{0, 0, 1, 1}));

    // A Latin word is kept whole; the CJK characters around it break freely.
    Label* mixed = Label::createWithTTF("中abcd文", labeltest::kMicroHei, 20);
    mixed->setMaxLineWidth(charWidth * 2.5f);
    const std::vector<int> lines = lineIndices(mixed);
    EXPECT_EQ(lines[0], 0);
    EXPECT_EQ(lines[1], lines[4]);
    EXPECT_GT(lines[1], 0);
}

TEST_F(LabelTest, CharacterWrapBreaksInsideWordsWhenAskedTo) {
    Label* label = bitmapLabel("AAAA");
    label->setMaxLineWidth(25);
    EXPECT_EQ(lineIndices(label), (std::vector<int>{0, 0, 0, 0}));  // one word stays whole
    label->setLineBreakWithoutSpace(true);
    EXPECT_EQ(lineIndices(label), (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(LabelTest, LineFeedsStartNewLines) {
    struct Case {
        const char* text;
        int lines;
        std::vector<float> linesWidth;
    };
    const Case cases[] = {
        {"A\n", 2, {11, 0}},
        {"A\nB", 2, {11, 9}},
        {"\n\nA", 3, {0, 0, 11}},
        {"A\r\nB", 2, {11, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = bitmapLabel(c.text);
        const Size size = label->getContentSize();
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        EXPECT_EQ(label->getLinesWidth(), c.linesWidth);
        EXPECT_FLOAT_EQ(size.height, kFixtureLineHeight * static_cast<float>(c.lines));
    }
}

TEST_F(LabelTest, NoAdvanceMarkLetsTheNextLetterKeepThePen) {
    Label* label = bitmapLabel("A\bBC");
    label->getContentSize();
    const auto& letters = label->getLettersInfo();
    ASSERT_EQ(letters.size(), 4u);
    EXPECT_FALSE(letters[1].valid);
    // B does not move the pen (nor take its kerning with C): C starts where B does, and C's
    // offset is one point less than B's.
    EXPECT_FLOAT_EQ(letters[3].positionX, letters[2].positionX - 1);
}

TEST_F(LabelTest, MissingGlyphsAreSkippedWithoutMovingThePen) {
    Label* label = bitmapLabel("AZB");
    label->getContentSize();
    const auto& letters = label->getLettersInfo();
    EXPECT_FALSE(letters[1].valid);
    EXPECT_FLOAT_EQ(letters[2].positionX, 11);  // no A-B kerning across the missing Z
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(LabelTest, HorizontalAlignmentOffsetsEachLine) {
    // "AAAA" ends at 44 points.
    struct Case {
        TextHAlignment alignment;
        float offset;
    };
    for (const Case& c : {Case{TextHAlignment::LEFT, 0}, Case{TextHAlignment::CENTER, 28},
                          Case{TextHAlignment::RIGHT, 56}}) {
        Label* label = bitmapLabel("AAAA");
        label->setDimensions(100, 0);
        label->setAlignment(c.alignment);
        label->getContentSize();
        ASSERT_EQ(label->getLinesOffsetX().size(), 1u);
        EXPECT_FLOAT_EQ(label->getLinesOffsetX()[0], c.offset);
    }
}

TEST_F(LabelTest, VerticalAlignmentPlacesTheFirstLineTop) {
    struct Case {
        TextVAlignment alignment;
        float top;
    };
    for (const Case& c : {Case{TextVAlignment::TOP, 100}, Case{TextVAlignment::CENTER, 59},
                          Case{TextVAlignment::BOTTOM, kFixtureLineHeight}}) {
        Label* label = bitmapLabel("A");
        label->setDimensions(50, 100);
        label->setVerticalAlignment(c.alignment);
        label->getContentSize();
        EXPECT_FLOAT_EQ(label->getLetterOffsetY(), c.top);
    }
}

// A box 10 points high shows the top of the first line only: its letter (8 points of it below
// the box's top) is cut at the box's bottom, and the second line falls below and is not drawn.
TEST_F(LabelTest, FixedHeightCutsLettersOutsideTheBand) {
    Label* label = bitmapLabel("A\nA");
    label->setDimensions(50, 10);
    label->getContentSize();
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 1);
    const V3F_C4B_T2F_Quad& quad = atlas->getQuads()[0];
    EXPECT_FLOAT_EQ(quad.tl.vertices.y, 8.0f);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 0.0f);
}

TEST_F(LabelTest, ClampOverflowHidesLettersBeyondTheWidth) {
    Label* label = bitmapLabel("AAAA");
    label->setLineBreakWithoutSpace(false);
    label->setDimensions(30, 0);
    label->setOverflow(Label::Overflow::CLAMP);
    label->getContentSize();
    // Centres at 6, 17, 28 and 39: the last lies outside 30.
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 3);
}

TEST_F(LabelTest, ShrinkOverflowReducesTheFontUntilTheTextFits) {
    Label* label = bitmapLabel("AAAA");
    label->setDimensions(30, kFixtureLineHeight);
    label->setOverflow(Label::Overflow::SHRINK);
    label->getContentSize();
    label->getContentSize();
    EXPECT_FALSE(label->isContentDirty());
    // At 12 points the last letter's centre (24.75 + 0.75 + 3.75) lies inside the 30 points.
    EXPECT_EQ(label->getBMFontSize(), 12);
    EXPECT_FLOAT_EQ(label->getBMFontScale(), 0.75f);
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 4);

    // A wider box gives the original size back.
    label->setDimensions(200, kFixtureLineHeight);
    label->getContentSize();
    EXPECT_EQ(label->getBMFontSize(), labeltest::kFixtureFontSize);
}

TEST_F(LabelTest, ShrinkOverflowOnATallTextShrinksTrueType) {
    Label* label = Label::createWithTTF("ab\ncd\nef", labeltest::kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    label->setDimensions(100, 30);
    label->setOverflow(Label::Overflow::SHRINK);
    label->getContentSize();
    EXPECT_LT(label->getTTFConfig().fontSize, 20);
    EXPECT_LE(label->getTextDesiredHeight(), 30);
}

// A box no text fits in shrinks the font to its smallest size, never to a font that cannot be
// made (which would reset the label and lose its text).
TEST_F(LabelTest, ShrinkingIntoABoxTooSmallKeepsTheText) {
    Label* label = Label::createWithTTF("abc", labeltest::kDejaVuSans, 12);
    ASSERT_NE(label, nullptr);
    label->setDimensions(100, 0.5f);
    label->setOverflow(Label::Overflow::SHRINK);
    label->getContentSize();
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(label->getString(), "abc");
    EXPECT_EQ(label->getTTFConfig().fontSize, 1);
}

// A letter hidden by clamping has no quad: its sprite must not take over a neighbour's.
TEST_F(LabelTest, ClampedLetterSpriteWritesNoQuad) {
    Label* label = bitmapLabel("AAAA");
    label->setDimensions(30, 0);
    label->setOverflow(Label::Overflow::CLAMP);
    label->getContentSize();
    EXPECT_EQ(label->getLettersInfo()[3].atlasIndex, -1);
    Sprite* hidden = label->getLetter(3);
    ASSERT_NE(hidden, nullptr);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    const V3F_C4B_T2F_Quad before = atlas->getQuads()[2];
    hidden->setPositionX(0);
    hidden->updateTransform();
    EXPECT_EQ(atlas->getQuads()[2].bl.vertices.x, before.bl.vertices.x);
}

}  // namespace
}  // namespace engine
