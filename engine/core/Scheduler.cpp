/*
 * Keeps two kinds of work per target. Timers are grouped into one TimerHashEntry per target, held
 * in a list and found through _hashForTimers. Per-frame callbacks sit in three priority lists and
 * are found through _hashForUpdates. update sets _updateHashLocked, runs the callbacks (negative,
 * then zero, then positive), steps the timers, purges the callbacks marked while locked, unlocks
 * and then runs the functions other threads handed over. While the tick runs, removing a callback
 * only marks it, and a timer entry emptied during its own step is flagged through _currentTarget
 * and _currentTargetSalvaged so that tickTimers erases it.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/RefPtr.h"

#include <iterator>
#include <utility>

namespace engine {

Scheduler::Scheduler() = default;

// This removes the PRIORITY_SYSTEM callbacks as well, and every timer array gives back its timers.
Scheduler::~Scheduler() { unscheduleAll(); }

// ---- Timers ----

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval,
                         unsigned int repeat, float delay, bool paused) {
    auto found = _hashForTimers.find(target);
    // A new target's entry goes at the end of the list, so targets tick in the order they were
    // first scheduled. The stored list iterator stays valid while other entries come and go.
    if (found == _hashForTimers.end()) {
        _timerEntries.emplace_back();
        TimerHashEntry& fresh = _timerEntries.back();
        fresh.target = target;
        fresh.paused = paused;
        fresh.timers.reserve(kTimerCapacity);
        found = _hashForTimers.emplace(target, std::prev(_timerEntries.end())).first;
    }
    TimerHashEntry& entry = *found->second;

    const std::ptrdiff_t existing = findSelectorTimer(entry, selector);
    // A selector already scheduled only gets the new interval; repeat, delay and paused are
    // ignored.
    if (existing >= 0) {
        entry.timers.at(existing)->setInterval(interval);
        return;
    }

    // adopt takes over the count of 1 from new, pushBack retains, and the RefPtr releases at scope
    // end, which leaves the array as the sole owner.
    const auto timer = RefPtr<TimerTargetSelector>::adopt(new TimerTargetSelector());
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    entry.timers.pushBack(timer.get());
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

std::ptrdiff_t Scheduler::findSelectorTimer(const TimerHashEntry& entry,
                                            ScheduleSelector selector) {
    for (std::ptrdiff_t i = 0; i < entry.timers.size(); ++i) {
        // Timers that are not TimerTargetSelector are skipped.
        auto* timer = dynamic_cast<TimerTargetSelector*>(entry.timers.at(i));
        if (timer && timer->getSelector() == selector) return i;
    }
    return -1;
}

void Scheduler::removeTimerAt(TimerHashEntry& entry, std::ptrdiff_t index) {
    entry.timers.at(index)->_unscheduled = true;
    // Example: the tick is at index 2 and that timer removes itself. The index becomes 1, the
    // loop's ++ brings it back to 2, and that is where the next timer now sits.
    entry.timers.erase(index);
    // The tick walks the array by index; stepping back keeps it from skipping the next timer.
    if (entry.timerIndex >= index) entry.timerIndex -= 1;
}

void Scheduler::releaseTimerEntryIfEmpty(TimerList::iterator entry) {
    if (!entry->timers.empty()) return;
    // The entry being ticked is not erased here, because tickTimers still uses it; tickTimers
    // erases it after its loop.
    if (&*entry == _currentTarget) {
        _currentTargetSalvaged = true;
        return;
    }
    _hashForTimers.erase(entry->target);
    _timerEntries.erase(entry);
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
    if (!target || !selector) return;
    auto found = _hashForTimers.find(target);
    if (found == _hashForTimers.end()) return;
    TimerHashEntry& entry = *found->second;
    const std::ptrdiff_t index = findSelectorTimer(entry, selector);
    if (index < 0) return;
    removeTimerAt(entry, index);
    releaseTimerEntryIfEmpty(found->second);
}

bool Scheduler::isScheduled(ScheduleSelector selector, Ref* target) const {
    if (!target || !selector) return false;
    auto found = _hashForTimers.find(target);
    return found != _hashForTimers.end() && findSelectorTimer(*found->second, selector) >= 0;
}

// ---- Per-frame callbacks ----

void Scheduler::insertByPriority(UpdateList& list, UpdateEntry entry) {
    auto position = list.begin();
    while (position != list.end() && position->priority <= entry.priority) ++position;
    void* target = entry.target;
    auto inserted = list.insert(position, std::move(entry));
    // The saved list and iterator let unscheduling erase the entry without a search.
    _hashForUpdates[target] = UpdateHashEntry{&list, inserted};
}

void Scheduler::schedulePerFrame(const PerFrameCallback& callback, void* target, int priority,
                                 bool paused) {
    auto found = _hashForUpdates.find(target);
    if (found != _hashForUpdates.end()) {
        UpdateEntry& existing = *found->second.entry;
        // During a tick, moving the entry would erase a node the tick may be standing on, so only
        // the flags change. Clearing markedForDeletion revives an entry removed earlier in the
        // same tick. The callback itself is never replaced here.
        if (existing.priority == priority || _updateHashLocked) {
            existing.markedForDeletion = false;
            existing.paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }

    UpdateEntry entry{callback, target, priority, paused, false};
    // Every entry in this list has priority 0, so appending keeps scheduling order.
    if (priority == 0) {
        _updates0List.push_back(std::move(entry));
        _hashForUpdates[target] = UpdateHashEntry{&_updates0List, std::prev(_updates0List.end())};
    } else {
        insertByPriority(priority < 0 ? _updatesNegList : _updatesPosList, std::move(entry));
    }
}

void Scheduler::eraseUpdateEntry(std::unordered_map<void*, UpdateHashEntry>::iterator found) {
    found->second.list->erase(found->second.entry);
    _hashForUpdates.erase(found);
}

void Scheduler::unscheduleUpdate(void* target) {
    auto found = _hashForUpdates.find(target);
    if (found == _hashForUpdates.end()) return;
    if (_updateHashLocked) {
        // Only a mark while locked; purgeMarked erases the entry after all three lists have
        // ticked.
        found->second.entry->markedForDeletion = true;
    } else {
        eraseUpdateEntry(found);
    }
}

// ---- Removing everything ----

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    auto found = _hashForTimers.find(target);
    if (found != _hashForTimers.end()) {
        TimerHashEntry& entry = *found->second;
        // clear releases the timers; a timer that is stepping right now lives on through the
        // tick's RefPtr.
        for (Timer* timer : entry.timers) timer->_unscheduled = true;
        entry.timers.clear();
        releaseTimerEntryIfEmpty(found->second);
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (auto it = _timerEntries.begin(); it != _timerEntries.end();) {
        // The iterator moves on before the call, which may erase the entry it pointed to.
        void* target = (it++)->target;
        unscheduleAllForTarget(target);
    }

    auto unscheduleFrom = [this, minPriority](UpdateList& list) {
        for (auto it = list.begin(); it != list.end();) {
            auto entry = it++;
            if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
        }
    };
    // The negative list can only hold matches when minPriority is below 0, and the zero list only
    // when it is at most 0. The positive list is always scanned, and its entries are still
    // filtered.
    if (minPriority < 0) unscheduleFrom(_updatesNegList);
    if (minPriority <= 0) unscheduleFrom(_updates0List);
    unscheduleFrom(_updatesPosList);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// ---- Pausing ----

void Scheduler::pauseTarget(void* target) { setTargetPaused(target, true); }

void Scheduler::resumeTarget(void* target) { setTargetPaused(target, false); }

void Scheduler::setTargetPaused(void* target, bool paused) {
    auto timers = _hashForTimers.find(target);
    // A target that is in neither table is left untouched.
    if (timers != _hashForTimers.end()) timers->second->paused = paused;
    auto update = _hashForUpdates.find(target);
    if (update != _hashForUpdates.end()) update->second.entry->paused = paused;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto timers = _hashForTimers.find(target);
    // When a target has both, the timer entry's flag is the one reported.
    if (timers != _hashForTimers.end()) return timers->second->paused;
    auto update = _hashForUpdates.find(target);
    if (update != _hashForUpdates.end()) return update->second.entry->paused;
    return false;
}

// ---- Other threads ----

void Scheduler::performFunctionInEngineThread(std::function<void()> function) {
    _functionsToPerform.post(std::move(function));
}

// Functions handed over while these run wait for the next tick.
void Scheduler::runPerformedFunctions() { _functionsToPerform.runPending(); }

// ---- The tick ----

void Scheduler::tickPerFrame(UpdateList& list, float dt) {
    // Nothing is erased while the tick holds the lock, so the saved next entry stays valid.
    for (auto it = list.begin(); it != list.end();) {
        auto entry = it++;
        // A callback unscheduled earlier in this tick is not called.
        if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
    }
}

void Scheduler::tickTimers(float dt) {
    for (auto it = _timerEntries.begin(); it != _timerEntries.end();) {
        TimerHashEntry& entry = *it;
        // releaseTimerEntryIfEmpty compares against _currentTarget to put off erasing this entry.
        _currentTarget = &entry;
        _currentTargetSalvaged = false;
        if (!entry.paused) {
            // The size is read again on every step, so timers added during the loop still step in
            // this tick. A paused entry steps nothing but still gets the check below.
            for (entry.timerIndex = 0; entry.timerIndex < entry.timers.size(); ++entry.timerIndex) {
                // Held for its update, which may unschedule it.
                const RefPtr<Timer> ticking = entry.timers.at(entry.timerIndex);
                ticking->update(dt);
            }
        }
        // Taken only now: callbacks may have dropped or added other targets' entries.
        auto next = std::next(it);
        // An entry that was salvaged but got a timer again afterwards is kept.
        if (_currentTargetSalvaged && entry.timers.empty()) {
            _hashForTimers.erase(entry.target);
            _timerEntries.erase(it);
        }
        it = next;
    }
}

void Scheduler::purgeMarked(UpdateList& list) {
    for (auto it = list.begin(); it != list.end();) {
        auto entry = it++;
        if (entry->markedForDeletion) eraseUpdateEntry(_hashForUpdates.find(entry->target));
    }
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    // With a time scale of 0.5 and dt 0.016, every callback and timer gets 0.008.
    if (_timeScale != 1.0f) dt *= _timeScale;

    tickPerFrame(_updatesNegList, dt);
    tickPerFrame(_updates0List, dt);
    tickPerFrame(_updatesPosList, dt);

    tickTimers(dt);

    purgeMarked(_updatesNegList);
    purgeMarked(_updates0List);
    purgeMarked(_updatesPosList);

    _updateHashLocked = false;
    // With this null, an entry emptied outside a tick is erased directly.
    _currentTarget = nullptr;

    // This runs after the unlock, so scheduling changes made by these functions take effect at
    // once.
    runPerformedFunctions();
}

}  // namespace engine
