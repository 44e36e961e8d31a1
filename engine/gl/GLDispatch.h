#pragma once
// The one road from engine code to OpenGL ES.
//
// Every GL call of the engine goes through `engine::gles::<name>` (glActiveTexture is
// gles::activeTexture), which forwards to the active dispatch table. The native table holds the
// driver's entry points; a test can install another table (see GLRecorder) to count and order
// the calls the engine makes while they still reach the driver. Extension entry points (vertex
// array objects, buffer mapping, frame-buffer discard) are looked up by the platform's context
// (through its own lookup function) when the first context is made current.
//
// Main thread only, like the GL context itself.

#include "engine/gl/GLFunctionList.h"

namespace engine {

struct GLDispatch {
#define ENGINE_GL_TABLE_ENTRY(ret, name, glName, params, args) ret(GL_APIENTRYP name) params;
    ENGINE_GL_CORE_FUNCTIONS(ENGINE_GL_TABLE_ENTRY)
    ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_TABLE_ENTRY)
#undef ENGINE_GL_TABLE_ENTRY

    // The driver's own entry points (extension entries are stand-ins until loaded).
    static const GLDispatch& native();

    // The table engine calls currently go through.
    static const GLDispatch& active() { return *s_active; }

    // Routes engine calls through `table` from now on; nullptr returns to the native table.
    // Returns the table that was active, so a caller can put it back.
    static const GLDispatch* install(const GLDispatch* table);

    // The platform's lookup of an entry point by its GL name; null when the driver lacks it.
    using ProcLookup = void (*(*)(const char* name))();

    // Looks the extension entry points up with `lookup` and stores those the driver has in the
    // native table. Idempotent; called by the platform's context when first made current.
    static void loadExtensions(ProcLookup lookup);

  private:
    static const GLDispatch* s_active;
};

namespace gles {
namespace detail {

enum class Call {
#define ENGINE_GL_CALL_ID(ret, name, glName, params, args) name,
    ENGINE_GL_CORE_FUNCTIONS(ENGINE_GL_CALL_ID) ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_CALL_ID)
#undef ENGINE_GL_CALL_ID
};

// What a wrapper does before forwarding its call. Only the calls that can change what a frame
// buffer's images hold do anything: they keep the clear watch of GLStateCache.h true
// (GL::isColorBufferClearedTo, isDepthBufferClearedTo), whichever code path makes them.
template <Call>
struct Before {
    template <class... Args>
    static void call(Args...) {}
};

// A texture or render buffer image is defined, written or deleted; it may be attached to a
// frame buffer.
void noteImageChanged();
struct ChangesAnImage {
    template <class... Args>
    static void call(Args...) {
        noteImageChanged();
    }
};
template <>
struct Before<Call::texImage2D> : ChangesAnImage {};
template <>
struct Before<Call::texSubImage2D> : ChangesAnImage {};
template <>
struct Before<Call::compressedTexImage2D> : ChangesAnImage {};
template <>
struct Before<Call::compressedTexSubImage2D> : ChangesAnImage {};
template <>
struct Before<Call::copyTexImage2D> : ChangesAnImage {};
template <>
struct Before<Call::copyTexSubImage2D> : ChangesAnImage {};
template <>
struct Before<Call::deleteTextures> : ChangesAnImage {};
template <>
struct Before<Call::deleteRenderbuffers> : ChangesAnImage {};

template <>
struct Before<Call::clear> {
    static void call(GLbitfield mask);
};
template <>
struct Before<Call::drawArrays> {
    static void call(GLenum mode, GLint first, GLsizei count);
};
template <>
struct Before<Call::drawElements> {
    static void call(GLenum mode, GLsizei count, GLenum type, const void* indices);
};
template <>
struct Before<Call::framebufferRenderbuffer> {
    static void call(GLenum, GLenum, GLenum, GLuint);
};
template <>
struct Before<Call::framebufferTexture2D> {
    static void call(GLenum, GLenum, GLenum, GLuint, GLint);
};
template <>
struct Before<Call::renderbufferStorage> {
    static void call(GLenum, GLenum, GLsizei, GLsizei);
};
template <>
struct Before<Call::deleteFramebuffers> {
    static void call(GLsizei, const GLuint*);
};
template <>
struct Before<Call::discardFramebufferEXT> {
    static void call(GLenum, GLsizei, const GLenum*);
};
template <>
struct Before<Call::blitFramebuffer> {
    static void call(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield mask,
                     GLenum);
};

}  // namespace detail

#define ENGINE_GL_WRAPPER(ret, name, glName, params, args) \
    inline ret name params {                               \
        detail::Before<detail::Call::name>::call args;     \
        return GLDispatch::active().name args;             \
    }
ENGINE_GL_CORE_FUNCTIONS(ENGINE_GL_WRAPPER)
ENGINE_GL_EXTENSION_FUNCTIONS(ENGINE_GL_WRAPPER)
#undef ENGINE_GL_WRAPPER
}  // namespace gles

}  // namespace engine
