// The full scene on the shared headless context: passes per camera in render order, the
// background brushes and the GL state they leave, the physics debug pass, and colour layers
// read back from a real frame.

#include "engine/app/Director.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraBackgroundDepthBrush.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Physics3DWorld.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/GLEngineTest.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

#include <vector>

namespace engine {
namespace {

constexpr int kSize = test_support::kGLTestSurfaceSize;

using SceneRender = test_support::DirectorViewTest;

// Notes the camera visiting it each time it draws.
class CameraSpy : public Node {
  public:
    static CameraSpy* create(std::vector<Camera*>* seen) {
        auto* node = new CameraSpy(seen);
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override {
        _seen->push_back(Camera::getVisitingCamera());
    }

  private:
    explicit CameraSpy(std::vector<Camera*>* seen) : _seen(seen) {}
    std::vector<Camera*>* _seen;
};

TEST_F(SceneRender, EachVisibleCameraRendersTheTreeInRenderOrder) {
    Scene* scene = Scene::create();
    Camera* late = Camera::create();
    late->setDepth(1);
    Camera* early = Camera::create();
    early->setDepth(-1);
    Camera* hidden = Camera::create();
    hidden->setVisible(false);
    scene->addChild(late);
    scene->addChild(early);
    scene->addChild(hidden);
    std::vector<Camera*> seen;
    scene->addChild(CameraSpy::create(&seen));
    test_support::runSceneNow(scene);

    scene->render(director->getRenderer());
    EXPECT_EQ(seen, (std::vector<Camera*>{early, scene->getDefaultCamera(), late}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

TEST_F(SceneRender, DefaultCameraProjectsAndUnprojectsThe2DWindow) {
    test_support::FakeGLView::install(960.0f, 640.0f, true);
    director->setProjection(Director::Projection::_2D);
    Scene* scene = Scene::create();
    test_support::runSceneNow(scene);
    Camera* camera = Camera::getDefaultCamera();
    ASSERT_EQ(camera, scene->getDefaultCamera());
    const Vec2 screen = camera->project(Vec3(480, 320, 0));
    EXPECT_NEAR(screen.x, 480.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 320.0f, 1e-3f);
    const Vec3 world = camera->unproject(Vec3(480, 320, 0));
    EXPECT_NEAR(world.x, 480.0f, 1e-3f);
    EXPECT_NEAR(world.y, 320.0f, 1e-3f);

    director->setProjection(Director::Projection::_3D);
    const Vec3 eye = camera->getPosition3D();
    EXPECT_NEAR(eye.z, director->getDefaultEyeZ(), 1e-3f);
    // A point on the design surface lands where the 2D camera put it.
    const Vec2 corner = camera->project(Vec3(960, 640, 0));
    EXPECT_NEAR(corner.x, 960.0f, 2.0f);
    EXPECT_NEAR(corner.y, 640.0f, 2.0f);
}

TEST_F(SceneRender, ViewportInPointsBecomesTheCamerasDefaultViewport) {
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    view->setViewPortInPoints(10, 20, 100, 50);
    const Viewport& vp = Camera::getDefaultViewport();
    EXPECT_FLOAT_EQ(vp.left, 98.0f);
    EXPECT_FLOAT_EQ(vp.bottom, 20.0f);
    EXPECT_FLOAT_EQ(vp.width, 100.0f);
    EXPECT_FLOAT_EQ(vp.height, 50.0f);
    GLint box[4] = {};
    gles::getIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 98);
    EXPECT_EQ(box[2], 100);

    view->setScissorInPoints(10, 20, 100, 50);
    const Rect scissor = view->getScissorRect();
    EXPECT_FLOAT_EQ(scissor.origin.x, 10.0f);
    EXPECT_FLOAT_EQ(scissor.size.width, 100.0f);
}

struct DepthState {
    bool test;
    GLint func;
    GLboolean mask;
};

DepthState readDepthState() {
    DepthState state{gles::isEnabled(GL_DEPTH_TEST) != GL_FALSE, 0, GL_FALSE};
    gles::getIntegerv(GL_DEPTH_FUNC, &state.func);
    gles::getBooleanv(GL_DEPTH_WRITEMASK, &state.mask);
    return state;
}

TEST_F(SceneRender, DepthBrushLeavesColourAndRestoresTheDepthState) {
    const DepthState before[] = {{false, GL_LEQUAL, GL_FALSE}, {true, GL_GREATER, GL_TRUE}};
    for (const DepthState& state : before) {
        gles::clearColor(0.2f, 0.4f, 0.6f, 1.0f);
        gles::clear(GL_COLOR_BUFFER_BIT);
        if (state.test) {
            gles::enable(GL_DEPTH_TEST);
        } else {
            gles::disable(GL_DEPTH_TEST);
        }
        gles::depthFunc(static_cast<GLenum>(state.func));
        gles::depthMask(state.mask);
        const test_support::RgbaImage colourBefore = test_support::readPixels(0, 0, kSize, kSize);

        Camera* camera = Camera::create();
        ASSERT_EQ(camera->getBackgroundBrush()->getBrushType(),
                  CameraBackgroundBrush::BrushType::DEPTH);
        camera->clearBackground();

        const DepthState after = readDepthState();
        EXPECT_EQ(after.test, state.test);
        EXPECT_EQ(after.func, state.func);
        EXPECT_EQ(after.mask, state.mask);
        EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, kSize, kSize),
                                              colourBefore, 0, "depth_brush_colour"));
    }
}

// Draws a green quad over the current viewport at normalised depth z, depth-tested with
// GL_LESS and no depth writes: a pixel turns green exactly where the depth buffer holds more
// than z's window depth.
// A green quad over the whole viewport at normalised z, drawn with the given depth test and
// depth writes.
void drawQuadAt(float z, GLenum depthFunc, GLboolean depthWrites) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    state->setUniformFloat("depth", z);
    state->apply(Mat4::IDENTITY);
    const GLfloat positions[] = {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
    const GLubyte colours[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                              positions);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0,
                              colours);
    gles::enable(GL_DEPTH_TEST);
    gles::depthFunc(depthFunc);
    gles::depthMask(depthWrites);
    gles::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gles::disable(GL_DEPTH_TEST);
}

// Green where the depth buffer is beyond z; depth left as it is.
void drawDepthProbe(float z) { drawQuadAt(z, GL_LESS, GL_FALSE); }

// Black colour, depth 0 (window) everywhere, full viewport, no scissor.
void resetSurface() {
    gles::disable(GL_SCISSOR_TEST);
    gles::viewport(0, 0, kSize, kSize);
    gles::depthMask(GL_TRUE);
    gles::clearColor(0, 0, 0, 1);
    gles::clearDepthf(0.0f);
    gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gles::clearDepthf(1.0f);
}

bool isGreen(const test_support::Rgba& pixel) { return pixel.g > 200 && pixel.r < 50; }

// The depth brush writes what a full-screen quad at its depth would: the window depth of that
// z, only inside the viewport (and the scissor box), nothing for a z beyond the far plane.
TEST_F(SceneRender, DepthBrushWritesItsDepthInsideTheViewportAndScissorOnly) {
    struct Case {
        const char* name;
        float brushDepth;
        float probeDepth;
        bool scissor;
        bool passInside;  // the probe passes where the brush wrote
    };
    const Case cases[] = {
        {"far", 1.0f, 0.9f, false, true},
        {"middle, probe behind", 0.0f, 0.1f, false, false},
        {"middle, probe in front", 0.0f, -0.1f, false, true},
        {"near half", -0.5f, -0.6f, false, true},
        {"scissored", 1.0f, 0.9f, true, true},
        {"beyond the far plane", 1.5f, 0.9f, false, false},
    };
    const int half = kSize / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSurface();
        CameraBackgroundDepthBrush* brush = CameraBackgroundDepthBrush::create(c.brushDepth);
        ASSERT_NE(brush, nullptr);
        // The camera's viewport is the left half; the scissor box the bottom half.
        gles::viewport(0, 0, half, kSize);
        if (c.scissor) {
            gles::enable(GL_SCISSOR_TEST);
            gles::scissor(0, 0, kSize, half);
        }
        GLfloat clearDepthBefore = 0;
        gles::getFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepthBefore);
        brush->drawBackground(nullptr);

