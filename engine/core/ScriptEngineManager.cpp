/*
 * Keeps the single holder in a file-local pointer that getInstance creates on first use and
 * destroyInstance deletes. The static send functions find the engine through getInstalledEngine,
 * so they never create the holder and do nothing when no engine is installed.
 */
#include "engine/core/ScriptEngineManager.h"

namespace engine {

namespace {
ScriptEngineManager* g_instance = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_instance) g_instance = new ScriptEngineManager();
    return g_instance;
}

void ScriptEngineManager::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ScriptEngineProtocol* ScriptEngineManager::getInstalledEngine() {
    return g_instance ? g_instance->_scriptEngine.get() : nullptr;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Without this check, passing the engine that is already installed would make reset delete it
    // while keeping the pointer.
    if (engine == _scriptEngine.get()) return;
    _scriptEngine.reset(engine);
}

void ScriptEngineManager::sendActionEvent(Ref* action, int event) {
    if (ScriptEngineProtocol* engine = getInstalledEngine())
        engine->handleActionEvent(action, event);
}

void ScriptEngineManager::sendNodeEvent(Ref* node, int event) {
    if (ScriptEngineProtocol* engine = getInstalledEngine()) engine->handleNodeEvent(node, event);
}

void ScriptEngineManager::sendNodeEventUnlessFromScript(Ref* node, int event, bool fromScript) {
    if (!fromScript) sendNodeEvent(node, event);
}

void ScriptEngineManager::sendNodeEventAlways(Ref* node, int event) { sendNodeEvent(node, event); }

}  // namespace engine
