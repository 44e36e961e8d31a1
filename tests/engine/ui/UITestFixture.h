#pragma once
// The widget tests' fixture: the director with a 960 × 640 view (2D projection) whose GL
// context is the shared headless one, a running scene to add widgets to, touches fed through
// the view's platform entry points (pixels, origin top left) into the real dispatcher, and
// pictures made in memory.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/core/Configuration.h"
#include "engine/core/RefPtr.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/gl/GLTestContext.h"

namespace uitest {

constexpr float kViewWidth = 960.0f;
constexpr float kViewHeight = 640.0f;

class UITest : public test_support::GLConfiguredTest {
  protected:
    void SetUp() override {
        GLConfiguredTest::SetUp();
        director = engine::Director::getInstance();
        view = test_support::FakeGLView::install(kViewWidth, kViewHeight, true);
        director->setProjection(engine::Director::Projection::_2D);
        scene = engine::Scene::create();
        test_support::runSceneNow(scene);
    }

    // Draws into a headless surface of w × h pixels from now on, the view and design size
    // the same.
    void useSurface(int w, int h) {
        ASSERT_NE(test_support::useGLTestSurface(w, h), nullptr);
        view =
            test_support::FakeGLView::install(static_cast<float>(w), static_cast<float>(h), true);
        director->setProjection(engine::Director::Projection::_2D);
    }

    // One finger through the view, at design points (y up), as the platform would report it.
    void touch(const char* phase, float x, float y) { finger(phase, 0, x, y); }

    // The same for the finger with the given id (several fingers at once).
    void finger(const char* phase, intptr_t id, float x, float y) {
        float xs[1] = {x};
        float ys[1] = {view->getFrameSize().height - y};
        const std::string p = phase;
        if (p == "began") view->handleTouchesBegin(1, &id, xs, ys);
        if (p == "moved") view->handleTouchesMove(1, &id, xs, ys);
        if (p == "ended") view->handleTouchesEnd(1, &id, xs, ys);
        if (p == "cancelled") view->handleTouchesCancel(1, &id, xs, ys);
    }

    engine::Director* director = nullptr;
    test_support::FakeGLView* view = nullptr;
    engine::Scene* scene = nullptr;
};

// The scroll widgets' fixture: their millisecond clock is the test's `now`, moved by hand.
class ScrollClockTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        engine::ui::ScrollView::setClock([this] { return now; });
    }
    void TearDown() override {
        engine::ui::ScrollView::setClock(nullptr);
        UITest::TearDown();
    }

    int64_t now = 1000;
};

struct Rgb {
    uint8_t r, g, b;
};

// A w × h opaque texture painted by colourAt(x, y), row 0 at the top of the picture.
template <typename ColourAt>
engine::RefPtr<engine::Texture2D> makeTexture(int w, int h, ColourAt colourAt) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = colourAt(x, y);
            unsigned char* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    auto* image = new engine::Image();
    EXPECT_TRUE(
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8, false));
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    EXPECT_TRUE(texture->initWithImage(image));
    image->release();
    return texture;
}

inline engine::RefPtr<engine::Texture2D> makeWhiteTexture(int w, int h) {
    return makeTexture(w, h, [](int, int) { return Rgb{255, 255, 255}; });
}

// The colours of a 3 × 3 block picture, top row first.
constexpr Rgb kBlocks[3][3] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
    {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}},
    {{255, 255, 255}, {128, 128, 128}, {255, 128, 0}},
};

// A picture of 3 × 3 blocks of side pixels each.
inline engine::RefPtr<engine::Texture2D> makeBlockTexture(int side) {
    return makeTexture(3 * side, 3 * side,
                       [side](int x, int y) { return kBlocks[y / side][x / side]; });
}

}  // namespace uitest