        EXPECT_EQ(gles::isEnabled(GL_SCISSOR_TEST) != GL_FALSE, c.scissor);
        GLint box[4] = {};
        gles::getIntegerv(GL_SCISSOR_BOX, box);
        if (c.scissor) {
            EXPECT_EQ(box[3], half);
        }
        GLfloat clearDepthAfter = 0;
        gles::getFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepthAfter);
        EXPECT_EQ(clearDepthAfter, clearDepthBefore);
        EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR));

        gles::disable(GL_SCISSOR_TEST);
        gles::viewport(0, 0, kSize, kSize);
        drawDepthProbe(c.probeDepth);
        const test_support::RgbaImage image = test_support::readPixels(0, 0, kSize, kSize);
        const bool insideWritten = isGreen(image.at(half / 2, half / 2));
        EXPECT_EQ(insideWritten, c.passInside);
        // Outside the viewport the depth stays 0, which no probe passes.
        EXPECT_FALSE(isGreen(image.at(half + half / 2, half / 2))) << "right of the viewport";
        if (c.scissor) {
            EXPECT_FALSE(isGreen(image.at(half / 2, half + half / 2))) << "above the scissor box";
        } else {
            EXPECT_EQ(isGreen(image.at(half / 2, half + half / 2)), c.passInside);
        }
    }
}

