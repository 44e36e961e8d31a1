/*
 * Checks GLViewImpl views built on headless surfaces: frame size from rect and content scale,
 * surface formats chosen from the global GLContextAttrs, the surface kind chosen from the
 * environment, refusal of a surface the GL cannot draw, a frame drawn, swapped and read back,
 * touches converted to design points, and what end() tears down. The EngineTest fixture supplies
 * the engine context. Tests that change process-wide state, the context attributes or environment
 * variables, save it first and put it back afterwards.
 */
#include "engine/platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/RunLoop.h"
#include "tests/support/EngineContext.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/FrameCapture.h"
#include "tests/support/gl/ScriptedInput.h"
#include "tests/support/gl/TouchRecorder.h"

namespace {

using engine::EAGLView;
using engine::GLContextAttrs;
using engine::GLViewImpl;
using test_support::ScriptedInput;

constexpr auto kHeadless = EAGLView::SurfaceKind::Headless;

class GLViewImplTest : public test_support::EngineTest {};

// Frame size is rect size times scale: 568 × 320 at scale 2 gives 1136 × 640, and a scale above 1
// counts as retina.
TEST_F(GLViewImplTest, FrameAndDesignSizeAreTheSurfaceInPixels) {
    struct Case {
        float width, height, scale;
        float frameWidth, frameHeight;
        bool retina;
    } cases[] = {
        {960.0f, 640.0f, 1.0f, 960.0f, 640.0f, false},
        {568.0f, 320.0f, 2.0f, 1136.0f, 640.0f, true},
        // The width is truncated to whole points before scaling.
        {568.5f, 320.0f, 2.0f, 1136.0f, 640.0f, true},
    };
    for (const auto& c : cases) {
        auto* view = GLViewImpl::createWithRect("test", engine::Rect(0, 0, c.width, c.height),
                                                c.scale, kHeadless);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isOpenGLReady());
        EXPECT_EQ(view->getFrameSize().width, c.frameWidth) << c.width;
        EXPECT_EQ(view->getFrameSize().height, c.frameHeight) << c.width;
        EXPECT_EQ(view->getDesignResolutionSize().width, c.frameWidth) << c.width;
        EXPECT_EQ(view->getContentScaleFactor(), c.scale);
        EXPECT_EQ(view->isRetinaDisplay(), c.retina);
        // The renderer's backing width must equal the frame width in pixels.
        EXPECT_EQ(view->getEAGLView()->renderer().backingWidth(), static_cast<int>(c.frameWidth));
    }
}

TEST_F(GLViewImplTest, ContextAttributesChooseTheSurfaceFormats) {
    // The attributes are process-wide, so they are saved here and restored at the end.
    const GLContextAttrs saved = engine::GLView::getGLContextAttrs();
    using Formats = GLViewImpl::SurfaceFormats;
    struct Case {
        GLContextAttrs attrs;
        Formats from;
        GLenum pixel, depth;
    } cases[] = {
        {{8, 8, 8, 8, 24, 8}, {GL_RGB565, 0x81A5}, GL_RGBA8_OES, GL_DEPTH24_STENCIL8_OES},
        {{5, 6, 5, 0, 0, 0}, {GL_RGBA8_OES, 0x81A5}, GL_RGB565, 0},
        // Other combinations keep the formats they start from.
        {{8, 8, 8, 0, 16, 0}, {GL_RGB565, 0x81A5}, GL_RGB565, 0x81A5},
        {{4, 4, 4, 4, 24, 0}, {GL_RGBA8_OES, 0}, GL_RGBA8_OES, 0},
    };
    for (const auto& c : cases) {
        engine::GLView::setGLContextAttrs(c.attrs);
        const Formats formats = GLViewImpl::convertAttrs(c.from);
        // Red and depth bits are streamed to tell the cases apart when one fails.
        EXPECT_EQ(formats.pixelFormat, c.pixel) << c.attrs.redBits;
        EXPECT_EQ(formats.depthFormat, c.depth) << c.attrs.depthBits;
    }

    // Each view is made with the attributes in force when it is made: a view made after
    // attributes that name no format gets the defaults, not the formats of the view before.
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    auto* first = GLViewImpl::createWithRect("a", engine::Rect(0, 0, 8, 8), 1.0f, kHeadless);
    engine::GLView::setGLContextAttrs({8, 8, 8, 0, 16, 0});
    // The attributes in force for this view match neither rule, so it must get GL_RGB565 and
    // 0x81A5 rather than the first view's formats.
    auto* second = GLViewImpl::createWithRect("b", engine::Rect(0, 0, 8, 8), 1.0f, kHeadless);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getSurfaceFormats().pixelFormat, GLenum(GL_RGBA8_OES));
    EXPECT_EQ(first->getSurfaceFormats().depthFormat, GLenum(GL_DEPTH24_STENCIL8_OES));
    EXPECT_EQ(second->getSurfaceFormats().pixelFormat, GLenum(GL_RGB565));
    EXPECT_EQ(second->getSurfaceFormats().depthFormat, GLenum(0x81A5));
    engine::GLView::setGLContextAttrs(saved);
}

