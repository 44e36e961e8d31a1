#pragma once
// LockstepServers: the local servers and the client's frames on one virtual time, for
// in-process tests. The servers run on clock() (a ManualServerClock) that follows the client's
// virtual time: each step() moves the clock on to the client's time one frame later, settles
// every room added (what the clients had sent is handled, every timer due has run), and then
// runs that client frame. Nothing waits on real time, so a whole game takes about the same
// number of frames on any machine and under any sanitizer.
//
//     test_support::LockstepServers lockstep([this] { return now(); },
//                                            [this] { advanceFrames(1); }, kFrameSeconds);
//     options.clock = &lockstep.clock();  // before the room starts
//     lockstep.addRoom(*room);
//     ASSERT_TRUE(lockstep.stepUntil([&] { return handEnded(); }, 120.0, "the hand's end"));
//
// Packets still cross real sockets and the client's receive thread, so a packet may reach the
// client a frame later on a slow machine: tests wait for a condition bounded by virtual time,
// never for a count of frames. A wall-clock watchdog of minutes stops a run that has stopped
// making progress; either failure names what was waited for.
//
// Main thread only (the client's frames run on it).

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "servers/ManualServerClock.h"

namespace servers {
class RoomServer;
}

namespace test_support {

class LockstepServers {
  public:
    // The wall-clock time a stepUntil() may take before it gives up on a stalled run.
    static constexpr std::chrono::minutes kWatchdog{10};

    // `clientSeconds` reads the client's virtual time; `clientFrame` runs one client frame,
    // which moves that time on by `frameSeconds`.
    LockstepServers(std::function<double()> clientSeconds, std::function<void()> clientFrame,
                    double frameSeconds);

    LockstepServers(const LockstepServers&) = delete;
    LockstepServers& operator=(const LockstepServers&) = delete;

    // The servers' clock: give it to every server of the test before it starts.
    servers::ManualServerClock& clock() { return _clock; }
    // Settled at every step from now on; the room outlives the steps (a stopped room is
    // passed over).
    void addRoom(servers::RoomServer& room);

    // One frame: the servers' time to the client's next frame, the rooms settled, the frame.
    void step();
    // Steps (running `eachFrame` after every step, when given) until `done` holds; true then.
    // False, with a test failure naming `what`, once `virtualSeconds` of the client's time
    // have passed or the watchdog ran out.
    bool stepUntil(const std::function<bool()>& done, double virtualSeconds,
                   const std::string& what, const std::function<void()>& eachFrame = nullptr);

  private:
    // The clock's time at the client's time `seconds`.
    servers::ServerClock::TimePoint at(double seconds) const;

    servers::ManualServerClock _clock;
    const std::function<double()> _clientSeconds;
    const std::function<void()> _clientFrame;
    const double _frameSeconds;
    const servers::ServerClock::TimePoint _origin;  // the client's time 0
    std::vector<servers::RoomServer*> _rooms;
};

}  // namespace test_support
