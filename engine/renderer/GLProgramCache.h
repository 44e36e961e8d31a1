#pragma once
// The built-in shader programs, compiled once and handed out by name.
//
// Sprites, labels, layers, widgets and the stencil manager all draw with the thirty built-in
// programs. Each is compiled the first time someone asks for it by name: a game screen uses
// a handful of them, and compiling all thirty at start-up costs most of the time to the first
// frame. A program that failed to build is not tried again until loadDefaultGLPrograms.
// Five light programs depend on the configured light counts;
// `reloadDefaultGLProgramsRelativeToLights` rebuilds those already built in place (same
// objects, so states and commands pointing at them stay valid); the others get the counts of
// the moment they are first asked for. The cache listens for the
// configuration's "config_file_loaded" event on the director's event dispatcher (fixed
// priority -1, so before the default custom listeners) and rebuilds them when it comes; a
// cache made while no director runs (a test of the programs alone) does not listen.
//
// Main thread only (the GL context's thread).

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

class EventListenerRegistry;
class EventListenerCustom;

class GLProgramCache : public Ref {
  public:
    // Program types, the order of the built-in table.
    enum : int {
        kPositionTextureColor,
        kPositionTextureColorNoMVP,
        kPositionTextureColorAlphaTest,
        kPositionTextureColorAlphaTestNoMV,
        kPositionColor,
        kPositionColorTexAsPointsize,
        kPositionColorNoMVP,
        kPositionTexture,
        kPositionTextureUColor,
        kPositionTextureA8Color,
        kPositionUColor,
        kPositionLengthTextureColor,
        kLabelDistanceFieldNormal,
        kLabelDistanceFieldGlow,
        kUIGrayScale,
        kLabelNormal,
        kLabelOutline,
        k3DPosition,
        k3DPositionTexture,
        k3DSkinPositionTexture,
        k3DPositionNormal,
        k3DPositionNormalTexture,
        k3DSkinPositionNormalTexture,
        k3DPositionBumpedNormalTexture,
        k3DSkinPositionBumpedNormalTexture,
        k3DParticleTexture,
        k3DParticleColor,
        k3DSkybox,
        k3DTerrain,
        kCameraClear,
        kProgramTypeCount,
    };

    // The cache, made on the first call; it builds no program yet.
    static GLProgramCache* getInstance();
    // Releases the cache and every program it holds (director reset).
    static void destroyInstance();

    // The program stored under `name`, building the built-in program of that name on the
    // first request; null for an unknown name or a built-in that does not build.
    GLProgram* getGLProgram(const std::string& name);
    // Whether the program of `name` has been built (without building it).
    bool isLoaded(const std::string& name) const { return _programs.count(name) != 0; }

    // Builds every built-in program now (replacing any built before) and stores each that
    // builds; false when any failed (the failure is logged and that name stays empty).
    bool loadDefaultGLPrograms();

    // Compiles, links and prepares `program` as built-in `type`. False for a type outside
    // the table or when compiling or linking fails.
    bool loadDefaultGLProgram(GLProgram* program, int type);

    // Rebuilds the five light programs with the current light counts, deleting their old GL
    // objects. False when any of them failed to build.
    bool reloadDefaultGLProgramsRelativeToLights();

    // The light-count macros the light programs are compiled with.
    std::string getShaderMacrosForLight() const;

    ~GLProgramCache() override;

  private:
    GLProgramCache() = default;
    // Starts listening for "config_file_loaded".
    bool init();
    // Builds built-in program `type` and stores it under its name, replacing the one stored
    // there; null (logged, remembered as failed) when it does not build.
    GLProgram* buildDefaultGLProgram(int type);

    std::unordered_map<std::string, RefPtr<GLProgram>> _programs;
    // Built-in types that failed to build: asked for again they stay null without another
    // compile (and another log line) every frame.
    std::unordered_set<int> _failedTypes;
    // The dispatcher the light listener is registered with, retained so that the listener
    // can be taken off it even when the director has already let it go.
    RefPtr<EventListenerRegistry> _lightsDispatcher;
    RefPtr<EventListenerCustom> _lightsListener;
};

}  // namespace engine
