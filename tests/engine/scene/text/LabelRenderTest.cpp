// Labels drawn by a real director frame on the shared 64 × 64 headless surface (2D projection,
// one point per pixel), read back and compared with a tolerance. Bitmap-font and
// character-map glyphs of the fixtures are solid rectangles, so their frames are drawn
// expectations; TrueType and system-font glyphs are checked by where their colours lie. A
// failing comparison leaves the actual frame as a PNG (test_support::pixelFailureDirectory).

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/text/LabelTestSupport.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace engine {
namespace {

using labeltest::fontFixture;
using test_support::Rgba;
using test_support::RgbaImage;

constexpr int kSize = test_support::kGLTestSurfaceSize;
constexpr int kTolerance = 8;
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};

class LabelFrame : public labeltest::LabelTest {
  protected:
    void SetUp() override {
        LabelTest::SetUp();
        director = Director::getInstance();
        ASSERT_NE(test_support::FakeGLView::install(kSize, kSize, true), nullptr);
        director->setProjection(Director::Projection::_2D);
    }

    // One frame with the label's bottom-left corner at (4, 4).
    RgbaImage drawFrame(Label* label) {
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2(4, 4));
        Scene* scene = Scene::create();
        scene->addChild(label);
        director->runWithScene(scene);
        director->mainLoop();
        return test_support::readPixels(0, 0, kSize, kSize);
    }

    // The frame with nothing drawn, for the background colour.
    Rgba background(const RgbaImage& image) const { return image.at(kSize - 1, kSize - 1); }

    // Keeps the actual frame when a check of this test failed.
    void keepOnFailure(const RgbaImage& image, const std::string& name) {
        if (!HasFailure()) return;
        const std::string path = test_support::pixelFailureDirectory() + "/" + name + ".actual.png";
        test_support::writePng(path, image);
        ADD_FAILURE() << "frame written to " << path;
    }

    Director* director = nullptr;
};

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// The bounding box of the pixels for which `match` holds; empty (x0 > x1) when none does.
struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    int count = 0;
};
Box boxOf(const RgbaImage& image, const std::function<bool(Rgba)>& match) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!match(image.at(x, y))) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
            ++box.count;
        }
    }
    return box;
}

bool isWhite(Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool isRed(Rgba p) { return p.r > 150 && p.g < 60 && p.b < 60; }

// The red shadow stands `offset` pixels right of and below the white text in the frame.
void expectShadowOffset(const RgbaImage& image, int offset) {
    const Box white = boxOf(image, isWhite);
    const Box red = boxOf(image, isRed);
    ASSERT_GT(white.count, 40);
    ASSERT_GT(red.count, 10);
    EXPECT_NEAR(red.x1 - white.x1, offset, 1);
    EXPECT_NEAR(red.y0 - white.y0, -offset, 1);
}

TEST_F(LabelFrame, BitmapFontLettersAreTheirPageRectangles) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    const RgbaImage actual = drawFrame(label);
    EXPECT_TRUE(label->lastDrawUsedQuadCommand());

    // A: x 1..11, B: x 9..18; both from 2 below the 18-point line's top, 12 high.
    RgbaImage expected(kSize, kSize, background(actual));
    expected.fill(4 + 1, 4 + 4, 4 + 11, 4 + 16, kWhite);
    expected.fill(4 + 9, 4 + 4, 4 + 18, 4 + 16, kWhite);
    EXPECT_TRUE(test_support::pixelsMatch(actual, expected, kTolerance, "label_bitmap"));
}

TEST_F(LabelFrame, BitmapFontShadowIsDrawnUnderTheLettersThroughTheCustomCommand) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    label->enableShadow(Color4B::RED, Size(2, -2));
    const RgbaImage actual = drawFrame(label);
    EXPECT_FALSE(label->lastDrawUsedQuadCommand());

    RgbaImage expected(kSize, kSize, background(actual));
    expected.fill(4 + 3, 4 + 2, 4 + 13, 4 + 14, kRed);
    expected.fill(4 + 11, 4 + 2, 4 + 20, 4 + 14, kRed);
    expected.fill(4 + 1, 4 + 4, 4 + 11, 4 + 16, kWhite);
    expected.fill(4 + 9, 4 + 4, 4 + 18, 4 + 16, kWhite);
    EXPECT_TRUE(test_support::pixelsMatch(actual, expected, kTolerance, "label_bitmap_shadow"));
}

