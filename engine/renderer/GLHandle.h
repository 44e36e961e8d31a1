#pragma once
// A GL object name with one owner. The handle deletes its name when it lets go (destruction,
// reset, move-assignment over it); a move hands the name over without a GL call. Name 0 is
// "no object" and is never deleted.
//
// The deleter is part of the type, so each kind of object has its own handle type:
//
//   GLTextureHandle _name;
//   gles::genTextures(1, _name.receive());   // deletes the old name first, if any
//   GL::bindTexture2D(_name.get());
//
// Textures and programs are deleted through the GL state cache, which forgets a binding to a
// deleted name; the other kinds go straight to the dispatch layer.
//
// Main thread only, like the GL context.

#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"

#include <cstddef>

namespace engine {

template <void (*Delete)(GLuint)>
class GLHandle {
  public:
    GLHandle() = default;
    explicit GLHandle(GLuint name) : _name(name) {}
    ~GLHandle() { reset(); }

    GLHandle(GLHandle&& other) noexcept : _name(other.release()) {}
    GLHandle& operator=(GLHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    GLHandle(const GLHandle&) = delete;
    GLHandle& operator=(const GLHandle&) = delete;

    GLuint get() const { return _name; }
    explicit operator bool() const { return _name != 0; }

    // Deletes the held name (if any) and takes name.
    void reset(GLuint name = 0) {
        const GLuint old = _name;
        _name = name;
        if (old != 0) Delete(old);
    }

    // Gives the name up without deleting it.
    GLuint release() {
        const GLuint name = _name;
        _name = 0;
        return name;
    }

    // Deletes the held name and returns the slot, for a glGen* call to fill with one name.
    GLuint* receive() {
        reset();
        return &_name;
    }

  private:
    GLuint _name = 0;
};

namespace gldelete {
inline void buffer(GLuint name) { gles::deleteBuffers(1, &name); }
inline void framebuffer(GLuint name) { gles::deleteFramebuffers(1, &name); }
inline void renderbuffer(GLuint name) { gles::deleteRenderbuffers(1, &name); }
inline void vertexArray(GLuint name) { gles::deleteVertexArraysOES(1, &name); }
inline void shader(GLuint name) { gles::deleteShader(name); }
}  // namespace gldelete

using GLBufferHandle = GLHandle<&gldelete::buffer>;
using GLFramebufferHandle = GLHandle<&gldelete::framebuffer>;
using GLRenderbufferHandle = GLHandle<&gldelete::renderbuffer>;
using GLVertexArrayHandle = GLHandle<&gldelete::vertexArray>;
using GLShaderHandle = GLHandle<&gldelete::shader>;
using GLTextureHandle = GLHandle<&GL::deleteTexture>;
using GLProgramHandle = GLHandle<&GL::deleteProgram>;

// Deletes what the handles held, then fills each with a fresh buffer name from one
// glGenBuffers call.
template <size_t N>
void genBuffers(GLBufferHandle (&handles)[N]) {
    for (GLBufferHandle& handle : handles) handle.reset();
    GLuint names[N] = {};
    gles::genBuffers(static_cast<GLsizei>(N), names);
    for (size_t i = 0; i < N; ++i) handles[i].reset(names[i]);
}

}  // namespace engine
