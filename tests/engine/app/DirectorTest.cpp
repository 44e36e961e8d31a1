/*
 * Checks the director as the object that lower layers reach through process-wide accessors, and
 * its projection maths on a 960 by 640 window. The first two tests call Director::getInstance and
 * destroyInstance directly. They check that DirectorServices, SceneServices, GroupCommand and
 * FontTextureSource hand out the live director's parts, and that these accessors stop doing so
 * once it is destroyed. The DirectorProjection fixture gets the director and installs a fake GL
 * view of that size before each test. Window size, eye distance and the point conversions all
 * follow from those numbers.
 */
#include "engine/app/Director.h"
#include "engine/core/DirectorServices.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/FontTextureSource.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneServices.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

namespace {

using engine::Director;
using engine::DirectorServices;
using engine::Mat4;
using Stack = Director::MatrixStackType;

TEST(Director, IsTheGLLayersSourceOfMatricesWhileItExists) {
    Director* director = Director::getInstance();
    Mat4 moved;
    Mat4::createTranslation(3.0f, 4.0f, 5.0f, &moved);
    Mat4 scaled;
    Mat4::createScale(2.0f, 2.0f, 1.0f, &scaled);
    // The matrices go in through the director only, so the equality checks below show that
    // DirectorServices reads the director's current stacks.
    director->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, moved);
    director->loadMatrix(Stack::MATRIX_STACK_PROJECTION, scaled);

    EXPECT_EQ(DirectorServices::get().getModelViewMatrix(), moved);
    EXPECT_EQ(DirectorServices::get().getProjectionMatrix(), scaled);

    // Counts added through the services land in the director's renderer; reading back exactly 2
    // and 12 means the renderer's counters were zero when this test began.
    DirectorServices::get().addDrawnBatches(2, 12);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 12);

    // A reset through the services clears the director's modelview stack to identity.
    DirectorServices::get().resetMatrixStack();
    EXPECT_EQ(director->getMatrix(Stack::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);

    // Gone with the director: the stand-in answers identity again.
    director->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, moved);
    // A non-identity matrix was just loaded, so the identity read afterwards comes from the
    // director being gone, not from an empty stack.
    Director::destroyInstance();
    EXPECT_EQ(DirectorServices::get().getModelViewMatrix(), Mat4::IDENTITY);
}

// Every seam a lower layer reaches the director through is filled while the director lives and
// emptied when it goes, so nothing made afterwards can find a dead director.
TEST(Director, FillsTheLowerLayersSeamsWhileItExists) {
    Director* director = Director::getInstance();
    ASSERT_NE(engine::SceneServices::get(), nullptr);
    // Each check compares pointers, so every seam must hand out the very object the director owns.
    EXPECT_EQ(engine::SceneServices::get()->getEventDispatcher(), director->getEventDispatcher());
    EXPECT_EQ(engine::GroupCommand::getDefaultRenderer(), director->getRenderer());
    EXPECT_EQ(engine::FontTextureSource::get(), director->getTextureCache());
    EXPECT_EQ(DirectorServices::get().getScheduler(), director->getScheduler());

    Director::destroyInstance();
    EXPECT_EQ(engine::SceneServices::get(), nullptr);
    EXPECT_EQ(engine::GroupCommand::getDefaultRenderer(), nullptr);
    EXPECT_EQ(engine::FontTextureSource::get(), nullptr);
    EXPECT_EQ(DirectorServices::get().getScheduler(), nullptr);
}

}  // namespace

// ---- projection numbers on the 960 × 640 design surface ----

namespace {

using engine::Vec2;

class DirectorProjection : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        director = Director::getInstance();
        // The view is installed after the director exists; every size, distance and converted
        // point in these tests derives from 960 by 640.
        test_support::FakeGLView::install(960.0f, 640.0f);
    }
    Director* director = nullptr;
};

