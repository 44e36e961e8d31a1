#pragma once
// The game's application object: the engine's application with the game's start-up and the
// lifecycle of going to the background and coming back. Exactly one exists, a static object
// of the unit that holds AppController, made before main runs; making it makes it the shared
// application (engine::Application::getInstance).
//
// The start-up, in order: a GL view when none was installed; no frame statistics; 60 frames a
// second; the 960 × 640 design surface stretched over the screen; the search path "ui"; the
// stored music and effect volumes written back and handed to the sound facade; the crash
// reporter started (once per process); the shared card, clock, loading and light textures and
// their sprite sheets preloaded; the HTTP client's cookie file on; "soundon" setting both
// engine volumes to 1 or 0 for this run (the stored volumes stay); the hall's first scene, or
// the one a run asked for in its place (a table reached without the hall).
//
// Main thread only.

#include <functional>
#include <string>

#include "engine/app/Application.h"

namespace engine {
class Scene;
}

class AppDelegate : private engine::Application {
  public:
    static constexpr float kDesignWidth = 960.0f;
    static constexpr float kDesignHeight = 640.0f;
    // The name a view made by the start-up itself is given.
    static constexpr const char* kViewName = "Tovarimond";

    AppDelegate();
    ~AppDelegate() override;

    // The game's application as the engine's (the one shared application).
    engine::Application& application() { return *this; }

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The crash reporter's identifier, from the settings file; empty without one.
    static void setReporterId(std::string reporterId);

    // Makes the first scene in place of the hall's (nullptr: the hall's again). The hall's
    // scene signs in as it is made, so a run that starts elsewhere must not make it at all.
    // A maker that gives nothing leaves the hall's scene first.
    using SceneMaker = std::function<engine::Scene*()>;
    static void setFirstSceneMaker(SceneMaker maker);
};
