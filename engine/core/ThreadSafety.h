#pragma once
// Thread rules the compiler checks: clang's thread-safety attributes behind short macros, and a
// mutex and lock guard that carry them (libstdc++'s std::mutex is not annotated, so the
// analysis cannot see through it). A field that a mutex guards reads
//     int _fd GUARDED_BY(_mutex) = -1;
// and a function that expects the caller to hold it
//     void closeLocked() REQUIRES(_mutex);
// clang with -Wthread-safety then reports every access without the lock. Other compilers see
// empty macros and a plain mutex.
//
// Header-only and free of the rest of the engine, so that libraries kept apart from the engine
// (the game's network library) may use it too.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define DDZ_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define DDZ_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) DDZ_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY DDZ_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) DDZ_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) DDZ_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) DDZ_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) DDZ_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) DDZ_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DDZ_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) DDZ_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS DDZ_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace engine {

// A std::mutex the analysis knows as a capability.
class CAPABILITY("mutex") Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { _mutex.lock(); }
    void unlock() RELEASE() { _mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return _mutex.try_lock(); }

  private:
    friend class MutexLock;
    std::mutex _mutex;
};

// Holds a Mutex for its scope, like std::lock_guard. It can also wait on a condition variable,
// which releases the mutex while it sleeps and holds it again when the wait returns; the
// analysis treats the mutex as held throughout, which is what the code around the wait sees.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : _lock(mutex._mutex) {}
    ~MutexLock() RELEASE() {}

    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Sleeps until notified (or woken spuriously: callers loop on their condition).
    void wait(std::condition_variable& condition) { condition.wait(_lock); }
    // As wait, but gives up at the deadline; false once it has passed.
    bool waitUntil(std::condition_variable& condition,
                   std::chrono::steady_clock::time_point deadline) {
        return condition.wait_until(_lock, deadline) == std::cv_status::no_timeout;
    }

  private:
    std::unique_lock<std::mutex> _lock;
};

}  // namespace engine
