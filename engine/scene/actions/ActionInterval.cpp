/*
 * Implements the interval clock: startWithTarget rewinds it, each step turns the summed elapsed
 * time into a progress in [0, 1] for update, and isDone applies the same due-time test, so the
 * step that reaches the duration both applies 1 and ends the action. DelayTime and ExtraAction add
 * only empty updates.
 */
#include "engine/scene/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/DueTime.h"

namespace engine {

bool ActionInterval::isDone() const { return isDueTimeReached(_elapsed, _duration); }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += dt;
    }
    auto t = static_cast<float>(_elapsed / std::max(_duration, FLT_EPSILON));
    // The due-time test gives exactly 1 when the summed float deltas fall just short of the
    // duration. The _elapsed > 0 guard keeps the first step at 0 even for a duration of
    // FLT_EPSILON. A negative duration divides by FLT_EPSILON and lands on 1.
    if (t >= 1.0f || std::isnan(t) || (_elapsed > 0.0 && isDueTimeReached(_elapsed, _duration))) {
        t = 1.0f;
    } else if (t <= 0.0f) {
        t = 0.0f;
    }
    update(t);
}

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration == 0.0f ? FLT_EPSILON : duration;
    _elapsed = 0.0;
    _firstTick = true;
    return true;
}

// ---- DelayTime ----------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return create(_duration); }

DelayTime* DelayTime::reverse() const { return create(_duration); }

void DelayTime::update(float) {}

// ---- ExtraAction --------------------------------------------------------------------------

ExtraAction* ExtraAction::create() {
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const { return create(); }

ExtraAction* ExtraAction::reverse() const { return create(); }

// ExtraAction's step never calls update.
void ExtraAction::step(float) {}

void ExtraAction::update(float) {}

}  // namespace engine