// $DDZ_WINDOW decides when it says 0 or 1; otherwise a set $DISPLAY opens a window.
TEST_F(GLViewImplTest, TheEnvironmentChoosesAWindowOnlyWithADisplayOrWhenAsked) {
    const auto window = EAGLView::SurfaceKind::Window;
    struct Case {
        const char* ddzWindow;
        const char* display;
        EAGLView::SurfaceKind kind;
    } cases[] = {
        {nullptr, nullptr, kHeadless}, {nullptr, ":0", window}, {nullptr, "", kHeadless},
        {"1", nullptr, window},        {"0", ":0", kHeadless},  {"", ":0", window},
        {"yes", nullptr, kHeadless},   {"yes", ":0", window},
    };
    const auto remember = [](const char* name) {
        // The value is copied into a string because later setenv calls may invalidate the pointer
        // getenv returned.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto put = [](const char* name, const char* value) {
        // A null value unsets the variable, so unset and empty can both be tested.
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    const auto savedWindow = remember("DDZ_WINDOW");
    const auto savedDisplay = remember("DISPLAY");
    for (const auto& c : cases) {
        put("DDZ_WINDOW", c.ddzWindow);
        put("DISPLAY", c.display);
        EXPECT_EQ(EAGLView::surfaceKindFromEnvironment(), c.kind)
            << "DDZ_WINDOW " << (c.ddzWindow ? c.ddzWindow : "unset") << ", DISPLAY "
            << (c.display ? c.display : "unset");
    }
    // Restores both variables, unsetting any that were not set before.
    put("DDZ_WINDOW", savedWindow ? savedWindow->c_str() : nullptr);
    put("DISPLAY", savedDisplay ? savedDisplay->c_str() : nullptr);
}

// A surface the GL cannot draw makes no view (it would only ever present zeros); a new scale
// whose surface cannot be made leaves the view at the scale it had, still drawing.
TEST_F(GLViewImplTest, ASurfaceLargerThanTheGLCanDrawMakesNoView) {
    // Standard output is captured so the refusal message can be checked.
    test_support::StandardOutputCapture capture;
    // 4200 points at scale 4 needs a 16800 × 16800 frame buffer; the 40000-pixel-wide one is
    // refused as well, and only the first message is checked.
    EXPECT_EQ(GLViewImpl::createWithRect("big", engine::Rect(0, 0, 4200, 4200), 4.0f, kHeadless),
              nullptr);
    EXPECT_EQ(GLViewImpl::createWithRect("wide", engine::Rect(0, 0, 40000, 8), 1.0f, kHeadless),
              nullptr);
    EXPECT_NE(capture.text().find("the 16800 x 16800 frame buffer is incomplete; no view"),
              std::string::npos)
        << capture.text();

    auto* view = GLViewImpl::createWithRect("test", engine::Rect(0, 0, 64, 32), 1.0f, kHeadless);
    ASSERT_NE(view, nullptr);
    EAGLView& surface = *view->getEAGLView();
    // At scale 1000 the surface would be 64000 × 32000; the layout runs from the main thread
    // queue, fails, and leaves the scale at 1 and the backing width at 64.
    view->setContentScaleFactor(1000.0f);
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_FALSE(surface.needsLayout());
    EXPECT_EQ(view->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(surface.renderer().backingWidth(), 64);
    ASSERT_TRUE(surface.makeCurrent());
    // The frame buffer left after the failed resize must still be complete, so the view keeps
    // drawing.
    EXPECT_EQ(engine::gles::checkFramebufferStatus(GL_FRAMEBUFFER),
              GLenum(GL_FRAMEBUFFER_COMPLETE));
}

// A frame drawn into the headless surface is kept by its frame buffer, presented (counted)
// by the swap and read back as drawn.
TEST_F(GLViewImplTest, HeadlessSurfaceDrawsSwapsAndReadsBack) {
    auto* view = GLViewImpl::createWithRect("test", engine::Rect(0, 0, 64, 32), 1.0f, kHeadless);
    ASSERT_NE(view, nullptr);
    EAGLView& surface = *view->getEAGLView();
    ASSERT_TRUE(surface.makeCurrent());
    EXPECT_FALSE(surface.isWindowed());

    engine::gles::viewport(0, 0, 64, 32);
    engine::gles::clearColor(1.0f, 0.5f, 0.0f, 1.0f);
    // The whole 64 × 32 surface is cleared orange, then the scissor limits a blue clear to the 16
    // × 16 corner at the origin.
    engine::gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine::gles::enable(GL_SCISSOR_TEST);
    engine::gles::scissor(0, 0, 16, 16);
    engine::gles::clearColor(0.0f, 0.0f, 1.0f, 1.0f);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    engine::gles::disable(GL_SCISSOR_TEST);
    view->swapBuffers();

    EXPECT_EQ(surface.presentedFrames(), 1u);
    const auto frame = test_support::captureFrame(surface);
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 32);
    // (2, 2) lies inside the blue corner and (40, 20) outside it, so they must read blue and
    // orange.
    const auto corner = frame.at(2, 2);
    const auto rest = frame.at(40, 20);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(rest.r, 255);
    // Green of 0.5 may read back as 127 or 128.
    EXPECT_NEAR(rest.g, 128, 1);
    EXPECT_EQ(rest.b, 0);
    // The swap leaves the view's frame buffer bound for the next frame.
    GLint bound = 0;
    engine::gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), surface.renderer().defaultFrameBuffer());
}

