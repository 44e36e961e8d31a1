#pragma once
// ServerClock: where the local servers take their time from: the room's timers (computer
// players, a silent or dropped player played for, heartbeats and the silence limit, a refused
// client's grace, scripted pauses), the login server's scripted pauses and the account codes'
// expiry. steady() is the machine's steady clock, the default of every server. A test gives
// its servers a ManualServerClock instead, whose time moves only when the test moves it.
//
// A server on a clock that does not move by itself never sleeps on real time for its timers:
// it waits on its sockets and on a wake-up, which it registers here with addWaker(); the clock
// calls every waker each time it moves, and the server then runs what has come due.
//
// Threads: every call may come from any thread.

#include <chrono>
#include <cstdint>
#include <functional>

namespace servers {

class ServerClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using WakerId = std::uint64_t;
    static constexpr WakerId kNoWaker = 0;

    virtual ~ServerClock() = default;

    virtual TimePoint now() const = 0;
    // True for a clock whose time passes on its own (a server may sleep until a deadline of
    // it); false for one that moves only when told to (a server waits for its wake-up).
    virtual bool movesByItself() const = 0;
    // Calls `wake` on the moving thread each time the time moves on, until removeWaker().
    // A clock that moves by itself never calls it and gives kNoWaker.
    virtual WakerId addWaker(std::function<void()> wake) = 0;
    // Once it returns, the waker is not running and never runs again. Nothing for kNoWaker.
    virtual void removeWaker(WakerId id) = 0;

    // The machine's steady clock, shared by every server given no other.
    static ServerClock& steady();
};

}  // namespace servers
