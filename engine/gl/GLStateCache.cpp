/*
 * Keeps a process-wide record of the GL state last set through these functions and drops calls
 * that would set it again. Each setter compares the request with g_cache, updates the record, then
 * calls the gles dispatch. A kUnknown entry matches no request, so the next call of that kind
 * always reaches GL. invalidateStateCache runs the invalidation listener, resets the record (but
 * not the active unit) and forgets frame buffer contents. The delete functions clear every entry
 * that names the deleted object, so a recycled name is bound anew.
 */
#include "engine/gl/GLStateCache.h"

#include "engine/gl/GLClearWatch.h"

#include "engine/log/Log.h"

namespace engine {
namespace GL {
namespace {

// Stands for a state that is not known: a request for any other value misses the cache.
constexpr GLuint kUnknown = static_cast<GLuint>(-1);
constexpr int kMaxVertexAttribs = 16;

// vao and attributeFlags start at 0, matching GL's own start with no vertex array object bound and
// every attribute array disabled.
struct Cache {
    GLuint currentProgram = kUnknown;
    GLuint boundTextures[kMaxActiveTextures] = {
        kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
        kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
    GLenum blendSrc = kUnknown;
    GLenum blendDst = kUnknown;
    GLenum activeTexture = kUnknown;
    GLuint vao = 0;
    uint32_t attributeFlags = 0;
};

Cache g_cache;
void (*g_invalidationListener)() = nullptr;
void (*g_blendingListener)(GLenum, GLenum) = nullptr;
bool g_vaoSupported = false;

}  // namespace

void setInvalidationListener(void (*listener)()) { g_invalidationListener = listener; }

void setBlendingListener(void (*listener)(GLenum, GLenum)) { g_blendingListener = listener; }

void setVAOSupported(bool supported) { g_vaoSupported = supported; }

void invalidateStateCache() {
    if (g_invalidationListener) {
        g_invalidationListener();
    }
    g_cache.attributeFlags = 0;
    g_cache.currentProgram = kUnknown;
    for (GLuint& texture : g_cache.boundTextures) {
        texture = kUnknown;
    }
    g_cache.blendSrc = kUnknown;
    g_cache.blendDst = kUnknown;
    g_cache.vao = 0;
    forgetFrameBufferContents();
}

void useProgram(GLuint program) {
    if (program != g_cache.currentProgram) {
        g_cache.currentProgram = program;
        gles::useProgram(program);
    }
}

void deleteProgram(GLuint program) {
    // GL may hand the deleted name to a new program; if the name stayed cached, useProgram of that
    // new program would be skipped.
    if (program == g_cache.currentProgram) {
        g_cache.currentProgram = kUnknown;
    }
    gles::deleteProgram(program);
}

void setBlending(GLenum sfactor, GLenum dfactor) {
    // This pair writes the source colour unchanged, so blending is switched off rather than set.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        gles::disable(GL_BLEND);
    } else {
        gles::enable(GL_BLEND);
        gles::blendFunc(sfactor, dfactor);
    }
    if (g_blendingListener) {
        g_blendingListener(sfactor, dfactor);
    }
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor != g_cache.blendSrc || dfactor != g_cache.blendDst) {
        g_cache.blendSrc = sfactor;
        g_cache.blendDst = dfactor;
        setBlending(sfactor, dfactor);
    }
}

void bindTexture2D(GLuint texture) { bindTextureN(0, texture, GL_TEXTURE_2D); }

void bindTexture2DN(GLuint unit, GLuint texture) { bindTextureN(unit, texture, GL_TEXTURE_2D); }

void bindTextureN(GLuint unit, GLuint texture, GLenum target) {
    if (unit >= kMaxActiveTextures) {
        log("GL: texture unit %u is beyond the %u units the state cache tracks", unit,
            kMaxActiveTextures);
        return;
    }
    if (g_cache.boundTextures[unit] == texture) {
        return;
    }
    g_cache.boundTextures[unit] = texture;
    // glBindTexture acts on the active unit: binding on unit 3 while GL_TEXTURE0 is active first
    // switches to GL_TEXTURE3, and a later bind on unit 3 skips the switch.
    if (g_cache.activeTexture != GL_TEXTURE0 + unit) {
        g_cache.activeTexture = GL_TEXTURE0 + unit;
        gles::activeTexture(GL_TEXTURE0 + unit);
    }
    gles::bindTexture(target, texture);
}

void deleteTexture(GLuint texture) {
    for (GLuint& bound : g_cache.boundTextures) {
        if (bound == texture) {
            bound = kUnknown;
        }
    }
    gles::deleteTextures(1, &texture);
}

void bindVAO(GLuint vao) {
    if (g_vaoSupported && g_cache.vao != vao) {
        g_cache.vao = vao;
        gles::bindVertexArrayOES(vao);
    }
}

void enableVertexAttribs(uint32_t flags) {
    // Attribute enables belong to the bound vertex array object, so it is unbound first; the
    // changes and the cached mask then describe the default one.
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // Example: flags 0b101 against a cached 0b011 disables array 1, enables array 2 and leaves
        // array 0 alone.
        if (wanted != ((g_cache.attributeFlags & bit) != 0)) {
            if (wanted) {
                gles::enableVertexAttribArray(i);
            } else {
                gles::disableVertexAttribArray(i);
            }
        }
    }
    g_cache.attributeFlags = flags;
}

void setCapability(GLenum capability, bool enabled) {
    if (enabled) {
        gles::enable(capability);
    } else {
        gles::disable(capability);
    }
}

}  // namespace GL
}  // namespace engine
