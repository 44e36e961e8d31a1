#include "engine/platform/linux/X11WindowWatch.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

#include "engine/core/ThreadSafety.h"

// The hook on Xlib's conversion of wire events into XEvents is declared for extensions, in
// Xlib's internal header; it comes last, since it defines macros (min, max) other headers use.
#include <X11/Xlibint.h>
#undef min
#undef max

// GLFW's accessors of its X11 objects. Its native header declares them as well, but only
// together with the XRandR extension's headers, which nothing here needs.
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace engine {
namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

struct Watched {
    Window window;
    bool gone;
};

Mutex g_mutex;
std::vector<Watched> g_watched GUARDED_BY(g_mutex);
// GLFW's connection, where the watched windows live; set with the first watch.
Display* g_display GUARDED_BY(g_mutex) = nullptr;
WireToEvent g_previousConversion GUARDED_BY(g_mutex) = nullptr;
XErrorHandler g_previousHandler GUARDED_BY(g_mutex) = nullptr;

// Marks the window gone when it is watched.
void markGone(Window window) REQUIRES(g_mutex) {
    for (Watched& watched : g_watched) {
        if (watched.window == window) watched.gone = true;
    }
}

void forget(Window window) REQUIRES(g_mutex) {
    g_watched.erase(
        std::remove_if(g_watched.begin(), g_watched.end(),
                       [window](const Watched& entry) { return entry.window == window; }),
        g_watched.end());
}

// Xlib's conversion of every DestroyNotify read on GLFW's connection, before anyone takes it
// from the queue. Runs with the display locked: no Xlib call here.
Bool onDestroyNotify(Display* display, XEvent* event, xEvent* wire) {
    WireToEvent convert = nullptr;
    {
        MutexLock lock(g_mutex);
        convert = g_previousConversion;
    }
    const Bool converted = convert ? convert(display, event, wire) : False;
    if (converted && event->type == DestroyNotify) {
        MutexLock lock(g_mutex);
        markGone(event->xdestroywindow.window);
    }
    return converted;
}

int onXError(Display* display, XErrorEvent* error) {
    XErrorHandler previous = nullptr;
    {
        MutexLock lock(g_mutex);
        if (display == g_display) {
            const auto window = static_cast<Window>(error->resourceid);
            const auto watched =
                std::find_if(g_watched.begin(), g_watched.end(),
                             [window](const Watched& entry) { return entry.window == window; });
            const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
            if (watched != g_watched.end() && (watched->gone || missing)) {
                watched->gone = true;
                return 0;
            }
        }
        previous = g_previousHandler;
    }
    return previous ? previous(display, error) : 0;
}

}  // namespace

void X11WindowWatch::watch(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    const Window xwindow = window ? glfwGetX11Window(window) : None;
    if (!display || xwindow == None) return;
    // Both hooks stay for the life of the process, like GLFW's connection. Installed outside
    // the lock (Xlib takes its own), before any window is watched: until then they pass
    // everything on.
    static const bool installed = [display] {
        const WireToEvent conversion = XESetWireToEvent(display, DestroyNotify, &onDestroyNotify);
        const XErrorHandler handler = XSetErrorHandler(&onXError);
        MutexLock lock(g_mutex);
        g_display = display;
        g_previousConversion = conversion;
        g_previousHandler = handler;
        return true;
    }();
    (void)installed;
    MutexLock lock(g_mutex);
    // An id the X server gave out again after an earlier window went.
    forget(xwindow);
    g_watched.push_back({xwindow, false});
}

bool X11WindowWatch::isGone(GLFWwindow* window) {
    const Window xwindow = window ? glfwGetX11Window(window) : None;
    MutexLock lock(g_mutex);
    for (const Watched& watched : g_watched) {
        if (watched.window == xwindow) return watched.gone;
    }
    return false;
}

void X11WindowWatch::destroy(GLFWwindow* window) {
    const Window xwindow = window ? glfwGetX11Window(window) : None;
    Display* display = glfwGetX11Display();
    glfwDestroyWindow(window);
    if (!display || xwindow == None) return;
    // The errors of a gone window's last requests arrive while it is still known as gone.
    XSync(display, False);
    MutexLock lock(g_mutex);
    forget(xwindow);
}

}  // namespace engine
