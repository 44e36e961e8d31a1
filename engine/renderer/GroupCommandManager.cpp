/*
 * Recycles render-queue ids. Released ids go on a stack and are handed out again before the
 * renderer is asked for a new queue, and a map records which ids are held.
 */
#include "engine/renderer/GroupCommandManager.h"

#include "engine/renderer/Renderer.h"

namespace engine {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

int GroupCommandManager::getGroupID() {
    int groupID = -1;
    if (!_unusedIDs.empty()) {
        groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
    } else if (_renderer != nullptr) {
        // A new queue is made only when no released id is waiting.
        groupID = _renderer->createRenderQueue();
    } else {
        return -1;
    }
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID) {
    // Negative ids, such as the -1 handed out when there is no renderer, are ignored.
    if (groupID < 0) {
        return;
    }
    _groupMapping[groupID] = false;
    _unusedIDs.push_back(groupID);
}

bool GroupCommandManager::isInUse(int groupID) const {
    auto it = _groupMapping.find(groupID);
    return it != _groupMapping.end() && it->second;
}

}  // namespace engine
