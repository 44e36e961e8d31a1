#pragma once
// Running the frame loop through a NetSocket's connection attempts (startConnect) in a test
// that drives the frames itself: an attempt's outcome reaches its owner only through the
// owner's per-frame pump, and the owner may start the next attempt from there. And watching
// the frame loop's pace while an owner waits for a server.

#include <chrono>
#include <functional>

class NetSocket;

namespace test_support {

// While the socket (`socket()`; null once its owner is gone) has an attempt whose outcome its
// owner has not had, waits on the wall clock until the outcome is queued, then runs one frame
// (`runFrame`), whose pump hands it over. So every attempt takes exactly one frame once it
// has ended, however long it took. False when an attempt was still open after `watchdog`.
bool runFramesThroughConnectAttempts(const std::function<NetSocket*()>& socket,
                                     const std::function<void()>& runFrame,
                                     std::chrono::milliseconds watchdog = std::chrono::minutes(2));

// What a frame loop did while it waited: frames run, the longest of them on the wall clock,
// and whether what it waited for came.
struct FramesWhileWaiting {
    int frames = 0;
    std::chrono::milliseconds longest{0};
    bool done = false;
};

// Runs frames at about a display's pace (60 a second) until `done` holds, timing each on the
// wall clock: a frame loop that something blocks shows one frame as long as the block. Gives
// up after `watchdog`.
FramesWhileWaiting runFramesUntil(const std::function<bool()>& done,
                                  const std::function<void()>& runFrame,
                                  std::chrono::milliseconds watchdog = std::chrono::minutes(2));

}  // namespace test_support
