#pragma once
// The frame driver: the engine's only clock. A display link on the main run loop calls it once
// every `interval` screen refreshes, and while the application is active it runs one frame:
// the frame target the application installs (make the view's context current, then the
// director's mainLoop). The platform does not know the director; engine/app's Application
// hands the driver its frame.
//
// One shared driver exists at a time, made on first use; `destroy` stops and forgets it.
// Becoming active and resigning arrive as notifications (ApplicationState), so an incoming
// interruption stops the frames at once without stopping the display link.
//
// Each driver fires on one run loop, the main one unless told otherwise (a test's loop in
// virtual time), and that loop's clock is the clock of its frames (`now`).
//
// Main thread only.

#include <chrono>
#include <functional>
#include <memory>

namespace engine {

class DisplayLink;
class RunLoop;

class DirectorCaller {
  public:
    using FrameTarget = std::function<void()>;

    static DirectorCaller* sharedDirectorCaller();
    // The shared driver when one exists, else null (nothing is made).
    static DirectorCaller* existing() { return s_shared; }
    // Stops the shared driver's loop and forgets the driver; the next sharedDirectorCaller
    // makes a new one.
    static void destroy();

    ~DirectorCaller();
    DirectorCaller(const DirectorCaller&) = delete;
    DirectorCaller& operator=(const DirectorCaller&) = delete;

    // What one frame does. Installed by the application before the loop starts.
    void setFrameTarget(FrameTarget target) { _target = std::move(target); }

    // Replaces any display link with a new one on the main run loop.
    void startMainLoop();
    // Invalidates and forgets the display link, if any.
    void stopMainLoop();
    // interval = seconds × 60, truncated; then a fresh display link as in startMainLoop.
    // An interval of 0 (seconds below 1/60) is stored, and the link counts it as 1.
    void setAnimationInterval(double seconds);

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }
    bool isAppActive() const { return _isAppActive; }
    bool hasDisplayLink() const { return _displayLink != nullptr; }

    // The display link's callback: one frame when active, nothing otherwise.
    void doCaller();
    void appDidBecomeActive() { _isAppActive = true; }
    void appDidBecomeInactive() { _isAppActive = false; }

    // The run loop the display link goes on; null means the main run loop. A running link
    // moves to the new loop.
    void setRunLoop(RunLoop* loop);
    RunLoop& runLoop() const;
    // The time of the refresh under way on that loop: the frames' clock.
    std::chrono::steady_clock::time_point now() const;

  private:
    DirectorCaller();
    void addDisplayLink();

    static DirectorCaller* s_shared;

    RunLoop* _runLoop = nullptr;  // not owned; null for the main run loop
    std::shared_ptr<DisplayLink> _displayLink;
    int _interval = 1;
    bool _isAppActive = false;
    FrameTarget _target;
};

}  // namespace engine
