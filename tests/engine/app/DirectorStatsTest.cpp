// The director's frame statistics: three labels over the built-in digits image, in the
// bottom-left corner, showing the frame rate, the draw calls and the vertices.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/app/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace engine {
namespace {

constexpr int kSize = test_support::kGLTestSurfaceSize;

class DirectorStats : public test_support::DirectorViewTest {
  protected:
    void SetUp() override {
        DirectorViewTest::SetUp();
        if (HasFatalFailure()) return;
        director->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        director->runWithScene(scene);
    }
};

// Whether text is "<rate with one decimal> / <seconds with three decimals>".
bool isRateLine(const std::string& text) {
    float rate = 0;
    float seconds = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%f / %f%n", &rate, &seconds, &used) != 2) return false;
    const auto dot = text.find('.');
    const auto slash = text.find(" / ");
    return used == static_cast<int>(text.size()) && dot + 2 == slash &&
           text.size() - text.rfind('.') == 4;
}

std::string callsLine(unsigned long count) {
    char text[32];
    std::snprintf(text, sizeof text, "GL calls:%6lu", count);
    return text;
}

TEST_F(DirectorStats, ShowsThreeLinesAfterAFewFrames) {
    director->setDisplayStats(true);
    for (int i = 0; i < 3; ++i) director->mainLoop();
    // The frame rate is shown once more than 0.1 s of real time has gone by, so real time must
    // pass here; a longer sleep than asked shows the same kind of line.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    director->mainLoop();
    director->mainLoop();

    LabelAtlas* fps = director->getFPSLabel();
    LabelAtlas* calls = director->getDrawnBatchesLabel();
    LabelAtlas* verts = director->getDrawnVerticesLabel();
    ASSERT_NE(fps, nullptr);
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(verts, nullptr);
    EXPECT_TRUE(isRateLine(fps->getString())) << fps->getString();
    EXPECT_EQ(calls->getString(), callsLine(director->getShownDrawCalls()));
    EXPECT_GT(director->getShownDrawCalls(), 0u);
    unsigned long shownVerts = 0;
    EXPECT_EQ(std::sscanf(verts->getString().c_str(), "GL verts:%6lu", &shownVerts), 1)
        << verts->getString();
    EXPECT_EQ(shownVerts, director->getShownVertices());
    EXPECT_GT(shownVerts, 0u);

    EXPECT_EQ(fps->getPosition(), Vec2(0, 0));
    EXPECT_EQ(calls->getPosition(), Vec2(0, 22));
    EXPECT_EQ(verts->getPosition(), Vec2(0, 44));
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/eng_fps_images"), nullptr);

    // The labels are drawn over the scene: the lowest line's glyphs are not the layer's blue.
    const test_support::RgbaImage frame = test_support::readPixels(0, 0, kSize, kSize);
    int white = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const test_support::Rgba p = frame.at(x, y);
            if (p.r > 200 && p.g > 200) ++white;
        }
    }
    EXPECT_GT(white, 20);
}

TEST_F(DirectorStats, HiddenStatisticsMakeNoLabels) {
    for (int i = 0; i < 3; ++i) director->mainLoop();
    EXPECT_EQ(director->getFPSLabel(), nullptr);
}

TEST_F(DirectorStats, NewDesignResolutionRemakesTheLabelsKeepingTheirTexts) {
    director->setDisplayStats(true);
    director->mainLoop();
    director->mainLoop();
    LabelAtlas* before = director->getDrawnBatchesLabel();
    ASSERT_NE(before, nullptr);
    const std::string text = before->getString();
    director->setContentScaleFactor(2.0f);
    director->mainLoop();
    LabelAtlas* after = director->getDrawnBatchesLabel();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getString(), text);
    EXPECT_FLOAT_EQ(after->getScale(), 0.5f);
    EXPECT_EQ(after->getPosition(), Vec2(0, 11));
}

}  // namespace
}  // namespace engine
