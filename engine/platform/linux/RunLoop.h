#pragma once
// The main thread's loop: a nominal 60 Hz refresh on the steady clock. Each refresh it drains
// the main-thread queue (engine/core/MainThreadQueue.h), then fires the display links added to
// it. In real time `run` sleeps until the next refresh on a fixed grid from the loop's start,
// skipping refreshes that are already past (a slow frame does not cause a burst of catch-up
// frames). In virtual time nothing sleeps: `step` advances the loop's own clock one refresh at
// a time, so tests and tools drive frames one by one and read a clock that moves by exactly
// one refresh period per frame.
//
// Main thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class DisplayLink;

class RunLoop {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kRefreshRate = 60;
    // 1/60 s, rounded to the clock's resolution.
    static constexpr Clock::duration kRefreshPeriod = std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(1000000000) / kRefreshRate);

    enum class TimeMode { Real, Virtual };

    // The main thread's loop, made on first use in real time.
    static RunLoop& getMain();

    explicit RunLoop(TimeMode mode = TimeMode::Real);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Switching mode restarts the grid (and the virtual clock) from now.
    void setTimeMode(TimeMode mode);
    TimeMode getTimeMode() const { return _mode; }

    // The loop's clock: the steady clock in real time, the virtual clock in virtual time.
    Clock::time_point now() const;

    // Runs refreshes until `stop` is called (from a display link or a queued function). In
    // virtual time it steps without sleeping.
    void run();
    // Makes `run` return after the refresh under way.
    void stop() { _stopRequested = true; }
    bool isStopRequested() const { return _stopRequested; }

    // Virtual time: advances the clock by `refreshes` periods and runs one refresh for each.
    // In real time it waits for each refresh like `run` does.
    void step(int refreshes = 1);

    // Refreshes run since the loop was made or its mode last changed.
    uint64_t getRefreshCount() const { return _refreshCount; }
    size_t getDisplayLinkCount() const { return _links.size(); }

    // The first refresh on the grid start + k × period that lies strictly after `now`.
    static Clock::time_point nextRefreshAfter(Clock::time_point start, Clock::time_point now,
                                              Clock::duration period = kRefreshPeriod);

  private:
    friend class DisplayLink;
    void add(const std::shared_ptr<DisplayLink>& link);
    void remove(const DisplayLink* link);

    // Waits for (real) or moves the clock to (virtual) the next refresh, then runs it.
    void advance();
    void refresh();

    TimeMode _mode;
    Clock::time_point _start;
    Clock::time_point _virtualNow;
    // The last refresh run in real time, so two refreshes never share one grid slot.
    Clock::time_point _lastRefresh;
    uint64_t _refreshCount = 0;
    bool _stopRequested = false;
    std::vector<std::shared_ptr<DisplayLink>> _links;
};

}  // namespace engine
