#pragma once
// The director's clock. Once per frame, with that frame's delta time, update runs the
// per-frame callbacks of its targets in priority order (lower first), advances the timers of
// its targets in the order the targets were first scheduled, and then runs the functions that
// other threads handed over.
//
// Targets are opaque pointers and are not retained: whoever schedules for a target
// unschedules it (unscheduleAllForTarget) before the target goes away. Changes made by
// callbacks while a tick runs are safe: removed per-frame callbacks are only marked and
// dropped at the end of the tick, and a timer removed during its own step lives until the
// step returns.
//
// Threads: everything runs on the main thread except performFunctionInEngineThread, which any
// thread may call; the hand-over queue (a MainThreadQueue) does its own locking.

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Ref.h"
#include "engine/core/Timer.h"
#include "engine/core/Vector.h"

#include <climits>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler : public Ref {
  public:
    // Runs before every other per-frame callback; the action manager is registered with it.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr unsigned int REPEAT_FOREVER = Timer::REPEAT_FOREVER;

    using PerFrameCallback = std::function<void(float)>;

    Scheduler();
    ~Scheduler() override;

    // Every tick's delta time is multiplied by the time scale (1 by default).
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // The tick, called by the director once per frame unless it is paused.
    void update(float dt);

    // Calls selector on target every interval seconds (0: every tick), repeat + 1 times in
    // all (REPEAT_FOREVER: until unscheduled), the first time after delay seconds when delay
    // is positive. The first tick after scheduling only starts the clock. A target that is
    // new to the timers starts paused when paused is set; a selector that is already
    // scheduled on the target only takes the new interval.
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused);
    // The same, forever and without delay.
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);

    // Calls callback once per tick with the delta time. A target has at most one per-frame
    // callback: scheduling again at another priority moves it (except during a tick, when
    // only its paused flag changes); at the same priority only the paused flag changes.
    // Equal priorities run in the order they were scheduled.
    void schedulePerFrame(const PerFrameCallback& callback, void* target, int priority,
                          bool paused);

    // Calls target->update(dt) once per tick (see schedulePerFrame).
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    // Removes one timer; nothing when target or selector is null or nothing matches.
    void unschedule(ScheduleSelector selector, Ref* target);
    // Removes the target's per-frame callback.
    void unscheduleUpdate(void* target);
    // Removes every timer and the per-frame callback of the target; null does nothing.
    void unscheduleAllForTarget(void* target);
    // Removes every timer of every target and the per-frame callbacks whose priority is at
    // least minPriority.
    void unscheduleAllWithMinPriority(int minPriority);
    // Removes everything, the system priority included.
    void unscheduleAll();

    bool isScheduled(ScheduleSelector selector, Ref* target) const;

    // Pause and resume every timer and the per-frame callback of the target.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Any thread: function runs on the main thread at the end of the next tick, after the
    // timers, in the order functions were handed over.
    void performFunctionInEngineThread(std::function<void()> function);

  private:
    struct UpdateEntry {
        PerFrameCallback callback;
        void* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    using UpdateList = std::list<UpdateEntry>;
    struct UpdateHashEntry {
        UpdateList* list;
        UpdateList::iterator entry;
    };

    struct TimerHashEntry {
        void* target = nullptr;
        Vector<Timer*> timers;  // retains its timers
        // The timer being ticked; the tick holds it, so it may be removed during its update.
        std::ptrdiff_t timerIndex = 0;
        bool paused = false;
    };
    using TimerList = std::list<TimerHashEntry>;  // in the order targets were first scheduled

    static constexpr std::ptrdiff_t kTimerCapacity = 10;

    void insertByPriority(UpdateList& list, UpdateEntry entry);
    void eraseUpdateEntry(std::unordered_map<void*, UpdateHashEntry>::iterator found);
    void tickPerFrame(UpdateList& list, float dt);
    void tickTimers(float dt);
    void purgeMarked(UpdateList& list);
    void runPerformedFunctions();
    // Drops an emptied timer entry, or leaves it to the tick when it is being ticked.
    void releaseTimerEntryIfEmpty(TimerList::iterator entry);
    // Takes timer out of entry's array, keeping the tick's index and the timer alive if needed.
    void removeTimerAt(TimerHashEntry& entry, std::ptrdiff_t index);
    // The position of the timer for selector in entry's array, or -1.
    static std::ptrdiff_t findSelectorTimer(const TimerHashEntry& entry, ScheduleSelector selector);
    // Pauses or resumes target's timers and per-frame callback alike.
    void setTargetPaused(void* target, bool paused);

    float _timeScale = 1.0f;

    UpdateList _updatesNegList;  // priority < 0
    UpdateList _updates0List;    // priority == 0
    UpdateList _updatesPosList;  // priority > 0
    std::unordered_map<void*, UpdateHashEntry> _hashForUpdates;

    TimerList _timerEntries;
    std::unordered_map<void*, TimerList::iterator> _hashForTimers;
    TimerHashEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    MainThreadQueue _functionsToPerform;
};

}  // namespace engine
