// The GL view in a real GLFW window on an X display (CTest runs this binary under
// `xvfb-run -a`). The mouse is scripted through the X server: the pointer is warped (real
// motion events) and the button pressed and released with synthetic button events, so the
// whole road from the window system to the dispatcher is the one a person's mouse takes.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/TextInputLinux.h"
#include "engine/ui/TextEntryField.h"
#include "engine/ui/TextInputHost.h"
#include "tests/support/EngineContext.h"
#include "tests/support/StateWait.h"
#include "tests/support/X11CloseButton.h"
#include "tests/support/gl/FrameCapture.h"
#include "tests/support/gl/TouchRecorder.h"

namespace {

using engine::EAGLView;
using engine::GLViewImpl;

constexpr const char* kTitle = "window test";

// The top-level window called `title`, or 0.
::Window findWindow(Display* display, const char* title) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0) found = children[i];
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

class GLViewWindowTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        if (const char* why = test_support::withoutXDisplay()) GTEST_SKIP() << why;
        EngineTest::SetUp();
        _view = GLViewImpl::createWithRect(kTitle, engine::Rect(0, 0, 320, 200), 1.0f,
                                           EAGLView::SurfaceKind::Window);
        ASSERT_NE(_view, nullptr);
        _view->retain();
        ASSERT_TRUE(_view->getEAGLView()->isWindowed());
        // A connection of the test's own, as another program on the display would have.
        _display = XOpenDisplay(nullptr);
        ASSERT_NE(_display, nullptr);
        _xwindow = findWindow(_display, kTitle);
        ASSERT_NE(_xwindow, 0u);
    }
    void TearDown() override {
        if (_display) XCloseDisplay(_display);
        if (_view) _view->release();
        EngineTest::TearDown();
    }

    void warpPointer(int x, int y) {
        XWarpPointer(_display, None, _xwindow, 0, 0, 0, 0, x, y);
        XSync(_display, False);
    }

    void sendButton(int type, int x, int y) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = _display;
        event.xbutton.window = _xwindow;
        event.xbutton.root = DefaultRootWindow(_display);
        event.xbutton.subwindow = None;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.same_screen = True;
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        const long mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
        XSendEvent(_display, _xwindow, True, mask, &event);
        XSync(_display, False);
    }

    // Polls the view until `done` holds; only the watchdog ends the wait.
    ::testing::AssertionResult pollUntil(const std::function<bool()>& done) {
        return test_support::waitFor("the X server's events to reach the view", done,
                                     [this] { _view->pollEvents(); });
    }

    // The window's colours (RGB) at `points`, read through the window system until they are
    // `expected`: the swap reaches the X server on the view's own connection, so a read on this
    // one may come before it. A frame that is never presented fails at the watchdog.
    ::testing::AssertionResult windowShows(const std::vector<std::pair<int, int>>& points,
                                           const std::vector<unsigned long>& expected) {
        std::vector<unsigned long> seen;
        ::testing::AssertionResult shown =
            test_support::waitFor("the presented frame to reach the window", [&] {
                seen.clear();
                XImage* image = XGetImage(_display, _xwindow, 0, 0, 320, 200, AllPlanes, ZPixmap);
                if (image == nullptr) return false;
                for (const auto& [x, y] : points)
                    seen.push_back(XGetPixel(image, x, y) & 0xFFFFFFu);
                XDestroyImage(image);
                return seen == expected;
            });
        if (!shown) {
            for (unsigned long colour : seen) shown << " " << std::hex << colour;
        }
        return shown;
    }

    GLViewImpl* _view = nullptr;
    Display* _display = nullptr;
    ::Window _xwindow = 0;
};

TEST_F(GLViewWindowTest, MousePressDragAndReleaseArriveAsOneTouch) {
    test_support::TouchRecorder recorder;
    warpPointer(40, 50);
    _view->pollEvents();
    sendButton(ButtonPress, 40, 50);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("began") == 1; }));
    warpPointer(120, 90);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("moved") >= 1; }));
    warpPointer(200, 130);
    ASSERT_TRUE(pollUntil([&] { return recorder.events().back().x == 200.0f; }));
    sendButton(ButtonRelease, 200, 130);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("ended") == 1; }));

    const auto& events = recorder.events();
    EXPECT_TRUE(recorder.oneTouch());
    EXPECT_EQ(recorder.count("began"), 1u);
    EXPECT_EQ(events.front().phase, "began");
    EXPECT_EQ(events.back().phase, "ended");
    EXPECT_FLOAT_EQ(events.front().x, 40.0f);
    EXPECT_FLOAT_EQ(events.front().y, 50.0f);
    EXPECT_FLOAT_EQ(events.back().x, 200.0f);
    EXPECT_FLOAT_EQ(events.back().y, 130.0f);
    // The start point stays where the finger went down.
    EXPECT_FLOAT_EQ(events.back().startX, 40.0f);
    EXPECT_FLOAT_EQ(events.back().startY, 50.0f);

    // Movement with the button up is no touch.
    const size_t before = events.size();
    warpPointer(10, 10);
    for (int i = 0; i < 10; ++i) _view->pollEvents();
    EXPECT_EQ(recorder.events().size(), before);
}

