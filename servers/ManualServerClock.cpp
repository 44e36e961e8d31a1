/*
 * Keeps virtual time as an atomic tick count that now() reads without the lock. Advances and waker
 * changes take the mutex, so each advance runs every registered waker in id order while holding
 * it.
 */
#include "servers/ManualServerClock.h"

#include <utility>

namespace servers {

// Ticks are the steady clock's duration units, so the clock starts at the real current time.
ManualServerClock::ManualServerClock()
    : _ticks(std::chrono::steady_clock::now().time_since_epoch().count()) {}

ServerClock::TimePoint ManualServerClock::now() const {
    return TimePoint(TimePoint::duration(_ticks.load()));
}

ServerClock::WakerId ManualServerClock::addWaker(std::function<void()> wake) {
    engine::MutexLock lock(_mutex);
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    const WakerId id = _nextWaker++;
    _wakers.emplace(id, std::move(wake));
    return id;
}

void ManualServerClock::removeWaker(WakerId id) {
    // Taking the mutex waits out an advance that may be calling this waker.
    engine::MutexLock lock(_mutex);
    _wakers.erase(id);
}

void ManualServerClock::advance(std::chrono::nanoseconds step) {
    if (step.count() <= 0) return;
    engine::MutexLock lock(_mutex);
    _ticks += std::chrono::duration_cast<TimePoint::duration>(step).count();
    wakeAllLocked();
}

void ManualServerClock::advanceTo(TimePoint to) {
    engine::MutexLock lock(_mutex);
    // A target at or before the present is ignored, so the time never goes back.
    if (to.time_since_epoch().count() <= _ticks.load()) return;
    _ticks = to.time_since_epoch().count();
    wakeAllLocked();
}

void ManualServerClock::wakeAllLocked() {
    for (const auto& waker : _wakers) waker.second();
}

}  // namespace servers
