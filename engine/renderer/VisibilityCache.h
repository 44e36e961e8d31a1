#pragma once
// A drawing node's answer to "does my box show in the visiting view?", kept between frames.
// Testing the box costs a transform of its corners, so the answer is recomputed only when the
// node's transform changed or a view with other culling visits (RenderView's generation).
// Main thread only, like the render loop.

#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"

namespace engine {

class Renderer;

class VisibilityCache {
  public:
    // Whether a box of `size` under `transform` shows in the visiting view. Everything shows
    // while no view visits or the visiting view does not cull.
    bool isVisible(Renderer* renderer, const Mat4& transform, const Size& size,
                   bool transformDirty);

    // Answers "visible" again until the next recomputation.
    void reset() { _insideBounds = true; }

  private:
    bool _insideBounds = true;
    // The visiting view's generation when _insideBounds was last computed.
    unsigned int _generation = 0;
};

}  // namespace engine
