#pragma once
// A render command that stands for a whole render queue: at its place in the drawing order the
// renderer executes that queue (its five groups, with the GL depth and cull state saved before
// and restored after). Clipping widgets wrap their content this way.
//
// Use: add the group command, push its render-queue id on the renderer's group stack, add the
// wrapped commands, pop. The id is held from construction to destruction.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

class GroupCommandManager;
class Renderer;

class GroupCommand : public RenderCommand {
  public:
    // Takes an id from the default renderer (the director's); one must be set.
    GroupCommand();
    // Takes an id from `renderer`.
    explicit GroupCommand(Renderer* renderer);
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // Sets the global order and exchanges the id with the manager (it comes back unchanged).
    void init(float globalZOrder);

    int getRenderQueueID() const { return _renderQueueID; }

    // The renderer the default constructor takes ids from: the director sets its own while it
    // exists (not owned); null when none is set.
    static Renderer* getDefaultRenderer();
    static void setDefaultRenderer(Renderer* renderer);

  private:
    RefPtr<GroupCommandManager> _manager;
    int _renderQueueID;
};

}  // namespace engine
