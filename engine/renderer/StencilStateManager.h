#pragma once
// Nested stencil clipping for clipping containers.
//
// Each nesting level owns one bit of the stencil buffer (level n, bit n). Around the visit of
// a clipping container the three steps run from custom render commands, in this order:
// onBeforeVisit saves the stencil and depth-write state, clears this level's bit over the
// whole screen and lets the clipping shape's draws set it (draw nothing else); after the shape,
// onAfterDrawStencil restricts drawing to pixels whose bits of this and every outer level are
// set; after the content, onAfterVisit restores the saved state. Inverted, the shape clears
// the bit and content shows outside it.
//
// The view's stencil buffer has 8 bits: deeper levels use bits that do not exist and no
// longer clip.
//
// Main thread only; the nesting level is process-wide.

#include "engine/gl/GLDispatch.h"

namespace engine {

class StencilStateManager {
  public:
    StencilStateManager() = default;

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    // Clears this level's bit everywhere (sets it when inverted) with one screen-covering
    // draw through "ShaderPosition_uColor"; counts as one batch of four vertices.
    void drawFullScreenQuadClearStencil();

    // Kept for the owner's alpha-tested stencil shapes; the stencil steps do not read it.
    GLfloat getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(GLfloat threshold) { _alphaThreshold = threshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    // The current nesting level: -1 when no clipping is active.
    static GLint getStencilLayer();

  private:
    GLfloat _alphaThreshold = 1.0f;
    bool _inverted = false;
    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLuint _mask = 0;       // this level's bit
    GLuint _layerMask = 0;  // this level's bit and every outer level's
};

}  // namespace engine
