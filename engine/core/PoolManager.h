#pragma once
// The process-wide stack of autorelease pools. The pool on top is the current pool, where
// Ref::autorelease puts objects. The first pool, "engine autorelease pool", is made together
// with the manager and is the one the director clears at the end of every frame.
// Main thread only.

#include <cstddef>
#include <vector>

namespace engine {

class AutoreleasePool;
class Ref;

class PoolManager {
  public:
    // The manager, made with its first pool on the first call.
    static PoolManager* getInstance();
    // Destroys every pool (top first; each clears itself) and the manager. Called at exit.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;

    // Whether object has a pending release in any pool.
    bool isObjectInPools(Ref* object) const;

    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

  private:
    friend class AutoreleasePool;

    static constexpr size_t kInitialStackCapacity = 10;
    static constexpr const char* kFirstPoolName = "engine autorelease pool";

    PoolManager();
    ~PoolManager();

    // Called by AutoreleasePool's constructor and destructor.
    void push(AutoreleasePool* pool);
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*>
        _releasePoolStack;  // bottom first; the manager deletes what is left
};

}  // namespace engine
