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
// Main thread only.

#include <functional>
#include <memory>

namespace engine {

class DisplayLink;
class RunLoop;

class DirectorCaller {
  public:
    using FrameTarget = std::function<void()>;

    static DirectorCaller* sharedDirectorCaller();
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

    // Which run loop new display links go on; the main run loop unless a test says otherwise.
    static void setRunLoop(RunLoop* loop);
    static RunLoop& runLoop();

  private:
    DirectorCaller();
    void addDisplayLink();

    std::shared_ptr<DisplayLink> _displayLink;
    int _interval = 1;
    bool _isAppActive = false;
    FrameTarget _target;
};

}  // namespace engine
