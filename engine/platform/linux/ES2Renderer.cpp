/*
 * Owns an OpenGL ES 2.0 context and builds the frame buffer object the game draws into, since the
 * context has no window frame buffer of its own. Construction runs in a fixed order: the context
 * is made current, the frame buffer and render buffer names are generated, and only `resizeTo`
 * later gives them storage and attaches the depth buffer. Until `resizeTo` succeeds the frame
 * buffer is incomplete. The GL names belong to the context, so the destructor frees them only
 * while that context can be made current.
 */
#include "engine/platform/linux/ES2Renderer.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

std::unique_ptr<ES2Renderer> ES2Renderer::create(GLenum depthFormat, GLenum pixelFormat,
                                                 const GLContextEGL* shareWith) {
    // A null context from `GLContextEGL::create` is passed on and refused by the check in
    // `createWithContext`.
    return createWithContext(GLContextEGL::create(shareWith), depthFormat, pixelFormat);
}

std::unique_ptr<ES2Renderer> ES2Renderer::createWithContext(std::unique_ptr<GLContextEGL> context,
                                                            GLenum depthFormat,
                                                            GLenum pixelFormat) {
    // GL names are created in the current context, so it has to be current before
    // `createFrameBuffer` runs.
    if (!context || !context->makeCurrent()) {
        return nullptr;
    }
    std::unique_ptr<ES2Renderer> renderer(
        new ES2Renderer(std::move(context), depthFormat, pixelFormat));
    // Returning null destroys the renderer, so any names already generated go through the
    // destructor.
    if (!renderer->createFrameBuffer()) {
        return nullptr;
    }
    return renderer;
}

ES2Renderer::ES2Renderer(std::unique_ptr<GLContextEGL> context, GLenum depthFormat,
                         GLenum pixelFormat)
    : _context(std::move(context)), _depthFormat(depthFormat), _pixelFormat(pixelFormat) {}

bool ES2Renderer::createFrameBuffer() {
    // A handle that is still empty after this call means GL gave no name.
    gles::genFramebuffers(1, _defaultFramebuffer.receive());
    if (!_defaultFramebuffer) {
        log("Can't create default frame buffer");
        return false;
    }
    gles::genRenderbuffers(1, _colorRenderbuffer.receive());
    if (!_colorRenderbuffer) {
        log("Can't create default render buffer");
        return false;
    }
    gles::bindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer.get());
    gles::bindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer.get());
    // The colour buffer is attached with no storage yet, so the frame buffer stays incomplete
    // until `resizeTo`.
    gles::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  _colorRenderbuffer.get());
    // The depth buffer only gets a name here; it is attached in `resizeTo` once it has storage.
    if (_depthFormat != 0) {
        gles::genRenderbuffers(1, _depthBuffer.receive());
        if (!_depthBuffer) {
            log("Can't create depth buffer");
            return false;
        }
    }
    return true;
}

ES2Renderer::~ES2Renderer() {
    // The names belong to this context; it must be current to delete them. When it cannot
    // be made current they are given up and go with the context.
    if (!_context->makeCurrent()) {
        (void)_defaultFramebuffer.release();
        (void)_colorRenderbuffer.release();
        (void)_depthBuffer.release();
        return;
    }
    _defaultFramebuffer.reset();
    _colorRenderbuffer.reset();
    _depthBuffer.reset();
}

// This queries whichever context is current; for example, a render buffer limit of 8192 and
// viewport limits of 16384 × 16384 give 8192.
int ES2Renderer::maxSurfaceSize() {
    GLint renderbuffer = 0;
    GLint viewport[2] = {};
    gles::getIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    gles::getIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({renderbuffer, viewport[0], viewport[1]});
}

bool ES2Renderer::resizeTo(int width, int height) {
    const int largest = maxSurfaceSize();
    // For example, with a limit of 4096 a 5000 × 100 request is refused here, before any GL state
    // changes.
    if (width <= 0 || height <= 0 || width > largest || height > largest) {
        log("ES2Renderer: a %d x %d surface is not possible: this GL draws at most %d x %d", width,
            height, largest, largest);
        return false;
    }
    _backingWidth = width;
    _backingHeight = height;
    gles::bindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer.get());
    gles::bindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer.get());
    gles::renderbufferStorage(GL_RENDERBUFFER, _pixelFormat, width, height);
    if (_depthBuffer) {
        gles::bindRenderbuffer(GL_RENDERBUFFER, _depthBuffer.get());
        gles::renderbufferStorage(GL_RENDERBUFFER, _depthFormat, width, height);
        gles::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      _depthBuffer.get());
        // The packed format holds both depth and stencil, so the same render buffer is attached at
        // both points.
        if (_depthFormat == GL_DEPTH24_STENCIL8_OES) {
            gles::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          _depthBuffer.get());
        }
        // Rebinding the colour buffer leaves it as the bound render buffer, the same as when there
        // is no depth buffer.
        gles::bindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer.get());
    }
    // A GL error is only logged; the completeness check below decides the result.
    const GLenum error = gles::getError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %d", error, __func__, __LINE__);
    }
    return gles::checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace engine
