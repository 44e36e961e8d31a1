#include "engine/scene/CameraBackgroundDepthBrush.h"

#include "engine/gl/GLStateCache.h"

#include <algorithm>
#include <new>

namespace engine {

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

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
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

    // The colour and stencil masks the scene's drawing expects after a camera's clear.
    gles::stencilMask(0xFFFFF);
    gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace engine
