#pragma once
// A list of pending releases. Each entry stands for one release the pool owes an object; the
// pool does not retain. Clearing releases every entry once, in the order added.
//
// A pool pushes itself on the PoolManager's stack when constructed and pops itself when
// destroyed, so pools nest like scopes and must be destroyed while on top. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
  public:
    // Reserves room for kInitialCapacity entries and becomes the current pool.
    explicit AutoreleasePool(const std::string& name);
    // Clears until empty, then pops itself off the manager's stack.
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Records one pending release of object (no retain).
    void addObject(Ref* object);

    // Releases every recorded object once, oldest first. Objects autoreleased by those
    // releases (destructors and what they trigger) land in the emptied pool and wait for the
    // next clear.
    void clear();

    // Whether object has a pending release here.
    bool contains(Ref* object) const;

    const std::string& getName() const { return _name; }

  private:
    static constexpr size_t kInitialCapacity = 150;

    std::vector<Ref*> _managedObjects;  // one pending release per entry, not retained
    std::string _name;
};

}  // namespace engine
