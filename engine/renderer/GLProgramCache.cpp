/*
 * Builds the built-in shader programs on demand and stores each one under its table name in
 * _programs. getGLProgram returns a stored program, or builds the named type unless _failedTypes
 * records it; buildDefaultGLProgram sets or clears that record after each attempt.
 * loadDefaultGLProgram puts the light-count macros in front of both sources for the light types,
 * then compiles, links and prepares the uniforms, in that order. When a registry exists, init
 * registers a config-loaded listener that rebuilds the light programs already built, in place,
 * through reset; the destructor removes it from the retained dispatcher.
 */
#include "engine/renderer/GLProgramCache.h"

#include <cstdio>
#include <utility>

#include "engine/core/Configuration.h"
#include "engine/core/DirectorServices.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerRegistry.h"
#include "engine/log/Log.h"
#include "engine/renderer/BuiltinShaders.h"

namespace engine {
namespace {

// Null before the first getInstance and after destroyInstance.
GLProgramCache* g_instance = nullptr;

// The surrounding newlines keep the define on a line of its own, between the light macros and the
// shader source.
const char* const kNormalMappingDefine = "\n#define USE_NORMAL_MAPPING 1 \n";

const char* const kConfigLoadedEvent = "config_file_loaded";
// Ahead of the listeners added with addCustomEventListener (priority 1), so they already
// see the rebuilt programs.
constexpr int kLightsListenerPriority = -1;

// The light programs in the order they are rebuilt.
const int kLightProgramTypes[] = {
    GLProgramCache::k3DPositionNormal,
    GLProgramCache::k3DPositionNormalTexture,
    GLProgramCache::k3DSkinPositionNormalTexture,
    GLProgramCache::k3DPositionBumpedNormalTexture,
    GLProgramCache::k3DSkinPositionBumpedNormalTexture,
};

// Built in type order, except that the particle colour program comes before the particle
// texture program.
int typeAtBuildStep(int step) {
    // Step 25 builds type 26 (particle colour) and step 26 builds type 25. Every other step maps
    // to itself, so the loop still builds each type exactly once.
    if (step == GLProgramCache::k3DParticleTexture) {
        return GLProgramCache::k3DParticleColor;
    }
    if (step == GLProgramCache::k3DParticleColor) {
        return GLProgramCache::k3DParticleTexture;
    }
    return step;
}

// The built-in type named `name`, or -1.
int builtinProgramType(const std::string& name) {
    // Built on the first call only. If two table entries shared a name, emplace would keep the
    // lower type.
    static const std::unordered_map<std::string, int> types = [] {
        std::unordered_map<std::string, int> byName;
        for (int type = 0; type < GLProgramCache::kProgramTypeCount; ++type) {
            byName.emplace(builtinShader(type).name, type);
        }
        return byName;
    }();
    auto it = types.find(name);
    return it == types.end() ? -1 : it->second;
}

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    // Created lazily; init always returns true, so its result needs no check.
    if (!g_instance) {
        g_instance = new GLProgramCache();
        g_instance->init();
    }
    return g_instance;
}

void GLProgramCache::destroyInstance() {
    if (g_instance) {
        // The global is cleared before release, so a later getInstance makes a fresh cache instead
        // of returning the released one.
        GLProgramCache* cache = g_instance;
        g_instance = nullptr;
        cache->release();
    }
}

GLProgramCache::~GLProgramCache() {
    // Removes it from the dispatcher it was added to, which may no longer be the director's
    // current one.
    if (_lightsListener) _lightsDispatcher->removeEventListener(_lightsListener.get());
}

bool GLProgramCache::init() {
    EventListenerRegistry* dispatcher = DirectorServices::get().getEventListenerRegistry();
    // With no registry there is no listener. The light programs are then rebuilt only by an
    // explicit reloadDefaultGLProgramsRelativeToLights call.
    if (!dispatcher) {
        return true;
    }
    // The lambda captures this, so the destructor must remove the listener before the cache goes
    // away.
    _lightsListener = EventListenerCustom::create(
        kConfigLoadedEvent, [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
    if (_lightsListener) {
        _lightsDispatcher = dispatcher;
        _lightsDispatcher->addEventListenerWithFixedPriority(_lightsListener.get(),
                                                             kLightsListenerPriority);
    }
    return true;
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) {
    auto it = _programs.find(name);
    if (it != _programs.end()) {
        return it->second.get();
    }
    const int type = builtinProgramType(name);
    // A type that failed before gives null without another compile, until a build or a light
    // reload clears its record.
    if (type < 0 || _failedTypes.count(type) != 0) {
        return nullptr;
    }
    return buildDefaultGLProgram(type);
}

GLProgram* GLProgramCache::buildDefaultGLProgram(int type) {
    auto program = RefPtr<GLProgram>::adopt(new GLProgram());
    if (!loadDefaultGLProgram(program.get(), type)) {
        log("GLProgramCache: the built-in program \"%s\" failed to build",
            builtinShader(type).name);
        // The program stored under the name, if any, stays in place, because the return comes
        // before the assignment.
        _failedTypes.insert(type);
        return nullptr;
    }
    _failedTypes.erase(type);
    // operator[] creates the entry on a first build; otherwise the assignment drops the previously
    // stored pointer.
    RefPtr<GLProgram>& stored = _programs[builtinShader(type).name];
    stored = std::move(program);
    return stored.get();
}

bool GLProgramCache::loadDefaultGLPrograms() {
    bool allBuilt = true;
    for (int step = 0; step < kProgramTypeCount; ++step) {
        // A failure does not stop the loop, so every type is still attempted.
        if (!buildDefaultGLProgram(typeAtBuildStep(step))) {
            allBuilt = false;
        }
    }
    return allBuilt;
}

bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    if (type < 0 || type >= kProgramTypeCount) {
        return false;
    }
    const BuiltinShader& shader = builtinShader(type);
    std::string prefix;
    switch (type) {
        case k3DPositionNormal:
        case k3DPositionNormalTexture:
        case k3DSkinPositionNormalTexture:
            prefix = getShaderMacrosForLight();
            break;
        case k3DPositionBumpedNormalTexture:
        case k3DSkinPositionBumpedNormalTexture:
            prefix = getShaderMacrosForLight() + kNormalMappingDefine;
            break;
        default:
            break;
    }
    const std::string vertex = prefix + shader.vertex;
    const std::string fragment = prefix + shader.fragment;
    if (!program->initWithByteArrays(vertex.c_str(), fragment.c_str())) {
        return false;
    }
    // The binding is made after compiling and before linking, because attribute bindings take
    // effect at link time.
    if (type == kPositionUColor) {
        // Older drawing code names the position "aVertex".
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    }
    if (!program->link()) {
        return false;
    }
    program->updateUniforms();
    return true;
}

bool GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
    bool allBuilt = true;
    for (int type : kLightProgramTypes) {
        // One not built yet (or that failed with the old counts) is built with the new
        // counts when it is next asked for.
        auto it = _programs.find(builtinShader(type).name);
        if (it == _programs.end()) {
            _failedTypes.erase(type);
            continue;
        }
        GLProgram* program = it->second.get();
        // The same object is rebuilt, so anything holding it sees the new build. If the rebuild
        // fails, the object stays stored in its reset state and is not added to _failedTypes.
        program->reset();
        if (!loadDefaultGLProgram(program, type)) {
            log("GLProgramCache: the light program \"%s\" failed to rebuild",
                builtinShader(type).name);
            allBuilt = false;
        }
    }
    return allBuilt;
}

std::string GLProgramCache::getShaderMacrosForLight() const {
    const Configuration* configuration = Configuration::getInstance();
    // snprintf truncates rather than overflows; the three lines with three integers fit well
    // within 256 bytes.
    char text[256];
    std::snprintf(text, sizeof text,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
                  "\n#define MAX_POINT_LIGHT_NUM %d \n"
                  "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  configuration->getMaxDirectionalLightNum(), configuration->getMaxPointLightNum(),
                  configuration->getMaxSpotLightNum());
    return text;
}

}  // namespace engine
