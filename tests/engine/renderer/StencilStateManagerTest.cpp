/*
 * Exercises StencilStateManager on a real GL test surface, always in the order onBeforeVisit, draw
 * the clipping shape, onAfterDrawStencil, draw the content, onAfterVisit, then checks the
 * read-back pixels and the GL stencil and depth state. Nested managers are opened and closed in
 * stack order, inner inside outer, and the static stencil layer goes back to -1 once both are
 * closed. Tests that set GL state themselves put it back to GL's defaults before they end, so the
 * next test starts from known state.
 */
#include "engine/renderer/StencilStateManager.h"

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/DirectorServices.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/CountingDirectorServices.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::GLProgram;
using engine::StencilStateManager;
using test_support::Rgba;
using test_support::RgbaImage;

constexpr int kSize = test_support::kGLTestSurfaceSize;
constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kGreen = {0, 255, 0, 255};
constexpr Rgba kRed = {255, 0, 0, 255};

// Counts what the stencil manager reports to the frame statistics.
class StencilStateManagerTest : public test_support::GLTest {
  protected:
    // Blending ONE, ZERO makes each draw replace the pixel outright, so expected colours are
    // exact. Invalidating the state cache first makes the engine issue its GL calls again rather
    // than trust values cached before this test.
    void SetUp() override {
        GLTest::SetUp();
        engine::RenderState::initialize();
        engine::GL::invalidateStateCache();
        engine::GL::blendFunc(GL_ONE, GL_ZERO);
    }
    void TearDown() override { test_support::EngineContext::tearDown(true); }

    // A rectangle in pixels [x0, x1) × [y0, y1) of the surface, in a flat colour.
    void drawRect(int x0, int y0, int x1, int y1, Rgba colour) {
        GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(
            GLProgram::SHADER_NAME_POSITION_U_COLOR);
        ASSERT_NE(program, nullptr);
        program->use();
        program->setUniformsForBuiltins(engine::Mat4::IDENTITY, engine::Mat4::IDENTITY);
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), colour.r / 255.0f,
                                          colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
        // Maps a pixel edge to clip space with identity matrices: pixel 0 becomes -1, kSize
        // becomes +1 and kSize / 2 becomes 0.
        auto clip = [](int pixel) { return pixel * 2.0f / kSize - 1.0f; };
        // Corners in triangle-strip order: (x0, y0), (x1, y0), (x0, y1), (x1, y1), which is two
        // triangles covering the rectangle.
        const GLfloat corners[] = {clip(x0), clip(y0), clip(x1), clip(y0),
                                   clip(x0), clip(y1), clip(x1), clip(y1)};
        engine::GL::enableVertexAttribs(engine::GL::VERTEX_ATTRIB_FLAG_POSITION);
        engine::gles::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        engine::gles::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Counts the draw batches and vertices the engine reports to it; only the full-screen quad
    // test reads these counts.
    test_support::CountingDirectorServices director;
};

// Reads one GL integer state value; if the query writes nothing the result is 0.
GLint integer(GLenum name) {
    GLint value = 0;
    engine::gles::getIntegerv(name, &value);
    return value;
}

// Outer clips to [8, 40)² and inner to [24, 56)². Green may appear only inside the outer square,
// and red only where both squares overlap, [24, 40)². The red clipping shapes themselves must
// leave no colour.
TEST_F(StencilStateManagerTest, NestedClippingDrawsOnlyInsideBothShapes) {
    StencilStateManager outer;
    StencilStateManager inner;
    outer.onBeforeVisit();
    drawRect(8, 8, 40, 40, kRed);  // outer shape: writes the stencil only
    outer.onAfterDrawStencil();
    drawRect(0, 0, kSize, kSize, kGreen);  // outer content
    inner.onBeforeVisit();
    drawRect(24, 24, 56, 56, kRed);  // inner shape
    inner.onAfterDrawStencil();
    drawRect(0, 0, kSize, kSize, kRed);  // inner content
    inner.onAfterVisit();
    outer.onAfterVisit();

    RgbaImage expected(kSize, kSize, kClear);
    expected.fill(8, 8, 40, 40, kGreen);
    expected.fill(24, 24, 40, 40, kRed);
    EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, kSize, kSize), expected, 2,
                                          "StencilStateManager.NestedClipping"));
    // Once both levels are closed the shared layer counter is back to -1, its value with no level
    // open.
    EXPECT_EQ(StencilStateManager::getStencilLayer(), -1);
}

