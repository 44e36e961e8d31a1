#pragma once
// The holder of an optional script engine. No script engine is part of the system, so the
// holder normally stays empty and every hook below does nothing; they exist so that node,
// widget and action code has one place to report events should a binding be installed.
// Main thread only.

#include <memory>

namespace engine {

class Ref;

// What a script binding would implement.
class ScriptEngineProtocol {
  public:
    virtual ~ScriptEngineProtocol() = default;

    // The object is being destroyed: drop its script peer.
    virtual void removeScriptObjectByObject(Ref* object) = 0;

    // An event of a scripted action or node (the event kinds are the binding's own).
    virtual void handleActionEvent(Ref* action, int event) = 0;
    virtual void handleNodeEvent(Ref* node, int event) = 0;
};

class ScriptEngineManager {
  public:
    // The holder, made empty on first use.
    static ScriptEngineManager* getInstance();
    // Deletes the installed engine, if any, and the holder.
    static void destroyInstance();

    // The installed engine or null, without making the holder.
    static ScriptEngineProtocol* getInstalledEngine();

    // Takes ownership of engine, deleting the one installed before.
    void setScriptEngine(ScriptEngineProtocol* engine);
    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine.get(); }

    // Forward an event to the installed engine; nothing happens without one. Callers reach
    // these only for objects marked as scripted.
    static void sendActionEvent(Ref* action, int event);
    static void sendNodeEvent(Ref* node, int event);
    // For events that a script call itself may have caused: skipped while the engine is
    // already inside that call for the node.
    static void sendNodeEventUnlessFromScript(Ref* node, int event, bool fromScript);
    static void sendNodeEventAlways(Ref* node, int event);

    ScriptEngineManager(const ScriptEngineManager&) = delete;
    ScriptEngineManager& operator=(const ScriptEngineManager&) = delete;

  private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager() = default;

    std::unique_ptr<ScriptEngineProtocol> _scriptEngine;
};

}  // namespace engine
