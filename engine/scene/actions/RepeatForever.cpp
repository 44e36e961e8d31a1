/*
 * RepeatForever holds its inner action by RefPtr and passes each frame's dt to it through step.
 * Once the inner action is done, it is restarted and moved on by the time the frame ran past its
 * end.
 */
#include "engine/scene/actions/RepeatForever.h"

#include "engine/log/Log.h"

#include <cmath>

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    if (!inner) {
        log("RepeatForever: cannot repeat a null action");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->_inner = inner;
    repeat->autorelease();
    return repeat;
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

RepeatForever* RepeatForever::reverse() const { return create(_inner->reverse()); }

bool RepeatForever::isDone() const { return false; }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    if (!_inner->isDone()) return;
    const float duration = _inner->getDuration();
    float overshoot = _inner->getElapsed() - duration;
    // Example: duration 1 and elapsed 3.4 give an overshoot of 2.4, cut to 0.4, so one restart is
    // enough.
    if (overshoot > duration) overshoot = std::fmod(overshoot, duration);
    _inner->startWithTarget(_target);
    // The restart's first tick applies progress 0; the overshoot then moves it on.
    _inner->step(0.0f);
    _inner->step(overshoot);
}

}  // namespace engine
