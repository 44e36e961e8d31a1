#pragma once
// What a window manager sends a window when its close button is pressed (WM_DELETE_WINDOW
// through WM_PROTOCOLS), for the window tests that run under xvfb-run, where no window manager
// runs. Header-only: only the tests that link X11 include it.

#include <X11/Xlib.h>

#include <cstdlib>

namespace test_support {

// Why a window test cannot run here, or nullptr when there is an X display to run on.
inline const char* withoutXDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return nullptr;
    return "no X display: CTest runs this test under xvfb-run "
           "(scripts/install-deps.sh installs xvfb)";
}

inline void pressCloseButton(Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

}  // namespace test_support
