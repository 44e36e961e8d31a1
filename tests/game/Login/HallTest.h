#pragma once
// The hall's tests run on the shared headless GL context with a 960 × 640 fake view (design
// points are the view's pixels), the program's generated resources (art and scene files)
// as the resource root with the search path "ui", and the per-user directories in a scratch
// directory. tap() sends one finger down and up through the view, as a window's mouse would.

#include <string>

#include "engine/core/Geometry.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/ScratchDirectory.h"

namespace engine {
class Scene;
}
class LoginLayer;
namespace engine {
class MenuItem;
}

namespace hall_test {

constexpr float kWidth = 960.0f;
constexpr float kHeight = 640.0f;

class HallTest : public test_support::GLEngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new hall scene (IndexScene::scene), made the running scene now; its hall layer, or
    // null when the scene file was not read.
    LoginLayer* runHall(bool firstStart = true, bool delayedLogin = false);
    // The hall layer of a scene made by IndexScene::scene, or null.
    static LoginLayer* hallOf(engine::Scene* scene);

    // One touch down and up at a point in design points.
    void tap(const engine::Vec2& point);
    // Advances the scheduler (timers, actions) by `seconds`, a sixtieth of a second at a time.
    void advance(float seconds);

    test_support::ScratchDirectory scratch;
    test_support::FakeGLView* view = nullptr;
};

// Adds a menu at the parent's origin holding the item (items are placed in parent points).
void addMenu(engine::Node* parent, engine::MenuItem* item, int zOrder = 0);

// The program's resource directory (where the build wrote the art and scene files).
std::string resourceDirectory();

}  // namespace hall_test
