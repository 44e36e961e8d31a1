#include "engine/renderer/FrameBuffer.h"

#include <algorithm>

#include "engine/gl/GLStateCache.h"

namespace engine {
namespace experimental {
namespace {

FrameBuffer* g_defaultFBO = nullptr;

// Every constructed frame buffer until its destruction.
std::set<FrameBuffer*>& liveFrameBuffers() {
    static std::set<FrameBuffer*> frameBuffers;
    return frameBuffers;
}

}  // namespace

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    if (!g_defaultFBO) {
        auto* frameBuffer = new FrameBuffer();
        if (view) {
            GLint binding = 0;
            gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
            frameBuffer->_fbo = static_cast<GLuint>(binding);
            frameBuffer->autorelease();
            frameBuffer->_isDefault = true;
            g_defaultFBO = frameBuffer;
        } else {
            frameBuffer->release();
        }
    }
    return g_defaultFBO;
}

void FrameBuffer::applyDefaultFBO() {
    if (g_defaultFBO) {
        g_defaultFBO->applyFBO();
    }
}

void FrameBuffer::clearAllFBOs() {
    for (FrameBuffer* frameBuffer : liveFrameBuffers()) {
        frameBuffer->clearFBO();
    }
}

FrameBuffer::FrameBuffer() { liveFrameBuffers().insert(this); }

FrameBuffer::~FrameBuffer() {
    // The default frame buffer's name belongs to the GL view, which deletes it with its
    // surface; deleting it here would leave a view that outlives the director drawing into
    // nothing. Other frame buffers never get a GL name of their own.
    _fbo = 0;
    liveFrameBuffers().erase(this);
    if (g_defaultFBO == this) {
        g_defaultFBO = nullptr;
    }
}

void FrameBuffer::applyFBO() {
    gles::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (!_fboBindingDirty || _isDefault) {
        return;
    }
    gles::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gles::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    _fboBindingDirty = false;
}

void FrameBuffer::clearFBO() {
    applyFBO();
    gles::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    gles::clearDepthf(_clearDepth);
    gles::clearStencil(_clearStencil);
    // Buffers that nothing has written since they were last cleared to these values (depth and
    // stencil in a 2D frame, everything after a frame that drew nothing) are left alone: each
    // clear is a pass over the buffer in a software rasteriser, and one that finds the last
    // frame still being drawn waits for it.
    GLbitfield buffers = 0;
    if (!GL::isColorBufferClearedTo(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a)) {
        buffers |= GL_COLOR_BUFFER_BIT;
    }
    if (!GL::isDepthBufferClearedTo(std::clamp(_clearDepth, 0.0f, 1.0f))) {
        buffers |= GL_DEPTH_BUFFER_BIT;
    }
    if (!GL::isStencilBufferClearedTo(_clearStencil & 0xFF)) {
        buffers |= GL_STENCIL_BUFFER_BIT;
    }
    if (buffers != 0) {
        gles::clear(buffers);
    }
    applyDefaultFBO();
}

}  // namespace experimental
}  // namespace engine
