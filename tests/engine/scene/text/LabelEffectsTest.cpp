// Label effects and their programs, colours, and the letter sprites callers take out of a
// label.

#include <gtest/gtest.h>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelUnderlineNode.h"
#include "tests/engine/scene/text/LabelTestSupport.h"

namespace engine {
namespace {

using labeltest::bitmapLabel;
using labeltest::LabelTest;

// The null check stops a label without a program from matching when the cache lookup also yields
// null.
bool usesProgram(const Label* label, const char* name) {
    return label->getGLProgram() != nullptr &&
           label->getGLProgram() == GLProgramCache::getInstance()->getGLProgram(name);
}

// A bitmap label draws with the program that has no MVP, and a shadow moves it to the MVP variant.
TEST_F(LabelTest, EachKindAndEffectDrawsWithItsProgram) {
    Label* bitmap = bitmapLabel("AB");
    EXPECT_TRUE(usesProgram(bitmap, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    bitmap->enableShadow();
    EXPECT_TRUE(usesProgram(bitmap, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));

    Label* trueType = Label::createWithTTF("AB", labeltest::kDejaVuSans, 16);
    ASSERT_NE(trueType, nullptr);
    EXPECT_TRUE(usesProgram(trueType, GLProgram::SHADER_NAME_LABEL_NORMAL));
    // An outline also writes its size into the TrueType config, and disabling it sets that size
    // back to 0.
    trueType->enableOutline(Color4B::RED, 2);
    EXPECT_EQ(trueType->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(trueType->getTTFConfig().outlineSize, 2);
    EXPECT_TRUE(usesProgram(trueType, GLProgram::SHADER_NAME_LABEL_OUTLINE));
    trueType->disableEffect(LabelEffect::OUTLINE);
    EXPECT_EQ(trueType->getTTFConfig().outlineSize, 0);
    EXPECT_TRUE(usesProgram(trueType, GLProgram::SHADER_NAME_LABEL_NORMAL));

    // Glow turns on the distance field, and disabling glow leaves the field on, so the label drops
    // to the plain distance-field program rather than the normal one.
    trueType->enableGlow(Color4B::YELLOW);
    EXPECT_EQ(trueType->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_TRUE(trueType->getTTFConfig().distanceFieldEnabled);
    EXPECT_TRUE(usesProgram(trueType, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
    trueType->disableEffect(LabelEffect::GLOW);
    EXPECT_TRUE(usesProgram(trueType, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL));
}

// Glow applies only to TrueType, so a bitmap label keeps its effect type, its program and its
// black effect colour.
TEST_F(LabelTest, GlowOnABitmapFontChangesNothing) {
    Label* label = bitmapLabel("AB");
    GLProgram* before = label->getGLProgram();
    label->enableGlow(Color4B::YELLOW);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getGLProgram(), before);
    EXPECT_EQ(label->getEffectColor(), Color4F::BLACK);
}

// Size 0 on a label without an outline does nothing at all, not even dirtying the content.
TEST_F(LabelTest, OutlineOfSizeZeroOnlyRecoloursAnOutlineThatIsThere) {
    Label* label = bitmapLabel("AB");
    label->getContentSize();
    label->enableOutline(Color4B::RED, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_FALSE(label->isContentDirty());

    label->enableOutline(Color4B::RED, 3);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(label->getOutlineSize(), 3);
    // Once an outline exists, size 0 changes only its colour and keeps the size of 3.
    label->enableOutline(Color4B::BLUE, 0);
    EXPECT_EQ(label->getEffectColor(), Color4F::BLUE);
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
}

// Bold is applied once however often it is enabled: it adds 1 kerning and a shadow offset 0.9 to
// the right, and disabling bold removes both.
TEST_F(LabelTest, BoldAddsOneKerningOnceAndDisablingTakesItAndTheShadowAway) {
    Label* label = bitmapLabel("AB");
    label->enableBold();
    label->enableBold();
    EXPECT_EQ(label->getAdditionalKerning(), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset(), Size(0.9f, 0));
    label->disableEffect(LabelEffect::BOLD);
    EXPECT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_FALSE(label->isBoldEnabled());

    // A system-font label records bold but gets no extra kerning.
    Label* system = Label::createWithSystemFont("AB", "Helvetica", 12);
    system->enableBold();
    EXPECT_EQ(system->getAdditionalKerning(), 0);
    EXPECT_TRUE(system->isBoldEnabled());
}

// Called with no argument, disableEffect also clears the skew, the shadow, the kerning and the
// underline node.
TEST_F(LabelTest, DisablingEveryEffectLeavesAPlainLabelPlain) {
    Label* label = bitmapLabel("AB");
    label->setRotationSkewX(5);
    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getRotationSkewX(), 0);
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
}

// Italics from the config becomes a skew of kItalicsSkewDegrees, and underline adds a node at
// kUnderlineZOrder.
TEST_F(LabelTest, TrueTypeStylesComeFromTheConfig) {
    TTFConfig config(labeltest::kDejaVuSans, 16);
    config.italics = true;
    config.bold = true;
    config.underline = true;
    Label* label = Label::createWithTTF(config, "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getRotationSkewX(), Label::kItalicsSkewDegrees);
    EXPECT_TRUE(label->isBoldEnabled());
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    EXPECT_EQ(label->getUnderlineNode()->getLocalZOrder(), Label::kUnderlineZOrder);
    label->disableEffect(LabelEffect::ITALICS);
    EXPECT_EQ(label->getRotationSkewX(), 0);
}

TEST_F(LabelTest, UnderlineRunsUnderEachLineAndStrikethroughThroughItsMiddle) {
    Label* label = bitmapLabel("AB\nA");
    label->enableUnderline();
    label->getContentSize();
    LabelUnderlineNode* lines = label->getUnderlineNode();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->getLineCount(), 2);
    // Lines 18 points high: 3 points thick; line 0 at y 18, line 1 at y 0.
    EXPECT_EQ(lines->getLineWidth(), 3);
    const auto& verts = lines->getVertices();
    EXPECT_FLOAT_EQ((verts[0].vertices.y + verts[1].vertices.y) / 2, 18);
    EXPECT_FLOAT_EQ(verts[2].vertices.x, 18);  // line 0 ends at B's right edge
    EXPECT_FLOAT_EQ((verts[4].vertices.y + verts[5].vertices.y) / 2, 0);
    EXPECT_FLOAT_EQ(verts[6].vertices.x, 11);

    // With strikethrough on, the single 18-point line "A" puts its segment at the line's middle, y
    // 9.
    label->enableStrikethrough();
    label->setString("A");
    label->getContentSize();
    ASSERT_EQ(lines->getLineCount(), 1);
    EXPECT_FLOAT_EQ((verts[0].vertices.y + verts[1].vertices.y) / 2, 9);

    // Disabling strikethrough removes the whole node here, even though underline was also enabled.
    label->disableEffect(LabelEffect::STRIKETHROUGH);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_FALSE(label->isStrikethroughEnabled());
}

// Only a system-font label rebuilds for a text colour, while a bitmap label just stores the
// colour.
TEST_F(LabelTest, TextColourRebuildsOnlySystemFontLabels) {
    Label* system = Label::createWithSystemFont("AB", "Helvetica", 12);
    system->getContentSize();
    system->setTextColor(Color4B::RED);
    EXPECT_TRUE(system->isContentDirty());

    Label* bitmap = bitmapLabel("AB");
    bitmap->getContentSize();
    bitmap->setTextColor(Color4B::RED);
    EXPECT_FALSE(bitmap->isContentDirty());
    EXPECT_EQ(bitmap->getTextColor(), Color4B::RED);
}

// With premultiplying off, every quad takes the node colour unchanged and the opacity as its
// alpha.
TEST_F(LabelTest, NodeColourAndOpacityReachEveryQuad) {
    Label* label = bitmapLabel("AB");
    label->getContentSize();
    // The fixture's page is premultiplied, so the label starts premultiplying its colours.
    EXPECT_TRUE(label->isOpacityModifyRGB());
    label->setOpacityModifyRGB(false);
    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    for (std::ptrdiff_t i = 0; i < atlas->getTotalQuads(); ++i) {
        const Color4B colour = atlas->getQuads()[i].tr.colors;
        EXPECT_EQ(colour.r, 200);
        EXPECT_EQ(colour.a, 128);
    }
    label->setOpacityModifyRGB(true);
    // With premultiplying back on, red becomes 200 * 128 / 255 = 100.39, which truncates to 100.
    EXPECT_EQ(atlas->getQuads()[0].bl.colors.r, static_cast<uint8_t>(200 * 128 / 255.0f));
}

// Indices outside 0 to length minus 1 give null, a system-font label has no letters, and a line
// feed has no sprite.
TEST_F(LabelTest, LettersOutsideTheTextOrOfSystemFontsAreNull) {
    Label* label = bitmapLabel("ABC");
    EXPECT_EQ(label->getLetter(-1), nullptr);
    EXPECT_EQ(label->getLetter(3), nullptr);
    EXPECT_NE(label->getLetter(2), nullptr);
    Label* system = Label::createWithSystemFont("ABC", "Helvetica", 12);
    EXPECT_EQ(system->getLetter(0), nullptr);
    Label* gap = bitmapLabel("A\nB");
    EXPECT_EQ(gap->getLetter(1), nullptr);  // the line feed is not a letter
}

// A letter sprite is made once, reused on later calls, and made a child of the label.
TEST_F(LabelTest, LetterSpritesFollowTheLayoutUntilTheTextIsShorter) {
    Label* label = bitmapLabel("ABC");
    Sprite* letter = label->getLetter(2);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(label->getLetter(2), letter);
    EXPECT_EQ(letter->getParent(), label);
    // C: left edge 19, 8 wide; top 3 below the top of an 18-point line.
    EXPECT_FLOAT_EQ(letter->getPositionX(), 23);
    EXPECT_FLOAT_EQ(letter->getPositionY(), 18 - 3 - 6);

    label->setAlignment(TextHAlignment::RIGHT);
    label->setDimensions(100, 0);
    label->getContentSize();
    // RIGHT alignment in a 100-point box shifts the line by 100 minus its 27-point width, which is
    // 73.
    EXPECT_FLOAT_EQ(letter->getPositionX(), 23 + (100 - 27));

    // The retain keeps the sprite alive so the test can check that the shorter text detached it.
    letter->retain();
    label->setString("AB");
    label->getContentSize();
    EXPECT_EQ(letter->getParent(), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 0);
    letter->release();
}

// Hiding a letter zeroes the alpha of its quad but keeps the quad, so the other letter's quad does
// not move.
TEST_F(LabelTest, HiddenLetterKeepsItsQuadWithAlphaZero) {
    Label* label = bitmapLabel("AB");
    Sprite* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    letter->setVisible(false);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(atlas->getQuads()[1].tl.colors.a, 0);
    EXPECT_EQ(atlas->getQuads()[0].tl.colors.a, 255);
    // A new layout recolours every quad, and the hidden letter's again.
    label->setColor(Color3B::RED);
    label->setDimensions(100, 0);
    label->getContentSize();
    EXPECT_EQ(atlas->getQuads()[1].tl.colors.a, 0);
    EXPECT_EQ(atlas->getQuads()[0].tl.colors.g, 0);
    // Shown again, the letter's quad takes the red set while it was hidden, and full alpha.
    letter->setVisible(true);
    EXPECT_EQ(atlas->getQuads()[1].tl.colors.g, 0);
    EXPECT_EQ(atlas->getQuads()[1].tl.colors.a, 255);
}

// Moving a letter changes its quad only once updateTransform runs.
TEST_F(LabelTest, MovingALetterMovesItsQuadAtTheNextDraw) {
    Label* label = bitmapLabel("AB");
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    const float before = atlas->getQuads()[0].bl.vertices.x;
    letter->setPositionX(letter->getPositionX() + 5);
    letter->updateTransform();
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, before + 5);
}

// After a letter sprite is removed, getLetter makes a new one and parents it; this still happens
// after every child has been removed.
TEST_F(LabelTest, RemovingALetterChildForgetsIt) {
    Label* label = bitmapLabel("AB");
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    label->removeChild(letter, true);
    Sprite* again = label->getLetter(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getParent(), label);
    label->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(label->getChildrenCount(), 0);
    EXPECT_NE(label->getLetter(0), nullptr);
}

}  // namespace
}  // namespace engine
