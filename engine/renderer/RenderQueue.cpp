/*
 * Files commands into the five groups as they are added, orders some groups on demand, and saves
 * and restores the depth and cull state that the queue's commands may change. push_back must see
 * each command after its init, since the group follows its global order, 3D flag and transparency
 * at that moment; a later change does not move it.
 */
#include "engine/renderer/RenderQueue.h"

#include <algorithm>

#include "engine/gl/GLDispatch.h"
#include "engine/renderer/RenderState.h"

namespace engine {

void RenderQueue::push_back(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    // A global order of -0.0 is neither below nor above 0, so it is filed with the order-0 groups
    // like 0 itself.
    if (z < 0.0f) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0.0f) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (!command->is3D()) {
        _commands[GLOBALZ_ZERO].push_back(command);
    } else if (command->isTransparent()) {
        _commands[TRANSPARENT_3D].push_back(command);
    } else {
        _commands[OPAQUE_3D].push_back(command);
    }
}

size_t RenderQueue::size() const {
    size_t total = 0;
    for (const auto& group : _commands) {
        total += group.size();
    }
    return total;
}

void RenderQueue::sort() {
    // Stable sorts: commands of equal key stay in the order the scene was visited.
    std::stable_sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
                     [](const RenderCommand* a, const RenderCommand* b) {
                         return a->getDepth() > b->getDepth();
                     });
    auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    std::stable_sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byGlobalOrder);
    std::stable_sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byGlobalOrder);
}

void RenderQueue::clear() {
    for (auto& group : _commands) {
        group.clear();
    }
}

void RenderQueue::saveRenderState() {
    _isCullEnabled = gles::isEnabled(GL_CULL_FACE) == GL_TRUE;
    _isDepthEnabled = gles::isEnabled(GL_DEPTH_TEST) == GL_TRUE;
    // Starts as false so that a query that writes nothing reads as depth writes off.
    GLboolean depthWrite = GL_FALSE;
    gles::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _isDepthWrite = depthWrite == GL_TRUE;
}

void RenderQueue::restoreRenderState() {
    if (_isCullEnabled) {
        gles::enable(GL_CULL_FACE);
    } else {
        gles::disable(GL_CULL_FACE);
    }
    if (_isDepthEnabled) {
        gles::enable(GL_DEPTH_TEST);
    } else {
        gles::disable(GL_DEPTH_TEST);
    }
    gles::depthMask(_isDepthWrite ? GL_TRUE : GL_FALSE);

    // Keeps the default block's record in step with the GL state just set; when no default block
    // exists only GL is restored.
    if (auto* defaults = RenderState::StateBlock::getDefaultState()) {
        defaults->setCullFace(_isCullEnabled);
        defaults->setDepthTest(_isDepthEnabled);
        defaults->setDepthWrite(_isDepthWrite);
    }
}

}  // namespace engine
