#pragma once
// Tells which of the program's GLFW windows are gone from the X server: destroyed by another
// program (XDestroyWindow on it, as `xdotool windowclose` does) rather than closed through the
// window's close button. GLFW itself neither says so nor survives it: it drops the window's
// DestroyNotify, and its later requests on the window (unmapping and destroying it) fail with
// BadWindow, which Xlib's default error handler turns into a message and the end of the
// process.
//
// The watch sees the DestroyNotify as Xlib reads it from the connection, whoever takes the
// event from the queue afterwards (a hook on Xlib's conversion of that event, so no event can
// slip past between a look at the queue and GLFW's own reading). An X error that names a
// watched window as missing (BadWindow, BadDrawable) counts as its end too. Errors naming a
// gone window are dropped by the watch's X error handler, installed with the first window and
// kept for the life of the process; every other error goes on to the handler that was there
// before (Xlib's default one: a message and the end of the process, as without the watch).
//
// Main thread only, apart from the hook and the error handler, which run on whichever thread
// reads the X connection; what they share with the calls below is behind a lock.

struct GLFWwindow;

namespace engine {

class X11WindowWatch {
  public:
    // Starts watching the window (nothing when GLFW has no X11 window for it).
    static void watch(GLFWwindow* window);
    // Whether the watched window is gone; false for a window never watched.
    static bool isGone(GLFWwindow* window);
    // Destroys the GLFW window and stops watching it. A gone window's last requests fail:
    // their errors are waited for here and dropped, before the watch forgets the window.
    static void destroy(GLFWwindow* window);
};

}  // namespace engine
