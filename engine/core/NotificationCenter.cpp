/*
 * Registrations live as shared Observer records in a mutex-guarded vector, in registration order,
 * with ids counted up from 1. `post` copies the matching records under the lock, then calls them
 * unlocked. Removal clears `active` before erasing, so a post already holding a copy skips the
 * removed record.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
    // Never destroyed: process-wide observers (the audio manager, the HTTP client) remove
    // themselves from their own destructors at exit, in whatever order those run, so the
    // centre has to outlive all of them.
    static NotificationCenter* const centre = new NotificationCenter();
    return *centre;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name,
                                                               const void* owner,
                                                               Callback callback) {
    // Rejected before taking the lock. 0 can mean failure because `_nextId` starts at 1.
    if (name.empty() || !callback) {
        return 0;
    }
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->owner = owner;
    observer->callback = std::move(callback);
    MutexLock lock(_mutex);
    // Taking the id and appending under one lock keeps the list order equal to id order.
    observer->id = _nextId++;
    _observers.push_back(observer);
    return observer->id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    MutexLock lock(_mutex);
    auto found = std::find_if(_observers.begin(), _observers.end(),
                              [id](const auto& observer) { return observer->id == id; });
    if (found != _observers.end()) {
        (*found)->active = false;
        _observers.erase(found);
    }
}

void NotificationCenter::removeObserversOf(const void* owner) {
    MutexLock lock(_mutex);
    // remove_if keeps the survivors in their relative order, so registration order holds for later
    // posts.
    auto gone = std::remove_if(_observers.begin(), _observers.end(), [owner](const auto& observer) {
        if (observer->owner != owner) {
            return false;
        }
        observer->active = false;
        return true;
    });
    _observers.erase(gone, _observers.end());
}

size_t NotificationCenter::post(const std::string& name, std::any object) {
    // Shared copies keep each record alive even if it is removed while callbacks run.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        MutexLock lock(_mutex);
        for (const auto& observer : _observers) {
            if (observer->name == name) {
                matching.push_back(observer);
            }
        }
    }
    const Notification notification{name, std::move(object)};
    size_t called = 0;
    for (const auto& observer : matching) {
        // Checked at call time, so an earlier callback in this post can remove a later observer.
        if (observer->active) {
            observer->callback(notification);
            ++called;
        }
    }
    return called;
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    MutexLock lock(_mutex);
    // Counts registrations, not distinct owners. Adding the same name twice counts twice.
    return static_cast<size_t>(std::count_if(_observers.begin(), _observers.end(),
                                             [&name](const auto& o) { return o->name == name; }));
}

}  // namespace engine
