#pragma once
// A timer tied to the screen's refresh: the run loop calls its target once every
// `frameInterval` refreshes while the link is added to the loop. The frame driver holds one
// and replaces it whenever the rate changes.
//
// Links are shared: the run loop keeps a reference to each link it fires for as long as the
// call lasts, so a target may invalidate its own link (and drop it) from inside the call.
//
// Main thread only.

#include <functional>
#include <memory>

namespace engine {

class RunLoop;

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
  public:
    static std::shared_ptr<DisplayLink> create(std::function<void()> target);

    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Fire on every interval-th refresh. Below 1 counts as 1: an interval of 0 would ask for
    // more frames than the screen shows.
    void setFrameInterval(int interval);
    int getFrameInterval() const { return _frameInterval; }

    // Starts (or keeps) the link on `loop`; a link belongs to one loop at a time.
    void addToRunLoop(RunLoop& loop);
    // Takes the link off its loop; it never fires again until added back.
    void invalidate();
    bool isValid() const { return _loop != nullptr; }

  private:
    friend class RunLoop;
    explicit DisplayLink(std::function<void()> target);

    // One screen refresh: counts it and calls the target on every interval-th one.
    void refresh();

    std::function<void()> _target;
    int _frameInterval = 1;
    int _refreshesSinceFire = 0;
    RunLoop* _loop = nullptr;  // the loop it is on, not owned
};

}  // namespace engine
