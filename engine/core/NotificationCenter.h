#pragma once
// Notifications by name: the platform's way of telling whoever listens that something happened
// outside the engine (the application became active, a game controller connected, the
// keyboard is about to show). Observers register a callback for a name; posting a name calls
// every callback registered for it, in the order they registered, with the posted object.
//
// Threads: any thread may add, remove and post. `_mutex` guards the observer list only;
// callbacks run on the posting thread with the mutex released, so a callback may add or remove
// observers and post again. An observer removed before its turn in a post that is under way is
// not called; one added during a post is called from the next post on.

#include "engine/core/ThreadSafety.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Posted on the main thread when the program ends in order (the director is purged), so that
// stores kept in memory (the HTTP client's cookies) are written while everything still works.
inline constexpr const char* kApplicationWillTerminate = "application_will_terminate";

struct Notification {
    std::string name;
    // What the poster passes along (the controller that connected, say); empty when nothing.
    std::any object;
};

class NotificationCenter {
  public:
    using Callback = std::function<void(const Notification&)>;
    // Names one registration; 0 is never handed out.
    using ObserverId = uint64_t;

    // The process-wide centre the platform posts into. It is never destroyed, so observers
    // may remove themselves at any point of the process's exit.
    static NotificationCenter& getInstance();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Registers `callback` for `name` on behalf of `owner` (any address that stands for the
    // observer, used by removeObserversOf). Returns 0 and registers nothing for an empty name
    // or callback.
    ObserverId addObserver(const std::string& name, const void* owner, Callback callback)
        EXCLUDES(_mutex);
    // Ends one registration; unknown ids are ignored.
    void removeObserver(ObserverId id) EXCLUDES(_mutex);
    // Ends every registration of `owner` (what an observer does when it goes away).
    void removeObserversOf(const void* owner) EXCLUDES(_mutex);

    // Calls each callback registered for `name`; returns how many were called.
    size_t post(const std::string& name, std::any object = {}) EXCLUDES(_mutex);

    // How many registrations exist for `name`.
    size_t observerCount(const std::string& name) const EXCLUDES(_mutex);

  private:
    struct Observer {
        ObserverId id;
        std::string name;
        const void* owner;
        Callback callback;
        // Cleared on removal, so a post that copied the list before skips it.
        std::atomic<bool> active{true};
    };

    mutable Mutex _mutex;
    std::vector<std::shared_ptr<Observer>> _observers GUARDED_BY(_mutex);
    ObserverId _nextId GUARDED_BY(_mutex) = 1;
};

}  // namespace engine