// With inversion the content shows everywhere except inside the shape, and the green shape itself
// leaves that square clear.
TEST_F(StencilStateManagerTest, InvertedLevelDrawsOutsideTheShape) {
    StencilStateManager clipping;
    clipping.setInverted(true);
    clipping.onBeforeVisit();
    drawRect(16, 16, 48, 48, kGreen);
    clipping.onAfterDrawStencil();
    drawRect(0, 0, kSize, kSize, kRed);
    clipping.onAfterVisit();

    RgbaImage expected(kSize, kSize, kRed);
    expected.fill(16, 16, 48, 48, kClear);
    EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, kSize, kSize), expected, 2,
                                          "StencilStateManager.Inverted"));
}

// Each level writes only its own bit, 1 << layer. Outer is layer 0 and inner layer 1, so inner's
// write mask is 2. After the shape is drawn the test is EQUAL against a reference and mask
// covering every open level's bit, so inner needs 0b11 = 3.
TEST_F(StencilStateManagerTest, LevelsUseOneBitEachAndRestoreTheSavedState) {
    // Non-default stencil state, set before any level opens, so the checks after closing show it
    // was saved and restored.
    engine::gles::stencilFunc(GL_LEQUAL, 7, 0x0F);
    engine::gles::stencilOp(GL_INCR, GL_DECR, GL_INVERT);
    engine::gles::stencilMask(0x3C);

    StencilStateManager outer;
    StencilStateManager inner;
    outer.onBeforeVisit();
    EXPECT_EQ(StencilStateManager::getStencilLayer(), 0);
    outer.onAfterDrawStencil();
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 1);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 1);
    inner.onBeforeVisit();
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 2);
    inner.onAfterDrawStencil();
    EXPECT_EQ(integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 3);
    inner.onAfterVisit();
    outer.onAfterVisit();

    EXPECT_EQ(StencilStateManager::getStencilLayer(), -1);
    EXPECT_EQ(engine::gles::isEnabled(GL_STENCIL_TEST), GL_FALSE);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 7);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_INCR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_INVERT);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x3C);
    // Back to GL's initial stencil state so later tests do not inherit these values.
    engine::gles::stencilFunc(GL_ALWAYS, 0, ~0u);
    engine::gles::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    engine::gles::stencilMask(~0u);
}

// The shape pass turns depth writes off both in GL and in the default RenderState block, and
// onAfterDrawStencil brings back the earlier GL_TRUE in both places.
TEST_F(StencilStateManagerTest, DepthWritesAreOffForTheShapeAndRecordedOnTheDefaultBlock) {
    engine::gles::depthMask(GL_TRUE);
    StencilStateManager clipping;
    clipping.onBeforeVisit();
    GLboolean writing = GL_TRUE;
    engine::gles::getBooleanv(GL_DEPTH_WRITEMASK, &writing);
    EXPECT_EQ(writing, GL_FALSE);
    EXPECT_FALSE(engine::RenderState::StateBlock::getDefaultState()->isDepthWrite());
    clipping.onAfterDrawStencil();
    engine::gles::getBooleanv(GL_DEPTH_WRITEMASK, &writing);
    EXPECT_EQ(writing, GL_TRUE);
    EXPECT_TRUE(engine::RenderState::StateBlock::getDefaultState()->isDepthWrite());
    clipping.onAfterVisit();
    // Depth writes are returned to GL's initial value before the test ends.
    engine::gles::depthMask(GL_FALSE);
}

TEST_F(StencilStateManagerTest, FullScreenQuadCountsOneBatchOfFourVertices) {
    StencilStateManager clipping;
    // Records every GL call made while it is alive; count() matches a call name and its argument
    // text.
    engine::GLRecorder recorder;
    clipping.drawFullScreenQuadClearStencil();
    EXPECT_EQ(director.batches, 1);
    EXPECT_EQ(director.vertices, 4);
    EXPECT_EQ(recorder.count("glDrawArrays", std::to_string(GL_TRIANGLE_FAN) + ", 0, 4"), 1);
}

}  // namespace
