/*
 * Base action behaviour: no copy or reverse, done at once, and step and update do nothing. Only
 * startWithTarget and stop change state.
 */
#include "engine/scene/actions/Action.h"

#include "engine/core/StringUtils.h"

namespace engine {

std::string Action::getDescription() const {
    return StringUtils::format("<Action | Tag = %d", _tag);
}

Action* Action::clone() const { return nullptr; }

Action* Action::reverse() const { return nullptr; }

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() { _target = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

}  // namespace engine
