#pragma once
// TimerQueue: one-shot callbacks due at points of a steady clock, for a server's own thread:
// the thread waits until nextDue() and then runs runDue(). A callback may schedule and cancel
// others (itself included); cancelled ones never run. Used from one thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace servers {

class TimerQueue {
  public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;
    static constexpr Id kNone = 0;

    // Runs `callback` once, `delay` from now; the id cancels it.
    Id schedule(std::chrono::milliseconds delay, std::function<void()> callback);
    // Forgets a callback not yet run; nothing for kNone or one that has run.
    void cancel(Id id);
    // Cancels the timer `*id` names and sets it to kNone.
    void cancel(Id* id);

    // The earliest point a callback is due, or nothing when none waits.
    std::optional<Clock::time_point> nextDue() const;
    // Runs every callback due by now, earliest first (ties in scheduling order).
    void runDue();

    std::size_t size() const { return _byId.size(); }

  private:
    struct Timer {
        Clock::time_point due;
        std::function<void()> callback;
    };

    Id _nextId = 1;
    std::set<std::pair<Clock::time_point, Id>> _byDue;  // ids break ties in scheduling order
    std::map<Id, Timer> _byId;
};

}  // namespace servers
