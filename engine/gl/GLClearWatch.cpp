#include "engine/gl/GLClearWatch.h"

#include <algorithm>
#include <array>

#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"

namespace engine {
namespace {

// One buffer (colour, depth or stencil) of `frameBuffer` holds `value` everywhere while
// `cleared`.
template <class T>
struct Cleared {
    bool cleared = false;
    GLint frameBuffer = 0;
    T value = T();
};

using Rgba = std::array<GLfloat, 4>;

// The queries go to the driver's own table: a recording table installed by a test sees only
// the calls the engine makes.
Cleared<Rgba> g_color;
Cleared<GLfloat> g_depth;
Cleared<GLint> g_stencil;

const GLDispatch& driver() { return GLDispatch::native(); }

GLint boundFrameBuffer() {
    // With separate read and draw bindings this is the draw one, the one clears and draws write.
    GLint binding = 0;
    driver().getIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

bool depthWritesOn() {
    GLboolean mask = GL_FALSE;
    driver().getBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask != GL_FALSE;
}

// Any draw may cover any pixel with any colour. Depth reaches the buffer from a draw only with
// the depth test on (GL skips depth writes otherwise) and the depth write mask set; stencil
// only with the stencil test on.
void noteDraw() {
    g_color.cleared = false;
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

void noteColorClear(bool scissored, GLint frameBuffer) {
    GLboolean writeMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    driver().getBooleanv(GL_COLOR_WRITEMASK, writeMask);
    const auto channels = std::count_if(std::begin(writeMask), std::end(writeMask),
                                        [](GLboolean on) { return on != GL_FALSE; });
    if (channels == 0) return;
    Rgba value{};
    driver().getFloatv(GL_COLOR_CLEAR_VALUE, value.data());
    noteClear(g_color, value, channels == 4 && !scissored, frameBuffer);
}

}  // namespace

namespace GL {

void forgetFrameBufferContents() {
    g_color.cleared = false;
    g_depth.cleared = false;
    g_stencil.cleared = false;
}

void noteWindowBuffersSwapped() {
    constexpr GLint kWindowFrameBuffer = 0;
    if (g_color.frameBuffer == kWindowFrameBuffer) g_color.cleared = false;
    if (g_depth.frameBuffer == kWindowFrameBuffer) g_depth.cleared = false;
    if (g_stencil.frameBuffer == kWindowFrameBuffer) g_stencil.cleared = false;
}

bool isColorBufferClearedTo(float red, float green, float blue, float alpha) {
    // Compared as GL keeps them: a context that clamps the clear colour records clamped values,
    // so a colour out of range never matches there and is simply cleared again.
    const Rgba wanted = {red, green, blue, alpha};
    return g_color.cleared && g_color.value == wanted && g_color.frameBuffer == boundFrameBuffer();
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

void noteImageChanged() { GL::forgetFrameBufferContents(); }

void Before<Call::clear>::call(GLbitfield mask) {
    if ((mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) == 0) return;
    const GLint frameBuffer = boundFrameBuffer();
    const bool scissored = driver().isEnabled(GL_SCISSOR_TEST);
    if ((mask & GL_COLOR_BUFFER_BIT) != 0) {
        noteColorClear(scissored, frameBuffer);
    }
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
    GL::forgetFrameBufferContents();
}

void Before<Call::framebufferTexture2D>::call(GLenum, GLenum, GLenum, GLuint, GLint) {
    GL::forgetFrameBufferContents();
}

void Before<Call::renderbufferStorage>::call(GLenum, GLenum, GLsizei, GLsizei) {
    GL::forgetFrameBufferContents();
}

void Before<Call::deleteFramebuffers>::call(GLsizei, const GLuint*) {
    GL::forgetFrameBufferContents();
}

// Only the buffers discarded are forgotten: presenting discards the depth of a frame that drew
// with it, and the colour that is kept stays known.
void Before<Call::discardFramebufferEXT>::call(GLenum, GLsizei count, const GLenum* attachments) {
    for (GLsizei i = 0; i < count; ++i) {
        switch (attachments[i]) {
            case GL_COLOR_ATTACHMENT0:
            case GL_COLOR_EXT:
                g_color.cleared = false;
                break;
            case GL_DEPTH_ATTACHMENT:
            case GL_DEPTH_EXT:
                g_depth.cleared = false;
                break;
            case GL_STENCIL_ATTACHMENT:
            case GL_STENCIL_EXT:
                g_stencil.cleared = false;
                break;
            default:
                GL::forgetFrameBufferContents();
                break;
        }
    }
}

// A blit writes the draw frame buffer only: presenting the game's frame buffer to a window
// leaves what is known of the game's frame buffer as it was.
void Before<Call::blitFramebuffer>::call(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                         GLbitfield mask, GLenum) {
    if ((mask & GL_COLOR_BUFFER_BIT) != 0 && g_color.cleared &&
        g_color.frameBuffer == boundFrameBuffer()) {
        g_color.cleared = false;
    }
    if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0) {
        g_depth.cleared = false;
        g_stencil.cleared = false;
    }
}

}  // namespace detail
}  // namespace gles
}  // namespace engine
