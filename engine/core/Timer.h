#pragma once
// The timers the scheduler keeps per target: a clock that fires its trigger once per interval,
// a set number of times or forever, optionally after a first delay.
//
// Main thread only, like the scheduler that owns them.

#include "engine/core/Ref.h"

namespace engine {

class Scheduler;

// A member function of a Ref subclass taking the delta time in seconds.
using ScheduleSelector = void (Ref::*)(float);

// Turns a member function of any Ref subclass into a ScheduleSelector.
template <class T>
ScheduleSelector scheduleSelector(void (T::*method)(float)) {
    return static_cast<ScheduleSelector>(method);
}

class Timer : public Ref {
  public:
    // The repeat count that never runs out.
    static constexpr unsigned int REPEAT_FOREVER = 0xFFFFFFFEu;

    // Advances the clock by dt and fires as often as the elapsed time allows. The first call
    // after scheduling only starts the clock. A zero interval fires once per call with the
    // whole elapsed time; a positive interval may fire several times in one slow frame. The
    // clock sums in double and forgives the rounding of float deltas (engine/core/DueTime.h),
    // so a timer fires in the frame that reaches its time and its carry keeps the phase.
    void update(float dt);

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }

  protected:
    Timer() = default;

    void setupTimer(Scheduler* scheduler, float interval, unsigned int repeat, float delay);

    Scheduler* _scheduler = nullptr;  // not retained: the scheduler owns the timer

  private:
    friend class Scheduler;

    // Fires once and counts it. False when the timer must not go on: its repeats ran out (it
    // has cancelled itself) or it was unscheduled from inside its own trigger.
    bool fire(float dt);

    double _elapsed = -1.0;  // -1 until the first update
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;  // fires repeat + 1 times in all
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _unscheduled = false;  // set by the scheduler when it drops the timer
};

// A timer that calls a member function on a target.
class TimerTargetSelector : public Timer {
  public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target,
                          float interval, unsigned int repeat, float delay);

    ScheduleSelector getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger(float dt) override;
    // Asks the scheduler to unschedule this selector on the target.
    void cancel() override;

  private:
    Ref* _target = nullptr;  // not retained: the target unschedules itself before it goes
    ScheduleSelector _selector = nullptr;
};

}  // namespace engine
