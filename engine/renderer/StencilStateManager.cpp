/*
 * Nests stencil clips by giving nesting level n the stencil bit n, with the current level kept in
 * one process-wide counter. onBeforeVisit raises the level, saves the stencil and depth-write
 * state and arms the stencil so the clipping shape's draws write this level's bit.
 * onAfterDrawStencil arms the test that admits only pixels whose bits for this level and every
 * outer one are set. onAfterVisit restores what was saved and lowers the level. The three calls
 * must come in that order, once each per visit.
 */
#include "engine/renderer/StencilStateManager.h"

#include "engine/core/DirectorServices.h"
#include "engine/core/Mat4.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderState.h"

namespace engine {
namespace {

// Level of the innermost active clip; -1 means none. It is shared by every manager, so nested
// visits must unwind in reverse order.
GLint g_layer = -1;

// Shifting by the width of the type is undefined; such levels get no bit at all.
constexpr GLint kBitsInMask = 32;

// Example: level 3 gets 0x8, while level 32 and above get 0.
GLuint bitOfLayer(GLint layer) { return layer < kBitsInMask ? 1u << layer : 0u; }

// Keeps the default render-state block in step with the GL depth mask set beside each call, so
// later state application sees the same depth-write value.
void recordDepthWrite(bool enabled) {
    if (RenderState::StateBlock* defaultBlock = RenderState::StateBlock::getDefaultState()) {
        defaultBlock->setDepthWrite(enabled);
    }
}

// Masks and stencil ops come back through the same integer query and are cast to GLenum.
GLenum queryEnum(GLenum name) {
    GLint value = 0;
    gles::getIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

}  // namespace

GLint StencilStateManager::getStencilLayer() { return g_layer; }

// Example: entering level 2 gives a mask of 0x4 and a layer mask of 0x7, which is bits 0 to 2.
void StencilStateManager::onBeforeVisit() {
    ++g_layer;
    _mask = bitOfLayer(g_layer);
    _layerMask = _mask | (_mask - 1);

    _currentStencilEnabled = gles::isEnabled(GL_STENCIL_TEST);
    _currentStencilWriteMask = queryEnum(GL_STENCIL_WRITEMASK);
    _currentStencilFunc = queryEnum(GL_STENCIL_FUNC);
    gles::getIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    _currentStencilValueMask = queryEnum(GL_STENCIL_VALUE_MASK);
    _currentStencilFail = queryEnum(GL_STENCIL_FAIL);
    _currentStencilPassDepthFail = queryEnum(GL_STENCIL_PASS_DEPTH_FAIL);
    _currentStencilPassDepthPass = queryEnum(GL_STENCIL_PASS_DEPTH_PASS);

    // The write mask limits every stencil write below to this level's bit, so outer levels' bits
    // survive.
    gles::enable(GL_STENCIL_TEST);
    gles::stencilMask(_mask);

    gles::getBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    // The shape is drawn only into the stencil, so depth writes are off until onAfterDrawStencil
    // restores them.
    gles::depthMask(GL_FALSE);
    recordDepthWrite(false);

    // GL_NEVER fails every fragment, so no colour is written and only the fail op acts. For the
    // full-screen quad that op clears the bit, or sets it when inverted.
    gles::stencilFunc(GL_NEVER, static_cast<GLint>(_mask), _mask);
    gles::stencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // From here the clipping shape's fragments also fail and take the opposite op. They set the
    // bit, or clear it when inverted.
    gles::stencilFunc(GL_NEVER, static_cast<GLint>(_mask), _mask);
    gles::stencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil() {
    gles::depthMask(_currentDepthWriteMask);
    recordDepthWrite(_currentDepthWriteMask != GL_FALSE);

    // Passes only where the stencil holds every bit of the layer mask. Content therefore shows
    // inside this clip and every outer clip at once.
    gles::stencilFunc(GL_EQUAL, static_cast<GLint>(_layerMask), _layerMask);
    gles::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit() {
    gles::stencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    gles::stencilOp(_currentStencilFail, _currentStencilPassDepthFail,
                    _currentStencilPassDepthPass);
    gles::stencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) {
        gles::disable(GL_STENCIL_TEST);
    }
    // Lowered last, after the saved state is restored, so getStencilLayer reports the outer level
    // again.
    --g_layer;
}

void StencilStateManager::drawFullScreenQuadClearStencil() {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // Without the program no quad is drawn, and the bit keeps whatever earlier frames left there.
    if (!program) {
        return;
    }
    const GLint colorLocation = program->getUniformLocation("u_color");
    program->use();
    // Identity matrices: the corners below are already in clip space.
    program->setUniformsForBuiltins(Mat4::IDENTITY, Mat4::IDENTITY);
    const GLfloat white[4] = {1, 1, 1, 1};
    program->setUniformLocationWith4fv(colorLocation, white, 1);

    static const GLfloat kCorners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // Unbinding the array buffer makes the attribute pointer below read the client-side corner
    // array.
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                              kCorners);
    gles::drawArrays(GL_TRIANGLE_FAN, 0, 4);
    DirectorServices::get().addDrawnBatches(1, 4);
}

}  // namespace engine
