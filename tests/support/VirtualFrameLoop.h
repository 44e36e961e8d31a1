#pragma once
// The engine's real frame loop in virtual time, for tests: a run loop of its own in virtual
// time, the shared frame driver on it running the director's frames exactly as the program's
// application wires them (Application::connectFrameDriver), and the application active. Each
// refresh then drains the main-thread queue, fires the driver, and the director draws a frame
// whose delta time is read from the loop's clock: whole refresh periods, never the wall clock.
//
//     test_support::VirtualFrameLoop frames;   // inside an EngineContext (the director)
//     director->runWithScene(scene);
//     frames.advanceSeconds(2.0);              // 120 frames of 1/60 s
//
// The first frame after the director starts its animation has a delta time of 0, as always.
// Ending the loop destroys the shared driver and makes the application inactive again.
//
// Main thread only, like the engine.

#include <cstdint>

#include "engine/platform/linux/RunLoop.h"

namespace test_support {

class VirtualFrameLoop {
  public:
    // One refresh of the loop, in seconds as the director sees it.
    static float refreshSeconds();

    VirtualFrameLoop();
    ~VirtualFrameLoop();
    VirtualFrameLoop(const VirtualFrameLoop&) = delete;
    VirtualFrameLoop& operator=(const VirtualFrameLoop&) = delete;

    // Runs `refreshes` refreshes (one director frame each at the default interval).
    void advanceFrames(int refreshes);
    // Runs the refreshes that `seconds` hold at 60 a second, a started one counted whole
    // (2 s is 120 refreshes, 0.01 s one).
    void advanceSeconds(double seconds);
    // Refreshes run so far.
    uint64_t refreshes() const { return _loop.getRefreshCount(); }

    engine::RunLoop& runLoop() { return _loop; }

  private:
    engine::RunLoop _loop{engine::RunLoop::TimeMode::Virtual};
};

}  // namespace test_support
