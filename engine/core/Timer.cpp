/*
 * Drives scheduler timers. update adds frame deltas to a double clock, fires the optional first
 * delay, and then fires once per elapsed interval. fire counts each trigger and cancels through
 * the scheduler once the repeats run out. TimerTargetSelector supplies the trigger, a
 * member-function call on its target, and the cancel, an unschedule request.
 */
#include "engine/core/Timer.h"

#include <algorithm>

#include "engine/core/DueTime.h"
#include "engine/core/Scheduler.h"

namespace engine {

void Timer::setupTimer(Scheduler* scheduler, float interval, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _elapsed = -1.0;
    _interval = interval;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == REPEAT_FOREVER;
    _timesExecuted = 0;
}

bool Timer::fire(float dt) {
    trigger(dt);
    _timesExecuted += 1;
    if (_unscheduled) return false;
    // With repeat 2, the third fire makes _timesExecuted 3, which exceeds 2, so the timer cancels
    // itself after three fires.
    if (!_runForever && _timesExecuted > _repeat) {
        cancel();
        return false;
    }
    return true;
}

void Timer::update(float dt) {
    if (_elapsed == -1.0) {
        _elapsed = 0.0;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;

    if (_useDelay) {
        if (!isDueTimeReached(_elapsed, _delay)) return;
        _elapsed -= _delay;
        _useDelay = false;
        if (!fire(_delay)) return;
    }

    // A zero interval fires once with the whole elapsed time.
    const double step = _interval > 0.0f ? _interval : std::max(_elapsed, 0.0);
    // With interval 0.5 and 1.2 s elapsed, two fires leave a 0.2 s carry toward the next interval;
    // the break stops a zero interval after one fire.
    while (isDueTimeReached(_elapsed, step)) {
        _elapsed -= step;
        if (!fire(static_cast<float>(step))) return;
        if (_elapsed <= 0.0) break;
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector,
                                           Ref* target, float interval, unsigned int repeat,
                                           float delay) {
    _target = target;
    _selector = selector;
    setupTimer(scheduler, interval, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target && _selector) (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel() {
    if (_scheduler) _scheduler->unschedule(_selector, _target);
}

}  // namespace engine
