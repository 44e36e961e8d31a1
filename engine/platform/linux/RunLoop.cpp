/*
 * Drives the main-thread loop: run and step both go through advance, which either moves the
 * virtual clock by one period or sleeps until the next slot on the real-time grid, then calls
 * refresh. Refresh counts the frame, drains the main-thread queue and fires each display link that
 * still names this loop. The destructor clears every held link's back pointer, so a link that
 * outlives the loop no longer refers to it.
 */
#include "engine/platform/linux/RunLoop.h"

#include <algorithm>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/linux/DisplayLink.h"

namespace engine {

RunLoop& RunLoop::getMain() {
    static RunLoop loop;
    return loop;
}

// _mode is set in the initialiser list, and setTimeMode then fills the grid start, the virtual
// clock and the last refresh from the current time.
RunLoop::RunLoop(TimeMode mode) : _mode(mode) { setTimeMode(mode); }

RunLoop::~RunLoop() {
    for (auto& link : _links) {
        link->_loop = nullptr;
    }
}

void RunLoop::setTimeMode(TimeMode mode) {
    _mode = mode;
    _start = Clock::now();
    _virtualNow = _start;
    _lastRefresh = _start;
    _refreshCount = 0;
}

RunLoop::Clock::time_point RunLoop::now() const {
    return _mode == TimeMode::Virtual ? _virtualNow : Clock::now();
}

// Whole periods passed are counted by integer division of durations. Example with a period of
// 16.67 ms and start 0: now 40 ms gives 2 periods, so 50 ms; now exactly 33.33 ms also gives 2, so
// 50 ms, strictly after. A now before the start answers the start itself.
RunLoop::Clock::time_point RunLoop::nextRefreshAfter(Clock::time_point start, Clock::time_point now,
                                                     Clock::duration period) {
    if (now < start) {
        return start;
    }
    const auto periodsPassed = (now - start) / period;
    return start + (periodsPassed + 1) * period;
}

void RunLoop::run() {
    assertMainThread("RunLoop::run");
    // Cleared on entry, so a stop made before run, or left over from an earlier run, does not end
    // this one at once.
    _stopRequested = false;
    while (!_stopRequested) {
        advance();
    }
}

// A count of zero or less runs no refresh.
void RunLoop::step(int refreshes) {
    assertMainThread("RunLoop::step");
    for (int i = 0; i < refreshes; ++i) {
        advance();
    }
}

void RunLoop::advance() {
    if (_mode == TimeMode::Virtual) {
        _virtualNow += kRefreshPeriod;
    } else {
        // Taking the later of the clock and the last refresh makes the answer lie strictly after
        // the slot just run, even if the clock reads earlier than it after waking.
        const auto next = nextRefreshAfter(_start, std::max(Clock::now(), _lastRefresh));
        std::this_thread::sleep_until(next);
        _lastRefresh = next;
    }
    refresh();
}

void RunLoop::refresh() {
    ++_refreshCount;
    // Queued functions run before the links, so work posted for this frame is done before the
    // links fire.
    MainThreadQueue::getInstance().runPending();
    // A copy: targets may add, invalidate or drop links (their own too) while they run.
    const auto links = _links;
    for (const auto& link : links) {
        // A link detached by an earlier target in this same pass is skipped; the copy only keeps
        // its object alive.
        if (link->_loop == this) {
            link->refresh();
        }
    }
}

void RunLoop::add(const std::shared_ptr<DisplayLink>& link) { _links.push_back(link); }

// Every entry holding that pointer is dropped, duplicates too.
void RunLoop::remove(const DisplayLink* link) {
    _links.erase(std::remove_if(_links.begin(), _links.end(),
                                [link](const auto& held) { return held.get() == link; }),
                 _links.end());
}

}  // namespace engine