// The frame reaches the window: the blit copies the frame buffer object to the window's back
// buffer and the swap shows it, so the window system hands back the frame's colour.
TEST_F(GLViewWindowTest, SwapPresentsTheFrameInTheWindow) {
    EAGLView& surface = *_view->getEAGLView();
    ASSERT_TRUE(surface.makeCurrent());
    engine::gles::viewport(0, 0, 320, 200);
    engine::gles::clearColor(0.0f, 1.0f, 0.0f, 1.0f);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    // The scissor box must not clip what is presented.
    engine::gles::enable(GL_SCISSOR_TEST);
    engine::gles::scissor(0, 0, 8, 8);
    _view->swapBuffers();
    EXPECT_TRUE(engine::gles::isEnabled(GL_SCISSOR_TEST));
    engine::gles::disable(GL_SCISSOR_TEST);
    EXPECT_EQ(surface.presentedFrames(), 1u);

    // What the window shows: the front buffer, through the window system (centre, corner).
    EXPECT_TRUE(windowShows({{160, 100}, {300, 190}}, {0x00FF00u, 0x00FF00u}));

    // And the frame buffer object still holds the frame for a capture.
    const auto frame = test_support::captureFrame(surface);
    EXPECT_EQ(frame.at(160, 100).g, 255);
}

// With the view lifted for the on-screen keyboard the window shows the frame that many pixels
// higher, black below it where the keyboard would be, and a click lands on what is shown
// under the pointer; the frame buffer object keeps the frame as drawn.
TEST_F(GLViewWindowTest, TheKeyboardLiftMovesThePresentedImageAndTheMouseAlike) {
    _view->setTextInput(std::make_unique<engine::TextInputLinux>(0.0f, _view));
    _view->getTextInput()->moveViewForKeyboard(0.0f, 30.0f);
    EAGLView& surface = *_view->getEAGLView();
    ASSERT_EQ(surface.liftPixels(), 30);
    ASSERT_TRUE(surface.makeCurrent());
    engine::gles::viewport(0, 0, 320, 200);
    engine::gles::clearColor(0.0f, 1.0f, 0.0f, 1.0f);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    engine::gles::enable(GL_SCISSOR_TEST);
    engine::gles::scissor(0, 100, 320, 100);  // the upper half red
    engine::gles::clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    engine::gles::disable(GL_SCISSOR_TEST);
    _view->swapBuffers();

    // Above the seam (frame row 90 from the top), below it (row 110), under the lifted frame.
    EXPECT_TRUE(windowShows({{160, 60}, {160, 80}, {160, 185}}, {0xFF0000u, 0x00FF00u, 0x000000u}));
    const auto frame = test_support::captureFrame(surface);
    EXPECT_EQ(frame.at(160, 10).g, 255) << "the frame buffer is not shifted";

    test_support::TouchRecorder recorder;
    warpPointer(40, 50);
    _view->pollEvents();
    sendButton(ButtonPress, 40, 50);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("began") == 1; }));
    sendButton(ButtonRelease, 40, 50);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("ended") == 1; }));
    EXPECT_FLOAT_EQ(recorder.events().front().x, 40.0f);
    EXPECT_FLOAT_EQ(recorder.events().front().y, 80.0f);
    _view->setTextInput(nullptr);
}

