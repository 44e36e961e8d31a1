// The stand-in scene and camera: a scene's default camera, cameras registering as they
// enter and leave, their render order, and removeAllChildren keeping the default camera.

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <vector>

namespace engine {
namespace {

class SceneCameras : public test_support::EngineTest {
  protected:
    // A pool owned by the fixture, present while each test runs, for the objects made by create().
    AutoreleasePool _pool{"scene test"};
};

// Cameras are listed only while the scene is on stage, sorted by depth: behind at -1, then the
// default camera, then front at 3. Changing a depth re-sorts at once, so front at -2 moves first;
// removing a camera drops it, and onExit empties the list.
TEST_F(SceneCameras, CamerasJoinTheSceneAsTheyEnterInRenderOrder) {
    Scene* scene = Scene::create();
    Camera* defaultCamera = scene->getDefaultCamera();
    ASSERT_NE(defaultCamera, nullptr);
    EXPECT_EQ(defaultCamera->getParent(), scene);
    EXPECT_TRUE(scene->getCameras().empty());  // only once it enters

    Camera* behind = Camera::create();
    behind->setDepth(-1);
    Camera* front = Camera::create();
    front->setDepth(3);
    scene->addChild(front);
    scene->addChild(behind);
    scene->onEnter();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{behind, defaultCamera, front}));

    front->setDepth(-2);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{front, behind, defaultCamera}));
    behind->removeFromParent();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{front, defaultCamera}));
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
}

// removeAllChildren spares the default camera, which stays the only child and the only registered
// camera.
TEST_F(SceneCameras, RemoveAllChildrenKeepsTheDefaultCamera) {
    Scene* scene = Scene::create();
    scene->addChild(Node::create());
    scene->onEnter();
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{scene->getDefaultCamera()});
    scene->onExit();
}

// The scene's content size comes from the installed 960 × 640 view.
TEST_F(SceneCameras, SceneTakesTheWindowSizeAndDescribesItself) {
    test_support::FakeGLView::install(960.0f, 640.0f);
    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(960.0f, 640.0f));
    scene->setTag(4);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 4>");
}

// With no rotation, depth is camera z minus object z: 100 - 40 = 60, then 50 - 40 = 10 after the
// move, and 50 - 80 = -30 for a point behind the camera; x and y play no part.
TEST_F(SceneCameras, DepthInViewFollowsTheCameraAsItMoves) {
    Camera* camera = Camera::create();
    camera->setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
    camera->setPosition3D(Vec3(0.0f, 0.0f, 100.0f));
    Mat4 object;
    Mat4::createTranslation(30.0f, -20.0f, 40.0f, &object);
    EXPECT_FLOAT_EQ(camera->getDepthInView(object), 60.0f);

    // A second reading after a move must not come from a stale view.
    camera->setPosition3D(Vec3(0.0f, 0.0f, 50.0f));
    EXPECT_FLOAT_EQ(camera->getDepthInView(object), 10.0f);
    Mat4::createTranslation(0.0f, 0.0f, 80.0f, &object);
    EXPECT_FLOAT_EQ(camera->getDepthInView(object), -30.0f);  // behind the camera
}

}  // namespace
}  // namespace engine
