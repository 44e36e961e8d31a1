#include "servers/TimerQueue.h"

#include <utility>

namespace servers {

TimerQueue::Id TimerQueue::schedule(std::chrono::milliseconds delay,
                                    std::function<void()> callback) {
    const Id id = _nextId++;
    const TimePoint due = _clock.now() + delay;
    _byId.emplace(id, Timer{due, std::move(callback)});
    _byDue.emplace(due, id);
    return id;
}

void TimerQueue::cancel(Id id) {
    const auto found = _byId.find(id);
    if (found == _byId.end()) return;
    _byDue.erase({found->second.due, id});
    _byId.erase(found);
}

void TimerQueue::cancel(Id* id) {
    cancel(*id);
    *id = kNone;
}

std::optional<TimerQueue::TimePoint> TimerQueue::nextDue() const {
    if (_byDue.empty()) return std::nullopt;
    return _byDue.begin()->first;
}

void TimerQueue::runDue() {
    // Only what was scheduled before the call: a callback that schedules another for now
    // (a delay of 0 on a clock that stands still) leaves it for the next call, so a chain of
    // them cannot hold the thread.
    const TimePoint now = _clock.now();
    const Id firstNew = _nextId;
    while (!_byDue.empty() && _byDue.begin()->first <= now && _byDue.begin()->second < firstNew) {
        const Id id = _byDue.begin()->second;
        _byDue.erase(_byDue.begin());
        const auto found = _byId.find(id);
        std::function<void()> callback = std::move(found->second.callback);
        _byId.erase(found);
        callback();
    }
}

}  // namespace servers