// Scripted touches reach the dispatcher through the view in design points: exact fit of
// 960 × 640 on a 1136 × 640 frame.
TEST_F(GLViewImplTest, ScriptedTouchesArriveInDesignPoints) {
    // 568 × 320 at scale 2 gives a 1136 × 640 frame; exact fit to 960 × 640 scales x by 960/1136
    // and y by 1.
    auto* view = GLViewImpl::createWithRect("test", engine::Rect(0, 0, 568, 320), 2.0f, kHeadless);
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::EXACT_FIT);
    test_support::TouchRecorder recorder;

    ScriptedInput script;
    // Script positions are frame pixels: (568, 320) maps to (480, 320) and (1136, 0) to (960, 0);
    // all three phases use touch 7.
    script.at(1, ScriptedInput::Phase::Began, 7, 568, 320)
        .at(2, ScriptedInput::Phase::Moved, 7, 1136, 0)
        .at(3, ScriptedInput::Phase::Ended, 7, 1136, 0);
    // Each frame feeds only the events scripted for it; after lastFrame the script must report
    // finished.
    for (unsigned frame = 0; frame <= script.lastFrame(); ++frame) script.feed(frame, *view);
    EXPECT_TRUE(script.finished());

    ASSERT_EQ(recorder.events().size(), 3u);
    EXPECT_EQ(recorder.events()[0].phase, "began");
    EXPECT_FLOAT_EQ(recorder.events()[0].x, 480.0f);
    EXPECT_FLOAT_EQ(recorder.events()[0].y, 320.0f);
    EXPECT_EQ(recorder.events()[2].phase, "ended");
    EXPECT_FLOAT_EQ(recorder.events()[2].x, 960.0f);
    EXPECT_FLOAT_EQ(recorder.events()[2].y, 0.0f);
    // All three events must belong to the same touch.
    EXPECT_TRUE(recorder.oneTouch());
}

TEST_F(GLViewImplTest, EndStopsTheDriverAndTheRunLoopAndReleasesTheView) {
    auto* view = GLViewImpl::createWithRect("test", engine::Rect(0, 0, 32, 32), 1.0f, kHeadless);
    ASSERT_NE(view, nullptr);
    view->retain();  // the director's reference, which end gives back
    engine::RunLoop loop(engine::RunLoop::TimeMode::Virtual);
    engine::DirectorCaller::sharedDirectorCaller()->setRunLoop(&loop);
    engine::DirectorCaller::sharedDirectorCaller()->startMainLoop();
    ASSERT_EQ(loop.getDisplayLinkCount(), 1u);
    // The count before end, so the check below shows end released exactly one reference.
    const auto references = view->getReferenceCount();

    view->end();

    EXPECT_EQ(view->getReferenceCount(), references - 1);
    // end destroys the shared driver and requests the run loop to stop, and the loop's display
    // link goes with the driver.
    EXPECT_EQ(engine::DirectorCaller::existing(), nullptr);
    EXPECT_TRUE(loop.isStopRequested());
    EXPECT_EQ(loop.getDisplayLinkCount(), 0u);
}

}  // namespace
