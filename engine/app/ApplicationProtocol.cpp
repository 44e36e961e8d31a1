/*
 * Destroying any application object tears down the script-engine holder first, then the
 * autorelease-pool manager.
 */
#include "engine/app/ApplicationProtocol.h"

#include "engine/core/PoolManager.h"
#include "engine/core/ScriptEngineManager.h"

namespace engine {

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

}  // namespace engine