// A press while a field edits ends the edit first, and the view drops as the keyboard goes.
// The touch still belongs to what was shown under the pointer when it went down: its moves
// and its end keep the lift it began with, so a hand that trembles on the way up does not
// slide off the button it pressed.
TEST_F(GLViewWindowTest, ATouchThatEndsAnEditKeepsTheLiftItBeganWith) {
    _view->setTextInput(std::make_unique<engine::TextInputLinux>(0.0f, _view));
    engine::TextInputLinux* input = _view->getTextInput();
    // The field drops the view when it stops editing, as an edit box does.
    struct DroppingField : engine::ui::TextEntryListener {
        void textEntryDidEndEditing(engine::ui::TextEntryField*, const std::string&) override {
            input->moveViewForKeyboard(0.0f, -30.0f);
        }
        engine::TextInputLinux* input = nullptr;
    } listener;
    listener.input = input;
    engine::ui::TextEntryField field(&listener);
    ASSERT_TRUE(field.beginEditing());
    engine::ui::TextResponder::set(&field);
    input->moveViewForKeyboard(0.0f, 30.0f);
    ASSERT_EQ(_view->getEAGLView()->liftPixels(), 30);

    test_support::TouchRecorder recorder;
    warpPointer(40, 50);
    _view->pollEvents();
    sendButton(ButtonPress, 40, 50);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("began") == 1; }));
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(_view->getEAGLView()->liftPixels(), 0);
    warpPointer(42, 51);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("moved") >= 1; }));
    sendButton(ButtonRelease, 42, 51);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("ended") == 1; }));
    for (const auto& event : recorder.events()) {
        SCOPED_TRACE(event.phase);
        EXPECT_FLOAT_EQ(event.y - (event.phase == "began" ? 50.0f : 51.0f), 30.0f);
    }
    // The next touch starts under the view as it is now.
    sendButton(ButtonPress, 42, 51);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("began") == 2; }));
    sendButton(ButtonRelease, 42, 51);
    ASSERT_TRUE(pollUntil([&] { return recorder.count("ended") == 2; }));
    EXPECT_FLOAT_EQ(recorder.events().back().y, 51.0f);
    engine::ui::TextResponder::set(nullptr);
    _view->setTextInput(nullptr);
}

// Presenting copies the frame buffer object to the window and leaves it as it was, so a frame
// that draws nothing need not clear it again and still shows in the window. The window's own
// back buffer is undefined after each swap: what was cleared into it is forgotten.
TEST_F(GLViewWindowTest, PresentingKeepsTheFrameButForgetsTheWindowsBackBuffer) {
    namespace gles = engine::gles;
    EAGLView& surface = *_view->getEAGLView();
    ASSERT_TRUE(surface.makeCurrent());
    gles::disable(GL_SCISSOR_TEST);
    gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gles::clearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gles::clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(engine::GL::isColorBufferClearedTo(0.0f, 1.0f, 0.0f, 1.0f));
    _view->swapBuffers();
    EXPECT_TRUE(engine::GL::isColorBufferClearedTo(0.0f, 1.0f, 0.0f, 1.0f));
    _view->swapBuffers();  // a frame that cleared and drew nothing
    XImage* image = XGetImage(_display, _xwindow, 0, 0, 320, 200, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long centre = XGetPixel(image, 160, 100);
    XDestroyImage(image);
    EXPECT_EQ(centre & 0xFFFFFFu, 0x00FF00u);

    gles::bindFramebuffer(GL_FRAMEBUFFER, 0);
    gles::clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gles::clear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(engine::GL::isColorBufferClearedTo(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(surface.renderer().context().swapBuffers());
    EXPECT_FALSE(engine::GL::isColorBufferClearedTo(1.0f, 0.0f, 0.0f, 1.0f));
    gles::bindFramebuffer(GL_FRAMEBUFFER, surface.renderer().defaultFrameBuffer());
}

// Another program destroys the window (XDestroyWindow, as `xdotool windowclose` does): the
// next poll sees it lost, the view presents no more, and hiding and destroying it later make no
// X error (Xlib's default handler would end the test process with BadWindow).
TEST_F(GLViewWindowTest, AWindowDestroyedByAnotherProgramIsLostAndEndsWithoutAnXError) {
    EAGLView& surface = *_view->getEAGLView();
    _view->pollEvents();
    EXPECT_FALSE(surface.windowLost());
    XDestroyWindow(_display, _xwindow);
    XSync(_display, False);
    EXPECT_TRUE(pollUntil([&] { return surface.windowLost(); }));
    EXPECT_FALSE(_view->windowShouldClose()) << "no close was asked for";
    ASSERT_TRUE(surface.makeCurrent());
    _view->swapBuffers();
    EXPECT_EQ(surface.presentedFrames(), 1u);
    surface.hideWindow();
    // GLFW unmaps and destroys the window with the view: the process must live through it.
    _view->release();
    _view = nullptr;
    XSync(_display, False);
}

TEST_F(GLViewWindowTest, CloseButtonAsksTheApplicationToEnd) {
    int requests = 0;
    int owner = 0;
    engine::NotificationCenter::getInstance().addObserver(
        engine::ApplicationState::kCloseRequested, &owner,
        [&](const engine::Notification&) { ++requests; });

    test_support::pressCloseButton(_display, _xwindow);
    XSync(_display, False);

    EXPECT_TRUE(pollUntil([&] { return _view->windowShouldClose(); }));
    EXPECT_EQ(requests, 1);
    engine::NotificationCenter::getInstance().removeObserversOf(&owner);
}

}  // namespace
