#pragma once
// Hands out render-queue ids to group commands and takes them back, so that the render queue
// made for one group command serves later ones: queues are never destroyed before their
// renderer, and a frame never holds two live group commands with the same id.
//
// One per renderer, created by it. Group commands retain the manager they took their id from,
// so a command that outlives its renderer can still give its id back safely.
//
// Main thread only.

#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Renderer;

class GroupCommandManager : public Ref {
  public:
    explicit GroupCommandManager(Renderer* renderer);

    // The most recently released id when there is one, otherwise the index of a new render
    // queue of the renderer; marked in use. -1 once the renderer is gone and no id is free.
    int getGroupID();
    // Marks the id free and makes it the next one handed out.
    void releaseGroupID(int groupID);

    // Whether the id is currently held by a group command.
    bool isInUse(int groupID) const;

    // Called by the renderer's destructor: no new queues can be made after it.
    void detachRenderer() { _renderer = nullptr; }

  private:
    Renderer* _renderer;  // owns this manager; not retained
    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _unusedIDs;  // used as a stack
};

}  // namespace engine
