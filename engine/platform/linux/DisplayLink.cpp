/*
 * A refresh-counting timer: the run loop calls refresh on each screen refresh, the target runs
 * when the count reaches the frame interval, and then the count starts again from zero.
 */
#include "engine/platform/linux/DisplayLink.h"

#include <algorithm>
#include <utility>

#include "engine/platform/linux/RunLoop.h"

namespace engine {

std::shared_ptr<DisplayLink> DisplayLink::create(std::function<void()> target) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(target)));
}

DisplayLink::DisplayLink(std::function<void()> target) : _target(std::move(target)) {}

void DisplayLink::setFrameInterval(int interval) {
    _frameInterval = std::max(1, interval);
    _refreshesSinceFire = 0;
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    if (_loop == &loop) {
        return;
    }
    invalidate();
    _loop = &loop;
    // shared_from_this needs a shared owner, which create always supplies.
    loop.add(shared_from_this());
}

void DisplayLink::invalidate() {
    if (_loop) {
        RunLoop* loop = _loop;
        _loop = nullptr;
        loop->remove(this);
    }
}

void DisplayLink::refresh() {
    if (++_refreshesSinceFire < _frameInterval) {
        return;
    }
    _refreshesSinceFire = 0;
    if (_target) {
        _target();
    }
}

}  // namespace engine
