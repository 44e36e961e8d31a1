#pragma once
// The GL state cache: remembers the current program, the texture bound on each of 16 units,
// the blend pair, the bound vertex array object and the enabled vertex attribute arrays, and
// skips every call that would not change them. Every engine draw path changes these states
// through here, never directly, so the cache stays true.
//
// State changed by direct GL calls that bypass the cache leaves it stale until
// `invalidateStateCache`. The layers above tell the cache what it cannot know from down here:
// whether vertex array objects may be bound (the configuration, once it has read the driver's
// extensions), who resets the frame's matrices on invalidation (the director's services) and
// who mirrors blending changes (the renderer's default render-state block).
//
// Main thread only: unsynchronised process-wide state, like the GL context.

#include <cstdint>

#include "engine/gl/GLDispatch.h"

namespace engine {
namespace GL {

// Texture units the cache tracks; binds on other units are refused.
constexpr GLuint kMaxActiveTextures = 16;

// Bits of `enableVertexAttribs`: bit i enables vertex attribute array i.
enum VertexAttribFlag : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Forgets everything but the active texture unit (after the invalidation listener, if any, has
// run): the next call of each kind reaches GL.
void invalidateStateCache();

// Runs first in every invalidateStateCache; null removes it. Installed by the director's
// services, which reset their matrix stacks there.
void setInvalidationListener(void (*listener)());
// Told every blending change setBlending makes ({GL_ONE, GL_ZERO} means blending off); null
// removes it. Installed by the render state while its default block exists.
void setBlendingListener(void (*listener)(GLenum sfactor, GLenum dfactor));
// Whether bindVAO may bind vertex array objects; false until the configuration has read the
// driver's extensions, and again once that configuration is gone.
void setVAOSupported(bool supported);

// glUseProgram when `program` is not the current one.
void useProgram(GLuint program);
// Forgets `program` when current, then glDeleteProgram.
void deleteProgram(GLuint program);

// When the pair differs from the cached one: caches it and applies it with setBlending.
void blendFunc(GLenum sfactor, GLenum dfactor);
// {GL_ONE, GL_ZERO} disables blending; any other pair enables it with glBlendFunc. The
// blending listener hears what was set.
void setBlending(GLenum sfactor, GLenum dfactor);

// Binds `texture` to GL_TEXTURE_2D on unit 0.
void bindTexture2D(GLuint texture);
// Binds `texture` to GL_TEXTURE_2D on `unit` (0 to 15) when the unit holds another texture,
// switching the active unit first when needed. Units of 16 or more are refused with a log line.
void bindTexture2DN(GLuint unit, GLuint texture);
// The same for any target (GL_TEXTURE_CUBE_MAP); a unit's cache does not tell targets apart.
void bindTextureN(GLuint unit, GLuint texture, GLenum target);
// Forgets `texture` on every unit holding it, then glDeleteTextures.
void deleteTexture(GLuint texture);

// Binds a vertex array object when shareable ones are supported (setVAOSupported) and `vao` is
// not bound already. Without support it does nothing at all.
void bindVAO(GLuint vao);

// Unbinds any vertex array object, then enables exactly the attribute arrays whose bits are
// set in `flags` (bit i is array i, for arrays 0 to 15), touching only arrays that change.
void enableVertexAttribs(uint32_t flags);

// Whether every pixel of the bound frame buffer's colour buffer is known to hold the clear colour
// (red, green, blue, alpha), as glClearColor takes it: true from an unscissored, unmasked colour
// clear to that colour until anything may have written colour since (any draw, a clear to
// another colour, an attachment change, a texture or render buffer image defined, written or
// deleted, a blit into it, a discard, the window's buffers swapped), or another frame buffer is
// bound. False whenever unsure, so a caller may skip a colour clear to that colour only when
// this says true: the buffer already holds what the clear would write.
bool isColorBufferClearedTo(float red, float green, float blue, float alpha);
// Whether every pixel of the bound frame buffer's depth buffer is known to hold `windowDepth`
// (0 to 1): true from an unscissored depth clear to that value until anything may have written
// depth since (a draw with depth test and depth writes on, another clear, an attachment change,
// an image change, a blit or discard), or another frame buffer is bound. False whenever unsure,
// so a caller may skip a depth clear to that value only when this says true.
bool isDepthBufferClearedTo(float windowDepth);
// Whether the bound frame buffer's depth buffer holds one cleared value everywhere, whichever.
bool isDepthBufferCleared();
// The same for the stencil buffer and a stencil value (0 to 255): a draw with the stencil test
// on ends it.
bool isStencilBufferClearedTo(GLint value);

// glEnable or glDisable of `capability` (blend, cull face, depth test...), uncached.
void setCapability(GLenum capability, bool enabled);

}  // namespace GL
}  // namespace engine
