// The whole frame loop on Linux, headless: the application starts the game, the frame driver
// runs the director once per refresh of a virtual-time run loop, the director draws a real
// scene into the view's frame buffer, scripted touches reach the dispatcher between frames,
// and the window's close request ends the director, the view and the run loop in order.

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/core/Color.h"
#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/FrameCapture.h"
#include "tests/support/gl/ScriptedInput.h"
#include "tests/support/gl/TouchRecorder.h"

namespace {

using engine::Color4B;
using engine::DirectorCaller;
using engine::RunLoop;
using test_support::ScriptedInput;

constexpr float kWidth = 96.0f;
constexpr float kHeight = 64.0f;
const Color4B kLeft(200, 40, 40, 255);
const Color4B kTop(20, 40, 200, 255);
const Color4B kBottom(240, 220, 40, 255);

class GameApplication : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override {
        view = engine::GLViewImpl::createWithRect("frame loop", engine::Rect(0, 0, kWidth, kHeight),
                                                  1.0f, engine::EAGLView::SurfaceKind::Headless);
        if (!view) return false;
        view->retain();
        auto* director = engine::Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
        director->setAnimationInterval(1.0f / 60.0f);
        auto* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kLeft, kWidth / 2, kHeight));
        auto* gradient = engine::LayerGradient::create(kTop, kBottom);
        gradient->setContentSize(engine::Size(kWidth / 2, kHeight));
        gradient->setPosition(engine::Vec2(kWidth / 2, 0));
        scene->addChild(gradient);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    engine::GLViewImpl* view = nullptr;  // retained by the test
};

class FrameLoop : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        DirectorCaller::sharedDirectorCaller()->setRunLoop(&loop);
    }
    void TearDown() override {
        DirectorCaller::destroy();
        engine::ApplicationState::setActive(false);
        if (app.view) app.view->release();
        EngineTest::TearDown();
    }

    RunLoop loop{RunLoop::TimeMode::Virtual};
    GameApplication app;
};

::testing::AssertionResult near(test_support::Rgba actual, Color4B expected, int tolerance) {
    const int d[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b};
    for (int v : d) {
        if (v > tolerance || v < -tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                   << ") is not (" << int(expected.r) << ", " << int(expected.g) << ", "
                   << int(expected.b) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(FrameLoop, DrawsTheLayersIntoTheHeadlessSurfaceOncePerRefreshWhileActive) {
    ASSERT_EQ(app.run(), 0);
    ASSERT_NE(app.view, nullptr);
    engine::EAGLView& surface = *app.view->getEAGLView();

    loop.step(3);  // still launching: inactive, nothing drawn
    EXPECT_EQ(surface.presentedFrames(), 0u);
    engine::ApplicationState::setActive(true);
    loop.step(5);
    EXPECT_EQ(surface.presentedFrames(), 5u);

    const auto frame = test_support::captureFrame(surface);
    ASSERT_EQ(frame.width, static_cast<int>(kWidth));
    EXPECT_TRUE(near(frame.at(0, 0), kLeft, 1));
    EXPECT_TRUE(near(frame.at(47, 63), kLeft, 1));
    // The gradient runs from its start colour at the top to its end colour at the bottom.
    EXPECT_TRUE(near(frame.at(95, 63), kTop, 6));
    EXPECT_TRUE(near(frame.at(48, 0), kBottom, 6));
}

TEST_F(FrameLoop, ScriptedTouchesArriveBetweenFrames) {
    app.run();
    engine::ApplicationState::setActive(true);
    test_support::TouchRecorder recorder;
    ScriptedInput script;
    script.drag(2, 5, 10, 10, 40, 30, 3);
    for (unsigned frame = 0; frame <= script.lastFrame(); ++frame) {
        script.feed(frame, *app.view);
        loop.step();
    }
    EXPECT_EQ(recorder.count("began"), 1u);
    EXPECT_EQ(recorder.count("moved"), 3u);
    EXPECT_EQ(recorder.count("ended"), 1u);
    EXPECT_TRUE(recorder.oneTouch());
    EXPECT_FLOAT_EQ(recorder.events().back().x, 40.0f);
    EXPECT_FLOAT_EQ(recorder.events().back().startX, 10.0f);
}

// A new content scale resizes the surface at the next refresh and draws one frame at once,
// even while the application is inactive and the driver draws nothing; changes made before a
// refresh are laid out once, and a view gone before its layout is left alone.
TEST_F(FrameLoop, AResizeDrawsOneFrameAtOnce) {
    app.run();
    engine::EAGLView& surface = *app.view->getEAGLView();
    loop.step(2);
    ASSERT_EQ(surface.presentedFrames(), 0u);

    EXPECT_TRUE(app.view->setContentScaleFactor(2.0f));
    EXPECT_TRUE(surface.needsLayout());
    EXPECT_EQ(surface.renderer().backingWidth(), static_cast<int>(kWidth));
    loop.step();
    EXPECT_FALSE(surface.needsLayout());
    EXPECT_EQ(surface.renderer().backingWidth(), static_cast<int>(2 * kWidth));
    EXPECT_EQ(surface.renderer().backingHeight(), static_cast<int>(2 * kHeight));
    EXPECT_EQ(surface.presentedFrames(), 1u);
    loop.step(2);
    EXPECT_EQ(surface.presentedFrames(), 1u);

    app.view->setContentScaleFactor(1.0f);
    app.view->setContentScaleFactor(3.0f);
    loop.step();
    EXPECT_EQ(surface.presentedFrames(), 2u);
    EXPECT_EQ(surface.renderer().backingWidth(), static_cast<int>(3 * kWidth));
    const auto frame = test_support::captureFrame(surface);
    ASSERT_EQ(frame.width, static_cast<int>(3 * kWidth));
    EXPECT_TRUE(near(frame.at(0, 0), kLeft, 1));

    app.view->setContentScaleFactor(2.0f);
    engine::Director::getInstance()->setOpenGLView(nullptr);
    app.view->release();
    app.view = nullptr;
    loop.step();
}

// The close button asks to end; the next frame purges the director, which ends the view,
// which stops the driver and the run loop.
TEST_F(FrameLoop, CloseRequestEndsTheDirectorTheViewAndTheRunLoop) {
    app.run();
    engine::ApplicationState::setActive(true);
    loop.step(2);
    engine::NotificationCenter::getInstance().post(engine::ApplicationState::kCloseRequested);
    loop.step();
    EXPECT_TRUE(loop.isStopRequested());
    EXPECT_EQ(loop.getDisplayLinkCount(), 0u);
    EXPECT_EQ(app.view->getReferenceCount(), 1u);  // only the test's own reference is left
    const auto drawn = app.view->getEAGLView()->presentedFrames();
    loop.step(3);
    EXPECT_EQ(app.view->getEAGLView()->presentedFrames(), drawn);
}

}  // namespace
