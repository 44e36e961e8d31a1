#include "engine/scene/CameraBackgroundDepthBrush.h"

#include "engine/core/Mat4.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace engine {

namespace {
constexpr const char* kDepthUniform = "depth";
constexpr GLushort kQuadIndices[] = {0, 1, 2, 3, 2, 1};
}  // namespace

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    CameraBackgroundDepthBrush* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (!brush) return nullptr;
    brush->_depth = depth;
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->autorelease();
    return brush;
}

bool CameraBackgroundDepthBrush::init() {
    // The program is taken at the first clear: cameras are made long before (and without)
    // a GL context.
    _quad[0] = {-1, 1, 0, 0, 0, 0, 255, 0, 1};
    _quad[1] = {-1, -1, 0, 0, 0, 0, 255, 0, 0};
    _quad[2] = {1, 1, 0, 0, 0, 0, 255, 1, 1};
    _quad[3] = {1, -1, 0, 0, 0, 0, 255, 1, 0};
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
    if (_clearColor) {
        drawQuad();
    } else {
        clearDepth();
    }
}

void CameraBackgroundDepthBrush::clearDepth() {
    // What the full-screen quad at z = depth leaves behind, without running a fragment per
    // pixel: the window depth of that z over the viewport (and inside the scissor box, when
    // scissoring is on), colour and stencil untouched. A quad beyond the near or far plane is
    // clipped away and writes nothing.
    if (_depth < -1.0f || _depth > 1.0f) return;
    GLfloat range[2] = {0.0f, 1.0f};
    gles::getFloatv(GL_DEPTH_RANGE, range);
    const float windowDepth = std::clamp(
        (range[1] - range[0]) * 0.5f * _depth + (range[0] + range[1]) * 0.5f, 0.0f, 1.0f);

    // Usually nothing has written depth since the frame's own clear to the far plane, and a
    // second clear would cost the software rasteriser another pass over the buffer.
    if (GL::isDepthBufferClearedTo(windowDepth)) {
        gles::stencilMask(0xFFFFF);
        gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }

    GLint viewport[4] = {};
    gles::getIntegerv(GL_VIEWPORT, viewport);
    GLint box[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    const GLboolean scissoring = gles::isEnabled(GL_SCISSOR_TEST);
    GLint oldScissor[4] = {};
    gles::getIntegerv(GL_SCISSOR_BOX, oldScissor);
    if (scissoring) {
        const GLint left = std::max(box[0], oldScissor[0]);
        const GLint bottom = std::max(box[1], oldScissor[1]);
        const GLint right = std::min(box[0] + box[2], oldScissor[0] + oldScissor[2]);
        const GLint top = std::min(box[1] + box[3], oldScissor[1] + oldScissor[3]);
        box[0] = left;
        box[1] = bottom;
        box[2] = std::max(0, right - left);
        box[3] = std::max(0, top - bottom);
    }
    GLfloat oldClearDepth = 1.0f;
    gles::getFloatv(GL_DEPTH_CLEAR_VALUE, &oldClearDepth);
    GLboolean oldDepthMask = GL_TRUE;
    gles::getBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);

    if (box[2] > 0 && box[3] > 0) {
        if (!scissoring) gles::enable(GL_SCISSOR_TEST);
        gles::scissor(box[0], box[1], box[2], box[3]);
        gles::depthMask(GL_TRUE);
        gles::clearDepthf(windowDepth);
        gles::clear(GL_DEPTH_BUFFER_BIT);
        gles::clearDepthf(oldClearDepth);
        if (!oldDepthMask) gles::depthMask(GL_FALSE);
        gles::scissor(oldScissor[0], oldScissor[1], oldScissor[2], oldScissor[3]);
        if (!scissoring) gles::disable(GL_SCISSOR_TEST);
    }

    // The masks the quad path leaves, so that what is drawn next sees the same state.
    gles::stencilMask(0xFFFFF);
    gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void CameraBackgroundDepthBrush::drawQuad() {
    if (!_glProgramState) {
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
        _glProgramState = program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
        if (!_glProgramState) {
            log("CameraBackgroundDepthBrush: no \"%s\" program, background not cleared",
                GLProgram::SHADER_CAMERA_CLEAR);
            return;
        }
    }

    const GLboolean colourWrites = _clearColor ? GL_TRUE : GL_FALSE;
    gles::colorMask(colourWrites, colourWrites, colourWrites, colourWrites);
    gles::stencilMask(0);

    const GLboolean oldDepthTest = gles::isEnabled(GL_DEPTH_TEST);
    GLint oldDepthFunc = GL_LESS;
    gles::getIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthMask = GL_TRUE;
    gles::getBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);

    gles::depthMask(GL_TRUE);
    gles::enable(GL_DEPTH_TEST);
    gles::depthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat(kDepthUniform, _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    const auto* base = reinterpret_cast<const GLbyte*>(_quad);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE,
                              sizeof(QuadVertex), base + offsetof(QuadVertex, x));
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                              sizeof(QuadVertex), base + offsetof(QuadVertex, r));
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE,
                              sizeof(QuadVertex), base + offsetof(QuadVertex, u));
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gles::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);

    // Put back what the scene's own drawing expects.
    if (!oldDepthTest) gles::disable(GL_DEPTH_TEST);
    gles::depthFunc(static_cast<GLenum>(oldDepthFunc));
    if (!oldDepthMask) gles::depthMask(GL_FALSE);

    gles::stencilMask(0xFFFFF);
    gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace engine
