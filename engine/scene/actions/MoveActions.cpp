/*
 * MoveBy moves its target by a fixed delta over its duration. startWithTarget records the start
 * position. update first shifts that start by any outside movement since the last update, then
 * places the node at start + delta × t. MoveTo reuses this, and on each start turns its end
 * position into the delta from wherever the node is then.
 */
#include "engine/scene/actions/MoveActions.h"

#include "engine/scene/Node.h"

namespace engine {

// ---- MoveBy -------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    // A 2D delta has z 0, so this form leaves the node's z where it is.
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    auto* action = new MoveBy();
    action->initWithDelta(duration, deltaPosition);
    action->autorelease();
    return action;
}

void MoveBy::initWithDelta(float duration, const Vec3& deltaPosition) {
    initWithDuration(duration);
    _positionDelta = deltaPosition;
}

MoveBy* MoveBy::clone() const { return create(_duration, _positionDelta); }

MoveBy* MoveBy::reverse() const { return create(_duration, -_positionDelta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startPosition = target->getPosition3D();
    _previousPosition = _startPosition;
}

void MoveBy::update(float t) {
    if (!_target) return;
    const Vec3 current = _target->getPosition3D();
    // Example: start (0,0,0), delta (100,0,0). At t = 0.5 the node is at (50,0,0). If the game
    // then moves it to (60,0,0), the start becomes (10,0,0), and t = 1 puts it at (110,0,0).
    _startPosition = _startPosition + (current - _previousPosition);
    const Vec3 position = _startPosition + _positionDelta * t;
    _target->setPosition3D(position);
    _previousPosition = position;
}

// ---- MoveTo -------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->_endPosition = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }

MoveTo* MoveTo::reverse() const { return nullptr; }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Runs after MoveBy's start so that the recorded start and the delta are measured from the
    // same position. With a null target the previous delta is kept, and update does nothing
    // anyway.
    if (target) _positionDelta = _endPosition - target->getPosition3D();
}

}  // namespace engine