TEST_F(DirectorProjection, EyeDistanceAndFarPlaneFollowTheWindowHeight) {
    // An eye distance of 553.35 is about 0.865 of the 640 height, and the far plane lies 320, half
    // the height, beyond it.
    EXPECT_NEAR(director->getDefaultEyeZ(), 553.35f, 0.01f);
    EXPECT_NEAR(director->getZFar(), 873.35f, 0.01f);
    EXPECT_EQ(director->getWinSize(), engine::Size(960.0f, 640.0f));
}

TEST_F(DirectorProjection, ConvertToGLFlipsTheViewPointIn2DAndNearlySoIn3D) {
    struct Case {
        Director::Projection projection;
        Vec2 view;
        Vec2 gl;
        float tolerance;
    };
    // In 2D the y axis is flipped about the window: view (0,0) maps to GL (0,640), and the centre
    // (480,320) stays put. In 3D the perspective moves a corner by under a pixel, so those cases
    // use a wider tolerance.
    const Case cases[] = {
        {Director::Projection::_2D, Vec2(0, 0), Vec2(0, 640), 1e-3f},
        {Director::Projection::_2D, Vec2(480, 320), Vec2(480, 320), 1e-3f},
        {Director::Projection::_2D, Vec2(960, 640), Vec2(960, 0), 1e-3f},
        {Director::Projection::_3D, Vec2(0, 0), Vec2(0.79f, 639.47f), 0.02f},
        {Director::Projection::_3D, Vec2(480, 320), Vec2(480, 320), 1e-2f},
    };
    for (const Case& c : cases) {
        director->setProjection(c.projection);
        const Vec2 gl = director->convertToGL(c.view);
        EXPECT_NEAR(gl.x, c.gl.x, c.tolerance) << static_cast<int>(c.projection);
        EXPECT_NEAR(gl.y, c.gl.y, c.tolerance) << static_cast<int>(c.projection);
        // In both projections convertToUI must undo convertToGL to within 0.05.
        const Vec2 back = director->convertToUI(gl);
        EXPECT_NEAR(back.x, c.view.x, 0.05f);
        EXPECT_NEAR(back.y, c.view.y, 0.05f);
    }
}

TEST_F(DirectorProjection, ChangingTheProjectionTellsListenersAndReinitsTheDefaultCamera) {
    int told = 0;
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [&told](engine::EventCustom*) { ++told; });
    // The scene is made before either switch, so its default camera can only be moved by the
    // projection change itself.
    engine::Scene* scene = engine::Scene::create();
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(told, 1);
    // A 2D projection puts the default camera at the origin; 3D puts it over the window centre
    // (480,320) at the eye distance.
    EXPECT_EQ(scene->getDefaultCamera()->getPosition3D(), engine::Vec3(0, 0, 0));
    director->setProjection(Director::Projection::_3D);
    EXPECT_EQ(told, 2);
    const engine::Vec3 eye = scene->getDefaultCamera()->getPosition3D();
    EXPECT_FLOAT_EQ(eye.x, 480.0f);
    EXPECT_FLOAT_EQ(eye.y, 320.0f);
    EXPECT_NEAR(eye.z, 553.35f, 0.01f);
}

TEST_F(DirectorProjection, PushLoadPopLeavesTheMatrixFromBeforeThePush) {
    const Mat4 before = director->getMatrix(Stack::MATRIX_STACK_MODELVIEW);
    Mat4 moved;
    Mat4::createTranslation(1.0f, 2.0f, 3.0f, &moved);
    // pushMatrix keeps the current top so that popMatrix can bring it back after the load has
    // replaced it.
    director->pushMatrix(Stack::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, moved);
    EXPECT_EQ(director->getMatrix(Stack::MATRIX_STACK_MODELVIEW), moved);
    director->popMatrix(Stack::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director->getMatrix(Stack::MATRIX_STACK_MODELVIEW), before);
}

TEST_F(DirectorProjection, StartsWithTheDefaultSettings) {
    // These hold only before the first frame: mainLoop has not run, so the frame count is still
    // zero.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_FLOAT_EQ(director->getSecondsPerFrame(), 1.0f);
    EXPECT_EQ(director->getTotalFrames(), 0u);
}

}  // namespace
