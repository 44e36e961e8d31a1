/*
 * Keeps one visibility answer per node and recomputes it only when the transform is dirty or the
 * visiting view's generation moved.
 */
#include "engine/renderer/VisibilityCache.h"

#include "engine/renderer/RenderView.h"
#include "engine/renderer/Renderer.h"

namespace engine {

bool VisibilityCache::isVisible(Renderer* renderer, const Mat4& transform, const Size& size,
                                bool transformDirty) {
    const RenderView* view = RenderView::getVisiting();
    // Without a culling view nothing is culled, and the cached answer is set to match.
    if (view == nullptr || !view->culls) {
        _insideBounds = true;
        return true;
    }
    const unsigned int generation = RenderView::getVisitingGeneration();
    if (transformDirty || generation != _generation) {
        _insideBounds = renderer->checkVisibility(transform, size);
        _generation = generation;
    }
    return _insideBounds;
}

}  // namespace engine
