/*
 * Builds the hall fixture. It redirects per-user directories into scratch, points DDZ_RESOURCES at
 * the build's resources, starts the GL engine on a test surface, and installs a fake view whose
 * design size equals its pixels. runHall() makes an IndexScene current and finds its LoginLayer.
 * Input and time are driven by hand, through tap() and advance().
 */
#include "tests/game/Login/HallTest.h"

#include <cstdlib>

#include "engine/app/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "game/Login/IndexScene.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/linux/Native_natv.h"
#include "tests/support/gl/GLTestContext.h"

namespace hall_test {

std::string resourceDirectory() { return DDZ_HALL_RESOURCES; }

void addMenu(engine::Node* parent, engine::MenuItem* item, int zOrder) {
    engine::Menu* menu = engine::Menu::create(item, nullptr);
    menu->setPosition(engine::Vec2::ZERO);
    parent->addChild(menu, zOrder);
}

void HallTest::SetUp() {
    scratch.useForEngineDirectories();
    // Set before the engine's own setup runs, so that setup already sees the resource root.
    setenv("DDZ_RESOURCES", DDZ_HALL_RESOURCES, 1);
    test_support::GLEngineTest::SetUp();
    ASSERT_NE(test_support::useGLTestSurface(static_cast<int>(kWidth), static_cast<int>(kHeight)),
              nullptr);
    view = test_support::FakeGLView::install(kWidth, kHeight, true);
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
    engine::FileUtils::getInstance()->addSearchPath("ui", false);
}

void HallTest::TearDown() {
    // Native_natv is released before the engine it belongs to is torn down.
    Native_natv::destroyInstance();
    test_support::GLEngineTest::TearDown();
}

LoginLayer* HallTest::hallOf(engine::Scene* scene) {
    if (scene == nullptr) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        // The hall layer is the first child of the first IndexScene child that has any children.
        if (dynamic_cast<IndexScene*>(child) == nullptr || child->getChildrenCount() == 0) continue;
        return dynamic_cast<LoginLayer*>(child->getChildren().at(0));
    }
    return nullptr;
}

LoginLayer* HallTest::runHall(bool firstStart, bool delayedLogin) {
    engine::Scene* scene = IndexScene::scene(firstStart, delayedLogin);
    test_support::runSceneNow(scene);
    return hallOf(scene);
}

void HallTest::tap(const engine::Vec2& point) {
    intptr_t ids[] = {1};
    float xs[] = {point.x};
    // The view's touches count y downward from the top while design points count upward, so a tap
    // at (100, 40) sends y = 600.
    float ys[] = {kHeight - point.y};
    view->handleTouchesBegin(1, ids, xs, ys);
    view->handleTouchesEnd(1, ids, xs, ys);
}

void HallTest::advance(float seconds) {
    // Frame by frame, as the director's loop gives the scheduler its time.
    constexpr float kFrame = 1.0f / 60.0f;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Stopping at half a frame rounds to the nearest frame count despite float drift: advance(0.5)
    // runs 30 updates, and advance(0.005) runs none.
    for (float left = seconds; left > kFrame / 2; left -= kFrame) scheduler->update(kFrame);
}

}  // namespace hall_test
