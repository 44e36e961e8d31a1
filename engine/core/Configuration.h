#pragma once
// What the GL context can do, and the engine's named settings.
//
// One instance, made on first use. Creation stores the engine's information keys
// ("engine.version", "engine.compiled_with_profiler", "engine.compiled_with_gl_state_cache",
// "engine.build_type"); gatherGPUInfo, run by the director once it has a current GL context,
// reads the context's strings, limits and extensions into the support flags and the "gl."
// keys. Settings the director reads at start ("engine.fps" and friends) are looked up with a
// default, and nothing stores them, so their defaults are in force.
//
// Threads: created and gathered on the main thread before any image loads; the texture
// loader thread only reads the flags afterwards, so no lock is needed.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"

namespace engine {

class EventCustom;

// The engine's version text, "engine-1.0.0".
const char* engineVersion();

class Configuration : public Ref {
  public:
    static Configuration* getInstance();
    // Releases the instance; the next getInstance makes a new one with only the creation keys.
    static void destroyInstance();

    ~Configuration() override;

    // Stores the creation keys.
    bool init();

    // Reads the current GL context: vendor, renderer and version strings, the texture-size,
    // texture-unit and sample limits, and the extension flags. Leaves no GL error pending.
    void gatherGPUInfo();

    // The value stored under the key, or the given default when there is none.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;

    // Every key and value, as the description dump of a map.
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    // Always false here, whatever the context offers: such images are decoded in software.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }

    int getMaxDirectionalLightNum() const { return _maxDirLightInShader; }
    int getMaxPointLightNum() const { return _maxPointLightInShader; }
    int getMaxSpotLightNum() const { return _maxSpotLightInShader; }

    // The custom event "config_file_loaded", made with the instance and owned by it. Whoever
    // changes the settings the shaders are built from dispatches it; the GL program cache
    // listens and rebuilds its light programs. The engine itself never sends it.
    EventCustom* getLoadedEvent() const { return _loadedEvent.get(); }

  private:
    Configuration();

    // Whether the name occurs anywhere in the extension text.
    bool checkForGLExtension(const std::string& searchName) const;
    // Sets the "gl." key of one extension and returns whether it is present.
    bool gatherExtension(const char* key, const char* extension);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsShareableVAO = false;
    // A copy of GL_EXTENSIONS: the driver's string dies with its context.
    std::string _glExtensions;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
    RefPtr<EventCustom> _loadedEvent;

    static Configuration* s_sharedConfiguration;
};

}  // namespace engine
