/*
 * Maps the client's virtual time onto the servers' manual clock through one fixed origin, taken at
 * construction so that the client's current time equals the clock's current time. Every later
 * client time becomes a clock time by adding it to that origin. step() moves the clock, settles
 * the rooms in the order they were added and then runs one client frame. stepUntil() repeats
 * step() and checks its two budgets before each one.
 */
#include "tests/support/LockstepServers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "servers/RoomServer.h"

namespace test_support {

namespace {

// Rounds to the nearest nanosecond: a 1/60 s frame gives 16666667 ns.
std::chrono::nanoseconds secondsToNanoseconds(double seconds) {
    return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

}  // namespace

LockstepServers::LockstepServers(std::function<double()> clientSeconds,
                                 std::function<void()> clientFrame, double frameSeconds)
    : _clientSeconds(std::move(clientSeconds)),
      _clientFrame(std::move(clientFrame)),
      _frameSeconds(frameSeconds),
      _origin(_clock.now() - secondsToNanoseconds(_clientSeconds())) {}

servers::ServerClock::TimePoint LockstepServers::at(double seconds) const {
    return _origin + secondsToNanoseconds(seconds);
}

void LockstepServers::addRoom(servers::RoomServer& room) { _rooms.push_back(&room); }

void LockstepServers::step() {
    // The target is read before the frame runs, so timers due by the frame's time fire during
    // settle(). At 10.0 s with 1/60 s frames, the clock goes to origin plus 10.016666667 s.
    _clock.advanceTo(at(_clientSeconds() + _frameSeconds));
    // Rooms are settled before the client frame, so what they send in reply has been sent when the
    // frame runs.
    for (servers::RoomServer* room : _rooms) room->settle();
    _clientFrame();
}

bool LockstepServers::stepUntil(const std::function<bool()>& done, double virtualSeconds,
                                const std::string& what, const std::function<void()>& eachFrame) {
    const double from = _clientSeconds();
    // The budget is counted in client time from this call, not in frames.
    const double until = from + virtualSeconds;
    const auto watchdog = std::chrono::steady_clock::now() + kWatchdog;
    long frames = 0;
    while (!done()) {
        // Both limits are checked only while done() is false, so a condition that already holds
        // returns true without a step.
        if (_clientSeconds() >= until) {
            ADD_FAILURE() << "waited " << virtualSeconds << " s of virtual time (" << frames
                          << " frames) for " << what;
            return false;
        }
        if (std::chrono::steady_clock::now() > watchdog) {
            // How far the run got tells a stalled run from one only slowed down by the machine.
            ADD_FAILURE() << "the watchdog's " << kWatchdog.count()
                          << " minutes of wall-clock time ran out waiting for " << what
                          << ", after " << frames << " frames (" << _clientSeconds() - from
                          << " s of the " << virtualSeconds << " s of virtual time allowed)";
            return false;
        }
        step();
        ++frames;
        // Runs after the step and before done() is checked again.
        if (eachFrame) eachFrame();
    }
    return true;
}

}  // namespace test_support
