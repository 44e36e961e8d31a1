/*
 * One loop runs a frame each time a connecting socket has something queued, and sleeps in 1 ms
 * steps otherwise. The other runs frames paced at 16 ms until a condition holds, recording how
 * many ran and the longest.
 */
#include "tests/support/ConnectAttempts.h"

#include <algorithm>
#include <thread>

#include "game/Net/NetSocket.h"

namespace test_support {

bool runFramesThroughConnectAttempts(const std::function<NetSocket*()>& socket,
                                     const std::function<void()>& runFrame,
                                     std::chrono::milliseconds watchdog) {
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    for (;;) {
        // The socket is asked for anew on each turn, since a frame may end its owner or start
        // another attempt.
        NetSocket* current = socket();
        if (current == nullptr || !current->isConnecting()) return true;
        // A queued packet gets a frame at once; the deadline is checked only when nothing is
        // queued.
        if (current->queueStats().packets > 0) {
            runFrame();
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FramesWhileWaiting runFramesUntil(const std::function<bool()>& done,
                                  const std::function<void()>& runFrame,
                                  std::chrono::milliseconds watchdog) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kFramePace = std::chrono::milliseconds(16);
    FramesWhileWaiting run;
    const auto deadline = Clock::now() + watchdog;
    // done() is checked and stored before each frame, so run.done tells whether the last check
    // held, and it is false when the deadline ends the loop.
    while (!(run.done = done()) && Clock::now() < deadline) {
        const auto start = Clock::now();
        runFrame();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        run.longest = std::max(run.longest, took);
        ++run.frames;
        // A frame that took 5 ms is followed by an 11 ms sleep; a frame of 16 ms or more by none.
        if (took < kFramePace) std::this_thread::sleep_for(kFramePace - took);
    }
    return run;
}

}  // namespace test_support
