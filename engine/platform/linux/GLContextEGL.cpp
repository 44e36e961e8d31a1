/*
 * Makes or wraps OpenGL ES 2 contexts over one process-wide EGL display. openDisplay picks and
 * initialises the display once, tuning the allocator first. create binds the ES API, picks a
 * configuration (or none) and makes an owned context; adopt wraps a window's context and surface
 * without owning them. makeCurrent binds the context with its surface (none for owned ones),
 * reloads the extension entry points and makes the GL layer forget what it knew of frame buffer
 * contents. The destructor releases the current binding before it destroys an owned context.
 */
#include "engine/platform/linux/GLContextEGL.h"

#include <EGL/eglext.h>

#include <cstring>

#include "engine/gl/GLClearWatch.h"
#include "engine/gl/GLDispatch.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/MallocTuning.h"

namespace engine {
namespace {

// Matches whole space-separated names only: searching "EGL_A" in "EGL_AB EGL_A" skips the first
// hit, whose next character is neither a space nor the end, and accepts the second.
bool hasExtension(const char* list, const char* name) {
    if (!list) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + length, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

// The surfaceless display when Mesa offers it, else the default display (which on a machine
// with a display server still works with configless, surfaceless contexts).
EGLDisplay openDisplay() {
    // The lambda runs once per process; a failure is cached as well, so every later create returns
    // null without trying again.
    static EGLDisplay display = [] {
        // Runs before any context exists, so the allocator thresholds are in place for the first
        // frame's allocations.
        keepFrameMemoryInHeap();
        EGLDisplay result = EGL_NO_DISPLAY;
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay) {
                result =
                    getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            }
        }
        if (result == EGL_NO_DISPLAY) {
            result = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (result == EGL_NO_DISPLAY || !eglInitialize(result, &major, &minor)) {
            log("EGL: no display could be initialised (error 0x%04X)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        return result;
    }();
    return display;
}

// A configuration able to make OpenGL ES 2 contexts; none is needed where the display allows
// contexts without one, since nothing here draws into an EGL surface.
bool chooseConfig(EGLDisplay display, EGLConfig* config) {
    // With EGL_KHR_no_config_context no configuration is chosen at all.
    if (hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        *config = EGL_NO_CONFIG_KHR;
        return true;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                 EGL_DONT_CARE, EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(display, attributes, config, 1, &count) && count > 0;
}

}  // namespace

std::unique_ptr<GLContextEGL> GLContextEGL::create(const GLContextEGL* shareWith) {
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        return nullptr;
    }
    // The bound API decides which kind of context eglCreateContext makes on this thread.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("EGL: OpenGL ES is not available (error 0x%04X)", eglGetError());
        return nullptr;
    }
    EGLConfig config = nullptr;
    if (!chooseConfig(display, &config)) {
        log("EGL: no configuration renders OpenGL ES 2.0 (error 0x%04X)", eglGetError());
        return nullptr;
    }
    // Asks for client version 2; the driver may return a later compatible version.
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(
        display, config, shareWith ? shareWith->_context : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        log("EGL: cannot create an OpenGL ES 2.0 context (error 0x%04X)", eglGetError());
        return nullptr;
    }
    // No surface: owned contexts are made current surfaceless and are destroyed with the object.
    return std::unique_ptr<GLContextEGL>(
        new GLContextEGL(display, context, EGL_NO_SURFACE, /*owned=*/true));
}

std::unique_ptr<GLContextEGL> GLContextEGL::adopt(EGLDisplay display, EGLContext context,
                                                  EGLSurface surface) {
    if (display == EGL_NO_DISPLAY || context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) {
        log("EGL: the window has no EGL context to draw with");
        return nullptr;
    }
    return std::unique_ptr<GLContextEGL>(
        new GLContextEGL(display, context, surface, /*owned=*/false));
}

GLContextEGL::GLContextEGL(EGLDisplay display, EGLContext context, EGLSurface surface, bool owned)
    : _display(display), _context(context), _surface(surface), _owned(owned) {}

GLContextEGL::~GLContextEGL() {
    // Unbinds first, but only when this context is current on the calling thread.
    clearCurrent();
    if (_owned) {
        eglDestroyContext(_display, _context);
    }
}

bool GLContextEGL::swapBuffers() {
    if (_surface == EGL_NO_SURFACE) return false;
    const bool swapped = eglSwapBuffers(_display, _surface) == EGL_TRUE;
    // The new back buffer's contents are undefined, whatever was cleared into the last one.
    GL::noteWindowBuffersSwapped();
    return swapped;
}

bool GLContextEGL::makeCurrent() {
    // For owned contexts both surfaces are EGL_NO_SURFACE, so this binds the context without any
    // default frame buffer.
    if (!eglMakeCurrent(_display, _surface, _surface, _context)) {
        log("EGL: cannot make the context current (error 0x%04X)", eglGetError());
        return false;
    }
    // Called on every successful bind; loadExtensions is handed eglGetProcAddress to look the
    // entry points up.
    GLDispatch::loadExtensions(&eglGetProcAddress);
    // Another context's buffers may sit behind the same frame buffer names.
    GL::forgetFrameBufferContents();
    return true;
}

void GLContextEGL::clearCurrent() {
    if (isCurrent()) {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

// Compares with the calling thread's current context, so the answer holds for that thread only.
bool GLContextEGL::isCurrent() const { return eglGetCurrentContext() == _context; }

}  // namespace engine
