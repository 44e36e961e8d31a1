#pragma once
// Touches at given frames: a script of fingers going down, moving and lifting, fed through a
// GL view's touch entry points (positions in pixels of the drawable, origin top left) as a
// frame loop reaches each frame. Tests drive input the way the platform does, without a
// window or a person.
//
// Main thread only, like the GL view.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class GLView;
}

namespace test_support {

class ScriptedInput {
  public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    struct Step {
        unsigned frame;
        Phase phase;
        intptr_t id;
        float x;
        float y;
    };

    // Adds a step; steps of one frame are fed in the order added.
    ScriptedInput& at(unsigned frame, Phase phase, intptr_t id, float x, float y);
    // A whole tap-and-drag: down at `from` on `frame`, one move per frame along the straight
    // line to `to` over `moves` frames, up at `to` the frame after.
    ScriptedInput& drag(unsigned frame, intptr_t id, float fromX, float fromY, float toX, float toY,
                        unsigned moves);

    // Feeds every step of `frame` to `view`; returns how many were fed.
    size_t feed(unsigned frame, engine::GLView& view);
    // Whether every step has been fed.
    bool finished() const { return _next == _steps.size(); }
    // The frame of the last step (0 for an empty script).
    unsigned lastFrame() const;

  private:
    std::vector<Step> _steps;  // sorted by frame, stable
    size_t _next = 0;
};

}  // namespace test_support
