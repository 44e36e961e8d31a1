#pragma once
// The table demo's driver of the run loop, shared by its games: frames run until a number of
// them were presented or a condition holds (each wait bounded on the wall clock by the
// watchdog only), a finger swiped across the view, and the frame written as a PNG. Also where
// the demo finds its art, and how it holds the game it shows (RunningGame).

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/scene/Scene.h"
#include "tools/DemoPicture.h"

namespace tabledemo {

constexpr const char* kProgram = "table_demo";
constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;
// How long the demo and its rooms wait (wall clock) for each other at each step before they
// give up: a watchdog against a hang, generous enough for a sanitized build on a loaded
// machine, never the measure of a step.
constexpr std::chrono::minutes kWatchdog{3};

// Headless, the demo's rooms and its frames share the run loop's virtual time, and so does the
// scene's socket from this call on: it measures a room's silence (31 s) in frames run by
// Runner, not on the wall clock, where a sanitized build on a loaded machine can take longer to
// draw the frames between two of the room's packets. Call before the scene is made.
void measureSilenceInFrames();
// Counts a frame run, for that clock (Runner does).
void countFrame();

// $DDZ_RESOURCES, else the build's resources.
std::string resourcesDirectory();
// The art as the application's start-up has it: the resources on the search path and the
// sheets it preloads. False (said on standard error) when the card art is missing.
bool loadTableArt();

// The game layer the demo shows, read only while its scene is the one that runs. A room that
// closes the connection sends the scene back to the hall, which replaces it; the demo then
// stops reading the game. The scene is retained until release() (before the director ends),
// so that this check never reads freed memory.
template <class Game>
class RunningGame {
  public:
    void hold(engine::Scene* scene, Game* game) {
        _scene = scene;
        _game = game;
    }
    // The game, or null once another scene runs in place of its scene (before the first frame
    // no scene runs yet).
    Game* get() const {
        const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return _scene && (running == nullptr || running == _scene.get()) ? _game : nullptr;
    }
    void release() {
        _scene = nullptr;
        _game = nullptr;
    }

  private:
    engine::RefPtr<engine::Scene> _scene;
    Game* _game = nullptr;  // a child of _scene
};

class Runner {
  public:
    explicit Runner(engine::GLViewImpl* view)
        : _view(view), _surface(*view->getEAGLView()), _loop(engine::RunLoop::getMain()) {}

    // Runs the loop until `count` more frames were presented.
    void frames(unsigned long count) {
        const unsigned long until = _surface.presentedFrames() + count;
        while (!_loop.isStopRequested() && _surface.presentedFrames() < until) {
            _loop.step();
            countFrame();
        }
    }

    // Runs frames until the room reaches the stage (or fails, or the wait ends).
    template <typename Room>
    bool until(const Room& room, typename Room::Stage stage) {
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        while (room.stage() != stage) {
            if (room.stage() == Room::Stage::Failed || std::chrono::steady_clock::now() > deadline)
                return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        frames(2);  // the last packets handled
        return true;
    }

    // Runs frames until `done` holds (or the wait ends).
    template <typename Done>
    bool whileNot(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // One finger from `from` to `to` (design points, origin bottom left), a frame per step.
    void swipe(float fromX, float toX, float y, int steps) {
        intptr_t id = 1;
        float ys = kDesignHeight - y;
        float xs = fromX;
        _view->handleTouchesBegin(1, &id, &xs, &ys);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            xs = fromX + (toX - fromX) * static_cast<float>(i) / static_cast<float>(steps);
            _view->handleTouchesMove(1, &id, &xs, &ys);
            frames(1);
        }
        _view->handleTouchesEnd(1, &id, &xs, &ys);
        frames(2);
    }

    bool save(const std::string& path) {
        return tools::savePng(kProgram, engine::readFrame(_surface), path);
    }

  private:
    engine::GLViewImpl* _view;
    engine::EAGLView& _surface;
    engine::RunLoop& _loop;
};

}  // namespace tabledemo
