#include "engine/core/PoolManager.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "engine/core/AutoreleasePool.h"

namespace engine {

namespace {
PoolManager* g_instance = nullptr;
}

PoolManager* PoolManager::getInstance() {
    if (!g_instance) {
        g_instance = new PoolManager();
        // The pool's constructor pushes it on the manager just made.
        new AutoreleasePool(kFirstPoolName);
    }
    return g_instance;
}

void PoolManager::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(kInitialStackCapacity); }

PoolManager::~PoolManager() {
    // Each pool pops itself off the stack as it is deleted.
    while (!_releasePoolStack.empty()) delete _releasePoolStack.back();
}

AutoreleasePool* PoolManager::getCurrentPool() const { return _releasePoolStack.back(); }

bool PoolManager::isObjectInPools(Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack)
        if (pool->contains(object)) return true;
    return false;
}

void PoolManager::push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }

void PoolManager::pop(AutoreleasePool* pool) {
    assert(!_releasePoolStack.empty() && _releasePoolStack.back() == pool &&
           "an autorelease pool must be destroyed while it is the current pool");
    // Out of order, remove that very pool rather than whichever is on top, so the stack never
    // keeps a pointer to a destroyed pool.
    auto found = std::find(_releasePoolStack.rbegin(), _releasePoolStack.rend(), pool);
    if (found != _releasePoolStack.rend()) _releasePoolStack.erase(std::next(found).base());
}

}  // namespace engine
