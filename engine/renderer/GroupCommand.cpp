#include "engine/renderer/GroupCommand.h"

#include "engine/core/Director.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/Renderer.h"

namespace engine {

GroupCommand::GroupCommand() : GroupCommand(Director::getInstance()->getRenderer()) {}

GroupCommand::GroupCommand(Renderer* renderer) : _manager(renderer->getGroupCommandManager()) {
    _type = Type::GROUP_COMMAND;
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() { _manager->releaseGroupID(_renderQueueID); }

void GroupCommand::init(float globalZOrder) {
    _globalOrder = globalZOrder;
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

}  // namespace engine