TEST_F(LabelFrame, CharMapCellsAreDrawnSideBySide) {
    Label* label = Label::createWithCharMap(fontFixture("digits.png"), 17, 23, '0');
    ASSERT_NE(label, nullptr);
    label->setString("09");
    label->setColor(Color3B(0, 255, 0));
    const RgbaImage actual = drawFrame(label);

    // Cell d is filled over its bottom 2d + 1 rows.
    RgbaImage expected(kSize, kSize, background(actual));
    const Rgba green{0, 255, 0, 255};
    expected.fill(4, 4, 4 + 17, 4 + 1, green);
    expected.fill(4 + 17, 4, 4 + 34, 4 + 19, green);
    EXPECT_TRUE(test_support::pixelsMatch(actual, expected, kTolerance, "label_charmap"));
}

TEST_F(LabelFrame, UnderlineIsASolidBandAtTheLabelsBottom) {
    Label* label = Label::createWithBMFont(fontFixture("bitmap.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    label->enableUnderline();
    const RgbaImage actual = drawFrame(label);
    const Rgba back = background(actual);
    // 18 / 6 = 3 points thick, centred on the bottom edge (y 4): rows 3 and 4 are inside.
    for (int x = 5; x < 4 + 18; ++x) {
        EXPECT_TRUE(near(actual.at(x, 3), kWhite, kTolerance)) << "x " << x;
        EXPECT_TRUE(near(actual.at(x, 4), kWhite, kTolerance)) << "x " << x;
        EXPECT_TRUE(near(actual.at(x, 6), back, kTolerance)) << "x " << x;
    }
    EXPECT_TRUE(near(actual.at(4 + 25, 4), back, kTolerance));
    keepOnFailure(actual, "label_underline");
}

TEST_F(LabelFrame, TrueTypeOutlineSurroundsTheTextColour) {
    Label* label = Label::createWithTTF("HI", labeltest::kDejaVuSans, 24);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B::RED, 2);
    const RgbaImage actual = drawFrame(label);
    EXPECT_FALSE(label->lastDrawUsedQuadCommand());

    const Box white = boxOf(actual, isWhite);
    const Box red = boxOf(actual, isRed);
    EXPECT_GT(white.count, 40);
    EXPECT_GT(red.count, 40);
    // The outline lies around the glyphs: its box holds the text's, a few pixels wider.
    EXPECT_LT(red.x0, white.x0);
    EXPECT_GT(red.x1, white.x1);
    EXPECT_LE(white.x0 - red.x0, 4);
    keepOnFailure(actual, "label_ttf_outline");
}

TEST_F(LabelFrame, TrueTypeShadowFollowsTheTextAtItsOffset) {
    Label* label = Label::createWithTTF("HI", labeltest::kDejaVuSans, 24);
    ASSERT_NE(label, nullptr);
    label->enableShadow(Color4B::RED, Size(4, -4));
    const RgbaImage actual = drawFrame(label);
    expectShadowOffset(actual, 4);
    keepOnFailure(actual, "label_ttf_shadow");
}

TEST_F(LabelFrame, SystemFontTextAndShadowAreDrawnFromTheirSprites) {
    Label* label = Label::createWithSystemFont("HI", "DejaVu Sans", 24);
    ASSERT_NE(label, nullptr);
    label->enableShadow(Color4B::RED, Size(3, -3));
    const RgbaImage actual = drawFrame(label);
    ASSERT_NE(label->getTextSprite(), nullptr);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    expectShadowOffset(actual, 3);
    keepOnFailure(actual, "label_system_shadow");
}

TEST_F(LabelFrame, SystemFontUnderlineTakesTheTextSpritesWidth) {
    Label* label = Label::createWithSystemFont("HI", "DejaVu Sans", 24);
    ASSERT_NE(label, nullptr);
    label->enableUnderline();
    const RgbaImage actual = drawFrame(label);
    const float width = label->getContentSize().width;
    ASSERT_GT(width, 10);
    // Rows 3 and 4 lie inside the band around y 4, across the sprite's width.
    for (int x = 5; x < 4 + static_cast<int>(width) - 1; ++x) {
        EXPECT_TRUE(isWhite(actual.at(x, 4))) << "x " << x;
    }
    keepOnFailure(actual, "label_system_underline");
}

}  // namespace
}  // namespace engine
