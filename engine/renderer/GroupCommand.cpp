/*
 * Gives each group command a render-queue id from its renderer's GroupCommandManager for its whole
 * life and returns the id on destruction. The default constructor uses a process-wide renderer,
 * which must be set first.
 */
#include "engine/renderer/GroupCommand.h"

#include <cassert>

#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/Renderer.h"

namespace engine {
namespace {

Renderer* g_defaultRenderer = nullptr;

Renderer* defaultRenderer() {
    assert(g_defaultRenderer && "GroupCommand: made before the director set its renderer");
    return g_defaultRenderer;
}

}  // namespace

Renderer* GroupCommand::getDefaultRenderer() { return g_defaultRenderer; }

void GroupCommand::setDefaultRenderer(Renderer* renderer) { g_defaultRenderer = renderer; }

GroupCommand::GroupCommand() : GroupCommand(defaultRenderer()) {}

GroupCommand::GroupCommand(Renderer* renderer) : _manager(renderer->getGroupCommandManager()) {
    _type = Type::GROUP_COMMAND;
    // The id is taken at construction, so even a command that is never initialised holds one.
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() { _manager->releaseGroupID(_renderQueueID); }

void GroupCommand::init(float globalZOrder) {
    _globalOrder = globalZOrder;
    // Release, then get: the manager hands out the most recently released id first, so the same id
    // comes back (3 out, 3 back) and is marked in use again.
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

}  // namespace engine
