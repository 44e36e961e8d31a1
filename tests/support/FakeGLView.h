#pragma once
// A GL view for tests: no window, no surface of its own. Its frame is the size it is given;
// it reports GL ready only when told to (the test then has the shared headless context
// current), counts the polls and swaps the director makes, and can run a hook at each.
//
// `install` makes one, hands it to the director and returns it (the director retains it).

#include "engine/scene/GLView.h"

#include <functional>

namespace engine {
class Scene;
}

namespace test_support {

class FakeGLView : public engine::GLView {
  public:
    // A view of width × height pixels with the design resolution the same, installed in the
    // shared director. glReady: the test's GL context is current and may take GL calls.
    static FakeGLView* install(float width, float height, bool glReady = false);

    void end() override { release(); }
    bool isOpenGLReady() override { return _glReady; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override { _keyboardOpen = open; }
    void pollEvents() override;

    int polls = 0;
    int swaps = 0;
    std::function<void()> onPoll;
    std::function<void()> onSwap;
    bool keyboardOpen() const { return _keyboardOpen; }

  private:
    explicit FakeGLView(bool glReady) : _glReady(glReady) {}

    bool _glReady = false;
    bool _keyboardOpen = false;
};

// Makes `scene` the running scene now (it enters at once), instead of at the next frame: the
// director's runWithScene or replaceScene, then its scene switch.
void runSceneNow(engine::Scene* scene);

}  // namespace test_support