// Right after a clear to the far plane the brush has nothing to write and clears nothing; once
// a draw wrote depth (here a quad at the near plane) it writes its depth again.
TEST_F(SceneRender, DepthBrushClearsOnlyWhenSomethingWroteDepthSinceTheFrameClear) {
    gles::disable(GL_SCISSOR_TEST);
    gles::viewport(0, 0, kSize, kSize);
    gles::depthMask(GL_TRUE);
    gles::clearDepthf(1.0f);
    gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CameraBackgroundDepthBrush* brush = CameraBackgroundDepthBrush::create(1.0f);
    ASSERT_NE(brush, nullptr);

    engine::GLRecorder recorder;
    brush->drawBackground(nullptr);
    EXPECT_EQ(recorder.count("glClear"), 0);

    // Something in the frame writes depth (and no colour) at the near plane.
    gles::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawQuadAt(-1.0f, GL_ALWAYS, GL_TRUE);
    gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    drawDepthProbe(0.9f);
    EXPECT_FALSE(isGreen(test_support::readPixels(0, 0, kSize, kSize).at(kSize / 2, kSize / 2)))
        << "the draw left depth at the near plane";

    brush->drawBackground(nullptr);
    EXPECT_EQ(recorder.count("glClear", std::to_string(GL_DEPTH_BUFFER_BIT)), 1);
    drawDepthProbe(0.9f);
    EXPECT_TRUE(isGreen(test_support::readPixels(0, 0, kSize, kSize).at(kSize / 2, kSize / 2)));
    EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneRender, CamerasWithAFrameBufferSortByItsIdAndTakeTheirViewportFromItsSize) {
    Scene* scene = Scene::create();
    Camera* screen = scene->getDefaultCamera();
    Camera* offscreen = Camera::create();
    scene->addChild(offscreen);
    test_support::runSceneNow(scene);
    ASSERT_EQ(scene->getCameras(), (std::vector<Camera*>{screen, offscreen}));

    // A buffer without a GL name of its own has id byte 0: below the screen's 127.
    auto* buffer = new experimental::FrameBuffer();
    buffer->setSize(64, 32);
    offscreen->setFrameBufferObject(buffer);
    buffer->release();
    offscreen->setDepth(5);
    EXPECT_EQ(offscreen->getRenderOrder(), 5);
    EXPECT_EQ(screen->getRenderOrder(), 127 * 256);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{offscreen, screen}));

    offscreen->setViewport(Viewport(0.5f, 0.25f, 0.5f, 0.5f));
    offscreen->apply();
    GLint box[4] = {};
    gles::getIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 32);
    EXPECT_EQ(box[1], 8);
    EXPECT_EQ(box[2], 32);
    EXPECT_EQ(box[3], 16);
    GLint bound = -1;
    gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer->getFBO());

    // Back to the screen: the default frame buffer and the default viewport.
    offscreen->setFrameBufferObject(nullptr);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{screen, offscreen}));
    offscreen->apply();
    gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound),
              experimental::FrameBuffer::getOrCreateDefaultFBO(view)->getFBO());
    gles::getIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[2], static_cast<GLint>(Camera::getDefaultViewport().width));
}

