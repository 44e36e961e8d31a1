#pragma once
// ManualServerClock: a ServerClock whose time moves only when its owner moves it, for tests
// that step servers and client on one virtual time. It starts at the machine's time of its
// making; advance() moves it on and wakes every server on it (each registered waker is called
// on the advancing thread before advance() returns). What the servers then run is theirs to
// finish: a test that must know it done settles them (RoomServer::settle()).
//
// Threads: any. Advances are serialised; a waker must not advance the clock or add or remove
// wakers.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>

#include "engine/core/ThreadSafety.h"
#include "servers/ServerClock.h"

namespace servers {

class ManualServerClock final : public ServerClock {
  public:
    ManualServerClock();

    ManualServerClock(const ManualServerClock&) = delete;
    ManualServerClock& operator=(const ManualServerClock&) = delete;

    TimePoint now() const override;
    bool movesByItself() const override { return false; }
    WakerId addWaker(std::function<void()> wake) override EXCLUDES(_mutex);
    void removeWaker(WakerId id) override EXCLUDES(_mutex);

    // Moves the time on by `step` (nothing for a step that is not positive) and wakes the
    // servers.
    void advance(std::chrono::nanoseconds step) EXCLUDES(_mutex);
    // Moves the time on to `to`; nothing when it is there already or past it.
    void advanceTo(TimePoint to) EXCLUDES(_mutex);

  private:
    void wakeAllLocked() REQUIRES(_mutex);

    std::atomic<TimePoint::rep> _ticks;  // the time since the steady clock's epoch
    mutable engine::Mutex _mutex;        // held while the time moves and its wakers run
    WakerId _nextWaker GUARDED_BY(_mutex) = 1;
    std::map<WakerId, std::function<void()>> _wakers GUARDED_BY(_mutex);
};

}  // namespace servers
