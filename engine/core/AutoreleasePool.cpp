#include "engine/core/AutoreleasePool.h"

#include <algorithm>

#include "engine/core/PoolManager.h"
#include "engine/core/Ref.h"

namespace engine {

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjects.reserve(kInitialCapacity);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    // Releases made here can autorelease further objects into this very pool; drain until
    // nothing is left so none of them outlives it.
    while (!_managedObjects.empty()) clear();
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::clear() {
    // Move the list out first: releases may autorelease more objects into this pool, and
    // those belong to the next clear.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    _managedObjects.reserve(kInitialCapacity);
    for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) !=
           _managedObjects.end();
}

}  // namespace engine
