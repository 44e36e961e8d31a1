#include "engine/gl/GLDepthWatch.h"

#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"

namespace engine {
namespace {

// One buffer (depth or stencil) of `frameBuffer` holds `value` everywhere while `cleared`.
template <class T>
struct Cleared {
    bool cleared = false;
    GLint frameBuffer = 0;
    T value = T();
};

// The queries go to the driver's own table: a recording table installed by a test sees only
// the calls the engine makes.
Cleared<GLfloat> g_depth;
Cleared<GLint> g_stencil;

const GLDispatch& driver() { return GLDispatch::native(); }

GLint boundFrameBuffer() {
    GLint binding = 0;
    driver().getIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

bool depthWritesOn() {
    GLboolean mask = GL_FALSE;
    driver().getBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask != GL_FALSE;
}

// Depth reaches the buffer from a draw only with the depth test on (GL skips depth writes
// otherwise) and the depth write mask set; stencil only with the stencil test on.
void noteDraw() {
    if (g_depth.cleared && driver().isEnabled(GL_DEPTH_TEST) && depthWritesOn()) {
        g_depth.cleared = false;
    }
    if (g_stencil.cleared && driver().isEnabled(GL_STENCIL_TEST)) {
        g_stencil.cleared = false;
    }
}

// A clear reaching every pixel records its value; a scissored or masked one keeps the record
// only when it wrote the value the buffer already held.
template <class T>
void noteClear(Cleared<T>& buffer, T value, bool whole, GLint frameBuffer) {
    if (whole) {
        buffer = {true, frameBuffer, value};
    } else if (buffer.cleared && (buffer.value != value || buffer.frameBuffer != frameBuffer)) {
        buffer.cleared = false;
    }
}

}  // namespace

namespace GL {

void forgetDepthBufferContents() {
    g_depth.cleared = false;
    g_stencil.cleared = false;
}

bool isDepthBufferClearedTo(float windowDepth) {
    return g_depth.cleared && g_depth.value == windowDepth &&
           g_depth.frameBuffer == boundFrameBuffer();
}

bool isDepthBufferCleared() { return g_depth.cleared && g_depth.frameBuffer == boundFrameBuffer(); }

bool isDepthBufferClearedToClearValue() {
    if (!isDepthBufferCleared()) return false;
    GLfloat depth = 1.0f;
    driver().getFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    return g_depth.value == depth;
}

bool isStencilBufferClearedTo(GLint value) {
    return g_stencil.cleared && g_stencil.value == value &&
           g_stencil.frameBuffer == boundFrameBuffer();
}

}  // namespace GL

namespace gles {
namespace detail {

void Before<Call::clear>::call(GLbitfield mask) {
    if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) == 0) return;
    const GLint frameBuffer = boundFrameBuffer();
    const bool scissored = driver().isEnabled(GL_SCISSOR_TEST);
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0 && depthWritesOn()) {
        GLfloat depth = 1.0f;
        driver().getFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        noteClear(g_depth, depth, !scissored, frameBuffer);
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) != 0) {
        GLint writeMask = 0;
        GLint value = 0;
        driver().getIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
        driver().getIntegerv(GL_STENCIL_CLEAR_VALUE, &value);
        if ((writeMask & 0xFF) == 0xFF) {
            noteClear(g_stencil, value & 0xFF, !scissored, frameBuffer);
        } else if (writeMask != 0) {
            g_stencil.cleared = false;
        }
    }
}

void Before<Call::drawArrays>::call(GLenum, GLint, GLsizei) { noteDraw(); }

void Before<Call::drawElements>::call(GLenum, GLsizei, GLenum, const void*) { noteDraw(); }

void Before<Call::framebufferRenderbuffer>::call(GLenum, GLenum, GLenum, GLuint) {
    GL::forgetDepthBufferContents();
}

void Before<Call::framebufferTexture2D>::call(GLenum, GLenum, GLenum, GLuint, GLint) {
    GL::forgetDepthBufferContents();
}

void Before<Call::renderbufferStorage>::call(GLenum, GLenum, GLsizei, GLsizei) {
    GL::forgetDepthBufferContents();
}

void Before<Call::deleteFramebuffers>::call(GLsizei, const GLuint*) {
    GL::forgetDepthBufferContents();
}

void Before<Call::discardFramebufferEXT>::call(GLenum, GLsizei, const GLenum*) {
    GL::forgetDepthBufferContents();
}

void Before<Call::blitFramebuffer>::call(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                         GLbitfield mask, GLenum) {
    if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0) {
        GL::forgetDepthBufferContents();
    }
}

}  // namespace detail
}  // namespace gles
}  // namespace engine
