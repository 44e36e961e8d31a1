/*
 * Repeat keeps its inner action retained by hand and spreads its own progress over the cycles.
 * startWithTarget resets the count and starts the inner action. update turns t into the number of
 * finished cycles plus the fraction of the current one. stop stops the inner action only while it
 * is running.
 */
#include "engine/scene/actions/Repeat.h"

#include "engine/log/Log.h"
#include "engine/scene/actions/ActionInstant.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned int times) {
    if (!inner) {
        log("Repeat: cannot repeat a null action");
        return nullptr;
    }
    auto* repeat = new Repeat();
    // Zero times gives duration 0 and an inner action that is never started.
    repeat->initWithDuration(inner->getDuration() * static_cast<float>(times));
    inner->retain();
    repeat->_inner = inner;
    repeat->_times = times;
    repeat->_innerIsInstant = dynamic_cast<ActionInstant*>(inner) != nullptr;
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* reversed = _inner->reverse();
    return reversed ? create(reversed, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerRunning = _times > 0;
    if (_innerRunning) _inner->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    // Example with 3 times: t = 0.5 gives 1.5 cycles, so one cycle is finished and the inner
    // action then gets 0.5. Any t at or above 1 finishes all 3 cycles, and any t at or below 0
    // finishes none.
    const float cycles = t * static_cast<float>(_times);
    unsigned int finished = _times;
    if (cycles <= 0.0f) {
        finished = 0;
    } else if (cycles < static_cast<float>(_times)) {
        finished = static_cast<unsigned int>(cycles);
    }
    // _completed only grows, so time that runs backwards never undoes a finished cycle.
    while (_completed < finished && _innerRunning) {
        _inner->update(1.0f);
        _inner->stop();
        ++_completed;
        _innerRunning = _completed < _times;
        if (_innerRunning) _inner->startWithTarget(_target);
    }
    if (_innerRunning && !_innerIsInstant) {
        _inner->update(cycles - static_cast<float>(_completed));
    }
}

}  // namespace engine
