#pragma once
// An OpenGL ES 2.0 context on Mesa, made through EGL without any window system.
//
// The display is Mesa's surfaceless platform, so the context works on machines with no
// display server at all; it has no default frame buffer of its own and is made current
// without surfaces. Drawing goes into frame buffer objects (see ES2Renderer). The EGL display
// stays initialised for the life of the process; each context is destroyed with its object.
//
// A window's context (made by GLFW over EGL) can be wrapped too, so the renderer draws the same
// way into either.
//
// Main thread only: a context is current on the thread that made it current.

#include <EGL/egl.h>

#include <memory>

namespace engine {

class GLContextEGL {
  public:
    // A new OpenGL ES 2.0 context (the driver may hand out a later, compatible version), or null
    // with a log line when EGL or the driver refuses. `shareWith` shares GL objects with it.
    static std::unique_ptr<GLContextEGL> create(const GLContextEGL* shareWith = nullptr);

    // Wraps a context someone else made and owns (a window's, made by GLFW) together with the
    // window surface it draws to. The wrapper makes it current with that surface and swaps the
    // surface; it destroys neither. Null when any handle is missing.
    static std::unique_ptr<GLContextEGL> adopt(EGLDisplay display, EGLContext context,
                                               EGLSurface surface);

    ~GLContextEGL();
    GLContextEGL(const GLContextEGL&) = delete;
    GLContextEGL& operator=(const GLContextEGL&) = delete;

    // Makes the context current on this thread; the first success also loads the GL extension
    // entry points into the dispatch table. False (and a log line) on failure.
    bool makeCurrent();

    // Leaves this thread without a current context when this one is current.
    void clearCurrent();

    bool isCurrent() const;

    // Shows the window surface's back buffer; false without a window surface.
    bool swapBuffers();
    bool hasWindowSurface() const { return _surface != EGL_NO_SURFACE; }

    EGLDisplay display() const { return _display; }
    EGLContext context() const { return _context; }

  private:
    GLContextEGL(EGLDisplay display, EGLContext context, EGLSurface surface, bool owned);

    EGLDisplay _display;
    EGLContext _context;
    EGLSurface _surface;  // EGL_NO_SURFACE for the surfaceless contexts made here
    bool _owned;          // whether the context is destroyed with this object
};

}  // namespace engine
