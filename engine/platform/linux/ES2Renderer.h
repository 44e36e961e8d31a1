#pragma once
// The GL surface of the platform view: an OpenGL ES 2.0 context and the frame buffer the game
// draws into.
//
// There is no window-system frame buffer here (the context is surfaceless), so the renderer
// makes its own: a frame buffer object with a colour render buffer of the requested format
// and, when a depth format is given, a depth buffer, attached as the stencil buffer as well
// when the format is the packed 24-bit depth and 8-bit stencil one. After `resize` the frame
// buffer is bound, so whatever binds "the current frame buffer" next (the engine's default
// frame buffer) takes this one.
//
// Main thread only.

#include <memory>

#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/GLContextEGL.h"
#include "engine/renderer/GLHandle.h"

namespace engine {

class ES2Renderer {
  public:
    // Colour formats: GL_RGBA8_OES (8 bits a channel) or GL_RGB565.
    // Depth formats: 0 (none), GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24_OES, or
    // GL_DEPTH24_STENCIL8_OES.
    static constexpr GLenum kColorRGBA8 = GL_RGBA8_OES;
    static constexpr GLenum kColorRGB565 = GL_RGB565;
    static constexpr GLenum kDepth24Stencil8 = GL_DEPTH24_STENCIL8_OES;
    static constexpr GLenum kDepth16 = GL_DEPTH_COMPONENT16;

    // A renderer with a new current context and its (not yet sized) frame buffer, or null with
    // a log line when the context or a GL name cannot be made.
    static std::unique_ptr<ES2Renderer> create(GLenum depthFormat, GLenum pixelFormat,
                                               const GLContextEGL* shareWith = nullptr);
    // The same over a context made elsewhere (a window's), made current here.
    static std::unique_ptr<ES2Renderer> createWithContext(std::unique_ptr<GLContextEGL> context,
                                                          GLenum depthFormat, GLenum pixelFormat);

    // Deletes the frame buffer and render buffers, then the context.
    ~ES2Renderer();
    ES2Renderer(const ES2Renderer&) = delete;
    ES2Renderer& operator=(const ES2Renderer&) = delete;

    // Gives the buffers storage of width × height pixels and leaves the frame buffer bound.
    // True when the frame buffer is complete; the backing size is stored either way. A size
    // beyond the context's maximum (or not above 0) is refused with a log line before any
    // storage is asked for: false, and the buffers and backing size stay as they were.
    bool resizeTo(int width, int height);
    // The largest width and height the current context can draw: the smaller of its largest
    // render buffer and its largest viewport.
    static int maxSurfaceSize();

    int backingWidth() const { return _backingWidth; }
    int backingHeight() const { return _backingHeight; }

    GLContextEGL& context() { return *_context; }
    GLuint defaultFrameBuffer() const { return _defaultFramebuffer.get(); }
    GLuint colorRenderBuffer() const { return _colorRenderbuffer.get(); }
    GLuint depthBuffer() const { return _depthBuffer.get(); }
    GLenum pixelFormat() const { return _pixelFormat; }
    GLenum depthFormat() const { return _depthFormat; }

  private:
    ES2Renderer(std::unique_ptr<GLContextEGL> context, GLenum depthFormat, GLenum pixelFormat);
    bool createFrameBuffer();

    std::unique_ptr<GLContextEGL> _context;
    GLenum _depthFormat;
    GLenum _pixelFormat;
    int _backingWidth = 0;
    int _backingHeight = 0;
    // Declared after the context, so they go while it still exists.
    GLFramebufferHandle _defaultFramebuffer;
    GLRenderbufferHandle _colorRenderbuffer;
    GLRenderbufferHandle _depthBuffer;
};

}  // namespace engine