class CountingWorld : public Physics3DWorld {
  public:
    void stepSimulate(float) override { ++steps; }
    bool isDebugDrawEnabled() const override { return true; }
    void debugDraw(Renderer*) override { ++draws; }
    int steps = 0;
    int draws = 0;
};

// No debug camera and no visible default-flag camera: there is no view to draw the debug
// lines in, so the pass is skipped instead of reading a camera that is not there.
TEST_F(SceneRender, PhysicsDebugPassWithoutAnyCameraIsSkipped) {
    Scene* scene = Scene::create();
    auto* world = new CountingWorld();
    scene->setPhysics3DWorld(world);
    world->release();
    scene->getDefaultCamera()->setVisible(false);
    test_support::runSceneNow(scene);
    scene->stepPhysicsAndNavigation(0.016f);
    scene->render(director->getRenderer());
    EXPECT_EQ(world->steps, 1);
    EXPECT_EQ(world->draws, 0);

    scene->getDefaultCamera()->setVisible(true);
    scene->render(director->getRenderer());
    EXPECT_EQ(world->draws, 1);
}

// A frame of the director with the layers over the whole 64 × 64 surface, 2D projection.
class LayerFrame : public SceneRender {
  protected:
    test_support::RgbaImage drawFrame(Node* layer) {
        director->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        director->mainLoop();
        return test_support::readPixels(0, 0, kSize, kSize);
    }
    static void expectNear(test_support::Rgba actual, test_support::Rgba expected, int tolerance) {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
        EXPECT_NEAR(actual.a, expected.a, tolerance);
    }
};

TEST_F(LayerFrame, LayerColorFillsTheWindowWithItsColour) {
    const test_support::RgbaImage image = drawFrame(LayerColor::create(Color4B(0, 255, 0, 255)));
    for (auto corner :
         {std::pair<int, int>{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}}) {
        expectNear(image.at(corner.first, corner.second), {0, 255, 0, 255}, 0);
    }
}

TEST_F(LayerFrame, LayerGradientRunsFromTheStartColourAtTheTopToTheEndAtTheBottom) {
    const test_support::RgbaImage image =
        drawFrame(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));
    // Read-back rows start at the bottom of the surface.
    constexpr int kTolerance = 8;
    expectNear(image.at(0, 0), {0, 0, 255, 255}, kTolerance);
    expectNear(image.at(kSize - 1, 0), {0, 0, 255, 255}, kTolerance);
    expectNear(image.at(0, kSize - 1), {255, 0, 0, 255}, kTolerance);
    expectNear(image.at(kSize - 1, kSize - 1), {255, 0, 0, 255}, kTolerance);
    expectNear(image.at(kSize / 2, kSize / 2), {128, 0, 128, 255}, kTolerance);
}

TEST_F(LayerFrame, DiagonalGradientCornersTakeTheirOwnMixes) {
    LayerGradient* gradient =
        LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255), Vec2(1, 0));
    const Color4F* corners = gradient->getSquareColors();
    // Along +x: the left corners show the start colour, the right ones the end colour.
    EXPECT_NEAR(corners[0].r, 1.0f, 1e-5f);
    EXPECT_NEAR(corners[1].r, 0.0f, 1e-5f);
    EXPECT_NEAR(corners[2].r, 1.0f, 1e-5f);
    EXPECT_NEAR(corners[3].r, 0.0f, 1e-5f);
    gradient->setVector(Vec2(0, 0));  // no direction: a solid layer in the start colour
    EXPECT_NEAR(gradient->getSquareColors()[3].r, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
