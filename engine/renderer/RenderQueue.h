#pragma once
// The commands of one render queue, filed into five groups by global order and kind, and the
// GL depth and cull state saved around the queue's execution.
//
//   0  global order below 0 (2D and 3D)      3  global order 0, 2D
//   1  global order 0, 3D opaque              4  global order above 0 (2D and 3D)
//   2  global order 0, 3D transparent
//
// Groups 1 and 3 keep the order of the node-tree visit; `sort` orders groups 0 and 4 by
// global order (equal orders keep their visit order) and group 2 by depth, farthest first.
//
// Main thread only.

#include <cstddef>
#include <vector>

#include "engine/renderer/RenderCommand.h"

namespace engine {

class RenderQueue {
  public:
    enum QueueGroup {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    // Files the command into its group; a global order that is neither below nor above 0
    // (NaN included) counts as 0.
    void push_back(RenderCommand* command);
    // Commands in all groups.
    size_t size() const;
    void sort();
    // Empties every group.
    void clear();

    const std::vector<RenderCommand*>& getSubQueue(QueueGroup group) const {
        return _commands[group];
    }

    // Notes whether face culling and depth test are on and whether depth writes are.
    void saveRenderState();
    // Puts back what saveRenderState noted, in GL and in the default render-state block.
    void restoreRenderState();

  private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    bool _isDepthWrite = false;
};

}  // namespace engine
