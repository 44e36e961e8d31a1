#include "engine/scene/actions/SkewActions.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

namespace {

// The X skew repeats every half turn, the Y skew only every full turn.
constexpr float kHalfTurn = 180.0f;
constexpr float kFullTurn = 360.0f;

// angle within (-period, period), keeping its sign.
float wrapped(float angle, float period) {
    return angle > 0.0f ? std::fmod(angle, period) : std::fmod(angle, -period);
}

// The way from start to end that turns by at most half a turn.
float shorterDelta(float start, float end) {
    float delta = end - start;
    if (delta > kHalfTurn) delta -= kFullTurn;
    if (delta < -kHalfTurn) delta += kFullTurn;
    return delta;
}

}  // namespace

// ---- SkewTo -------------------------------------------------------------------------------

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* action = new SkewTo();
    action->initWithSkew(duration, skewX, skewY);
    action->autorelease();
    return action;
}

void SkewTo::initWithSkew(float duration, float skewX, float skewY) {
    initWithDuration(duration);
    _endSkewX = skewX;
    _endSkewY = skewY;
}

SkewTo* SkewTo::clone() const { return create(_duration, _endSkewX, _endSkewY); }

SkewTo* SkewTo::reverse() const { return nullptr; }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startSkewX = wrapped(target->getSkewX(), kHalfTurn);
    _deltaX = shorterDelta(_startSkewX, _endSkewX);
    _startSkewY = wrapped(target->getSkewY(), kFullTurn);
    _deltaY = shorterDelta(_startSkewY, _endSkewY);
}

void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startSkewX + _deltaX * t);
    _target->setSkewY(_startSkewY + _deltaY * t);
}

}  // namespace engine
