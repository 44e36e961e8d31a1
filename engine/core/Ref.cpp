/*
 * Implements the shared reference count. Each new object starts with one reference and the next
 * id. Release deletes the object at zero, and autorelease defers one release to the current pool.
 */
#include "engine/core/Ref.h"

#include <cassert>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThread.h"
#include "engine/core/PoolManager.h"
#include "engine/core/ScriptEngineManager.h"

namespace engine {

namespace {
unsigned int g_lastObjectId = 0;
}

Ref::Ref() : _objectId(++g_lastObjectId) {}

Ref::Ref(const Ref&) : Ref() {}

Ref& Ref::operator=(const Ref&) { return *this; }

// Detaches any script-side object bound to this one before it is destroyed.
Ref::~Ref() {
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine())
        engine->removeScriptObjectByObject(this);
}

void Ref::retain() {
    assertMainThread("Ref::retain");
    ++_referenceCount;
}

void Ref::release() {
    assertMainThread("Ref::release");
    assert(_referenceCount > 0 && "released more references than were held");
    --_referenceCount;
    if (_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    assertMainThread("Ref::autorelease");
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

}  // namespace engine
