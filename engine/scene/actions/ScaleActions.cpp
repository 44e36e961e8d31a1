/*
 * ScaleTo records the target's three scale factors when it starts, along with the differences to
 * the end factors. update then sets each axis to start + difference × t, so t = 0 keeps the start,
 * t = 1 reaches the end, and eases past 1 scale beyond it.
 */
#include "engine/scene/actions/ScaleActions.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {

// The z factor of the two-factor forms.
constexpr float kFlatScaleZ = 1.0f;

}  // namespace

// ---- ScaleTo ------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    // One factor applies to all three axes, z included.
    return create(duration, scale, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return create(duration, scaleX, scaleY, kFlatScaleZ);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ) {
    auto* action = new ScaleTo();
    action->initWithScale(duration, scaleX, scaleY, scaleZ);
    action->autorelease();
    return action;
}

void ScaleTo::initWithScale(float duration, float scaleX, float scaleY, float scaleZ) {
    initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endScaleX, _endScaleY, _endScaleZ); }

ScaleTo* ScaleTo::reverse() const { return nullptr; }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // With no target nothing is recorded, and update returns early in that case too.
    if (!target) return;
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Example: start 2 and end 0.5 give a delta of -1.5, so t = 0.5 sets 1.25.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

}  // namespace engine
