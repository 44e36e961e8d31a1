// `ddz --window` on an X display (CTest runs this binary under `xvfb-run -a`), ended from the
// window system: the close button (the window manager's WM_DELETE_WINDOW) ends the run as
// asked, and a window another program destroys (XDestroyWindow, as `xdotool windowclose`
// does) ends it in order as a failure: one line, status 1, and no X error on the way out.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "tests/app/ProgramChild.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StateWait.h"
#include "tests/support/X11CloseButton.h"

namespace {

using program_test::Child;
using program_test::Finished;

// The top-level window whose _NET_WM_PID is `pid`, or 0.
::Window windowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    ::Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data) {
            unsigned long value = 0;
            if (items == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
            if (value == static_cast<unsigned long>(pid)) found = children[i];
            XFree(data);
        }
    }
    XFree(children);
    return found;
}

class ProgramWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* why = test_support::withoutXDisplay()) GTEST_SKIP() << why;
        // A connection of the test's own, as another program on the display would have.
        _display = XOpenDisplay(nullptr);
        ASSERT_NE(_display, nullptr);
    }
    void TearDown() override {
        if (_display) XCloseDisplay(_display);
    }

    // Runs `ddz --window` until its first frame, does `act` to its window, and reads it to its
    // end (the watchdog kills a ddz that runs on).
    Finished runAndThen(const std::function<void(::Window)>& act) {
        Child child = program_test::start(scratch, {"--window", "--signal-first-frame"});
        std::string out;
        const bool drawn = child.pid > 0 && program_test::readUntil(child, "first-frame\n", out);
        ::Window window = 0;
        const bool found = drawn && test_support::waitFor("ddz's window on the display", [&] {
                               window = windowOf(_display, child.pid);
                               return window != 0;
                           });
        if (found) act(window);
        XSync(_display, False);
        Finished finished = program_test::finish(child, test_support::kWatchdog);
        finished.out = out + finished.out;
        EXPECT_TRUE(drawn) << finished.out << finished.err;
        EXPECT_TRUE(found);
        EXPECT_FALSE(finished.watchdogRanOut) << "ddz ran on";
        return finished;
    }

    test_support::ScratchDirectory scratch;
    Display* _display = nullptr;
};

TEST_F(ProgramWindowTest, TheCloseButtonEndsTheRunAsAsked) {
    const Finished finished =
        runAndThen([this](::Window window) { test_support::pressCloseButton(_display, window); });
    EXPECT_EQ(finished.status, 0) << finished.out << finished.err;
    EXPECT_EQ(finished.err, "");
    EXPECT_NE(finished.out.find(" frames in a window\n"), std::string::npos) << finished.out;
    EXPECT_NE(scratch.read("config/ddz/defaults.xml").find("bgSoundVolume"), std::string::npos);
}

TEST_F(ProgramWindowTest, AWindowDestroyedByAnotherProgramEndsTheRunInOrderWithOneLine) {
    const Finished finished =
        runAndThen([this](::Window window) { XDestroyWindow(_display, window); });
    EXPECT_EQ(finished.signal, 0) << finished.out << finished.err;
    EXPECT_EQ(finished.status, 1) << finished.out << finished.err;
    EXPECT_EQ(finished.err, "ddz: the window was destroyed by another program\n");
    // Xlib's default error handler would have said so, and ended the process itself.
    for (const char* error : {"X Error", "BadWindow", "BadDrawable"})
        EXPECT_EQ((finished.out + finished.err).find(error), std::string::npos) << error;
    EXPECT_EQ(finished.out.find("frames in a window"), std::string::npos) << finished.out;
    // The orderly end: the settings flushed, the cookie file written.
    EXPECT_NE(scratch.read("config/ddz/defaults.xml").find("bgSoundVolume"), std::string::npos);
    EXPECT_TRUE(scratch.exists("data/ddz/cookieFile.txt"));
}

}  // namespace
