#include "engine/scene/ActionManager.h"

namespace engine {

void ActionManager::addAction(Action*, Node*, bool) {}

void ActionManager::removeAction(Action*) {}

void ActionManager::removeAllActionsFromTarget(Node*) {}

Action* ActionManager::getActionByTag(int, const Node*) const { return nullptr; }

void ActionManager::pauseTarget(Node*) {}

void ActionManager::resumeTarget(Node*) {}

void ActionManager::update(float) {}

}  // namespace engine
