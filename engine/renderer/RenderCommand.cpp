/*
 * Fills the base fields every command shares from the visit flags, taking a 3D command's depth
 * from the camera currently visiting, when there is one.
 */
#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderView.h"

namespace engine {

void RenderCommand::init(float globalZOrder, const Mat4& modelView, uint32_t flags) {
    _globalOrder = globalZOrder;
    if ((flags & FLAGS_RENDER_AS_3D) != 0) {
        if (const RenderView* view = RenderView::getVisiting()) {
            _depth = view->getDepthInView(modelView);
        }
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

}  // namespace engine
