#pragma once
// TimerQueue: one-shot callbacks due at points of a server's clock (ServerClock), for a
// server's own thread: the thread waits until nextDue() and then runs runDue(). A callback may
// schedule and cancel others (itself included); cancelled ones never run. Used from one thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "servers/ServerClock.h"

namespace servers {

class TimerQueue {
  public:
    using TimePoint = ServerClock::TimePoint;
    using Id = std::uint64_t;
    static constexpr Id kNone = 0;

    // Due times are read from `clock`, which outlives the queue.
    explicit TimerQueue(const ServerClock& clock = ServerClock::steady()) : _clock(clock) {}

    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    const ServerClock& clock() const { return _clock; }

    // Runs `callback` once, `delay` from now; the id cancels it.
    Id schedule(std::chrono::milliseconds delay, std::function<void()> callback);
    // Forgets a callback not yet run; nothing for kNone or one that has run.
    void cancel(Id id);
    // Cancels the timer `*id` names and sets it to kNone.
    void cancel(Id* id);

    // The earliest point a callback is due, or nothing when none waits.
    std::optional<TimePoint> nextDue() const;
    // Runs every callback due by now that was scheduled before the call, earliest first (ties
    // in scheduling order).
    void runDue();

    std::size_t size() const { return _byId.size(); }

  private:
    struct Timer {
        TimePoint due;
        std::function<void()> callback;
    };

    const ServerClock& _clock;
    Id _nextId = 1;
    std::set<std::pair<TimePoint, Id>> _byDue;  // ids break ties in scheduling order
    std::map<Id, Timer> _byId;
};

}  // namespace servers
