/*
 * Keeps a script of touch steps sorted by frame and replays it into a GL view as a frame loop
 * calls feed with rising frame numbers. `at` inserts each step, `drag` expands into a series of
 * `at` calls, and `feed` moves the cursor `_next`, which `finished` also reads. A step once fed or
 * skipped is never fed again.
 */
#include "tests/support/gl/ScriptedInput.h"

#include <algorithm>

#include "engine/scene/GLView.h"

namespace test_support {

ScriptedInput& ScriptedInput::at(unsigned frame, Phase phase, intptr_t id, float x, float y) {
    const Step step{frame, phase, id, x, y};
    // upper_bound finds the first step of a later frame, so inserting there keeps steps of one
    // frame in the order they were added. For example, two steps at frame 3 followed by one at
    // frame 2 give the order 2, 3, 3.
    auto after = std::upper_bound(_steps.begin(), _steps.end(), frame,
                                  [](unsigned f, const Step& s) { return f < s.frame; });
    _steps.insert(after, step);
    return *this;
}

ScriptedInput& ScriptedInput::drag(unsigned frame, intptr_t id, float fromX, float fromY, float toX,
                                   float toY, unsigned moves) {
    at(frame, Phase::Began, id, fromX, fromY);
    for (unsigned i = 1; i <= moves; ++i) {
        // t runs from 1/moves to 1, so the last move lands on `to`. With 2 moves from (0,0) to
        // (10,0), moves land at x 5 and x 10 and the lift comes at frame+3. With 0 moves the loop
        // never divides, and the lift comes at frame+1.
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        at(frame + i, Phase::Moved, id, fromX + (toX - fromX) * t, fromY + (toY - fromY) * t);
    }
    return at(frame + moves + 1, Phase::Ended, id, toX, toY);
}

size_t ScriptedInput::feed(unsigned frame, engine::GLView& view) {
    // Steps of frames already passed were missed by the caller; they are dropped, not replayed
    // late, so a script never reorders.
    while (_next < _steps.size() && _steps[_next].frame < frame) {
        ++_next;
    }
    size_t fed = 0;
    for (; _next < _steps.size() && _steps[_next].frame == frame; ++_next, ++fed) {
        Step& step = _steps[_next];
        // The view's entry points take a count and parallel arrays, so each step is wrapped as a
        // batch of one.
        intptr_t ids[] = {step.id};
        float xs[] = {step.x};
        float ys[] = {step.y};
        switch (step.phase) {
            case Phase::Began:
                view.handleTouchesBegin(1, ids, xs, ys);
                break;
            case Phase::Moved:
                view.handleTouchesMove(1, ids, xs, ys);
                break;
            case Phase::Ended:
                view.handleTouchesEnd(1, ids, xs, ys);
                break;
            case Phase::Cancelled:
                view.handleTouchesCancel(1, ids, xs, ys);
                break;
        }
    }
    return fed;
}

unsigned ScriptedInput::lastFrame() const { return _steps.empty() ? 0 : _steps.back().frame; }

}  // namespace test_support
