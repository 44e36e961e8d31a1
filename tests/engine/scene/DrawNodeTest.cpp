/*
 * Tests DrawNode's three vertex buffers (triangles, lines and points): their starting capacities,
 * growth, vertices per shape, colour conversion and clearing. Drawing is checked through a
 * Renderer on the headless GL context. Every test runs twice through the bool parameter: once with
 * vertex array objects, and once with the context claiming none, so attributes are pointed at each
 * draw. GLRecorder counts GL calls by name, which lets the tests check how many draws, uploads and
 * attribute setups one visit costs.
 */
#include "engine/core/Configuration.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/DrawNode.h"

#include <gtest/gtest.h>

#include "tests/support/GLEngineTest.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"
#include "tests/support/gl/RenderTestSupport.h"

#include <string>

using namespace engine;

namespace {

const Color4F kRed(1, 0, 0, 1);
const Color4F kBlue(0, 0, 1, 1);
const Color4F kClear(0, 0, 0, 0);

// The engine with the headless GL context; with the parameter false the context claims no
// vertex array objects, so the node points its attributes into the buffers at every draw.
class DrawNodeTest : public test_support::GLEngineTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The parameter is inverted into the pretend flag, so true keeps VAOs. The state cache is
    // invalidated so GL state cached by earlier tests is not taken as already set.
    void SetUp() override {
        GLEngineTest::SetUp();
        test_support::pretendNoVertexArrayObjects(!GetParam());
        GL::invalidateStateCache();
    }
    // The pretend flag is reset so later suites see vertex array objects again.
    void TearDown() override {
        test_support::pretendNoVertexArrayObjects(false);
        GLEngineTest::TearDown();
    }

    // The node's commands for one visit with the identity transform.
    static void drawOnce(DrawNode* node, Renderer& renderer) {
        // The surface is cleared to transparent black so readback only shows what this visit drew.
        gles::clearColor(0, 0, 0, 0);
        gles::clear(GL_COLOR_BUFFER_BIT);
        node->visit(&renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer.render();
    }
};

// Instance names are VertexArrays for true and ClientPointers for false.
INSTANTIATE_TEST_SUITE_P(UploadPaths, DrawNodeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("VertexArrays")
                                                : std::string("ClientPointers");
                         });

// The starting capacities are 512 triangle, 64 point and 256 line vertices. The configuration's
// VAO report must match the parameter, which proves the pretend flag took hold. An empty node
// issues no glDrawArrays.
TEST_P(DrawNodeTest, FreshNodeHasItsStartingRoomAndIssuesNoCommand) {
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Configuration::getInstance()->supportsShareableVAO(), GetParam());
    EXPECT_EQ(node->getBufferCapacity(), 512);
    EXPECT_EQ(node->getBufferCapacityGLPoint(), 64);
    EXPECT_EQ(node->getBufferCapacityGLLine(), 256);
    Renderer renderer;
    renderer.initGLView();
    GLRecorder recorder;
    node->visit(&renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    EXPECT_EQ(recorder.count("glDrawArrays"), 0);
}

// The square's fill is 2 triangles, or 6 vertices. A border adds 24 vertices (8 triangles) only
// when both its width and its alpha are above zero. A transparent or zero-width border adds
// nothing.
TEST_P(DrawNodeTest, PolygonVertexCountsWithAndWithoutBorder) {
    const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        float width;
        Color4F border;
        int vertices;
    };
    const Case cases[] = {
        {"no border", 0, kClear, 6},
        {"opaque border", 1, kBlue, 30},
        {"transparent border", 1, kClear, 6},
        {"zero width", 0, kBlue, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawNode* node = DrawNode::create();
        node->drawPolygon(square, 4, kRed, c.width, c.border);
        EXPECT_EQ(node->getBufferCount(), c.vertices);
    }
}

// Fewer than two points, or a null array, adds no vertices and leaves the capacity at 512.
TEST_P(DrawNodeTest, PolygonBelowTwoPointsIsIgnored) {
    const Vec2 one[] = {{5, 5}};
    DrawNode* node = DrawNode::create();
    node->drawPolygon(one, 1, kRed, 2, kBlue);
    node->drawPolygon(one, 0, kRed, 2, kBlue);
    node->drawPolygon(nullptr, 4, kRed, 2, kBlue);
    EXPECT_EQ(node->getBufferCount(), 0);
    EXPECT_EQ(node->getBufferCapacity(), 512);
    // Two points make no fill, only the border around the segment (3·2 − 2 − 0 triangles).
    const Vec2 two[] = {{0, 0}, {10, 0}};
    node->drawPolygon(two, 2, kRed, 1, kBlue);
    EXPECT_EQ(node->getBufferCount(), 12);
}

// 170 triangles use 510 of the 512 vertices. The square's 6 more vertices do not fit, so capacity
// becomes 512 + max(512, 6) = 1024. A fresh node asked for 600 grows to 512 + max(512, 600) =
// 1112. 200 lines need 400 vertices; the line buffer doubles once from 256 to 512 when it fills.
TEST_P(DrawNodeTest, CapacityGrowsByTheLargerOfItselfAndTheRequest) {
    DrawNode* node = DrawNode::create();
    const Vec2 triangle[] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 170; ++i) node->drawPolygon(triangle, 3, kRed, 0, kClear);
    ASSERT_EQ(node->getBufferCount(), 510);
    EXPECT_EQ(node->getBufferCapacity(), 512);
    const Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    node->drawPolygon(square, 4, kRed, 0, kClear);
    EXPECT_EQ(node->getBufferCapacity(), 1024);
    EXPECT_EQ(node->getBufferCount(), 516);
    // The vertices written before the growth survive the move.
    EXPECT_EQ(node->getBuffer()[509].vertices, Vec2(0, 1));

    DrawNode* fresh = DrawNode::create();
    fresh->ensureCapacity(600);
    EXPECT_EQ(fresh->getBufferCapacity(), 1112);
    for (int i = 0; i < 200; ++i) fresh->drawLine(Vec2(0, 0), Vec2(1, 1), kRed);
    EXPECT_EQ(fresh->getBufferCountGLLine(), 400);
    EXPECT_EQ(fresh->getBufferCapacityGLLine(), 512);
}

// Each component is scaled by 255 and truncated, not rounded: 0.5 gives 127.5, which becomes 127,
// and 0.999 gives 254.745, which becomes 254.
TEST_P(DrawNodeTest, LineVerticesCarryTruncatedColourBytes) {
    DrawNode* node = DrawNode::create();
    node->drawLine(Vec2(1, 2), Vec2(3, 4), Color4F(1.0f, 0.5f, 0.0f, 0.999f));
    ASSERT_EQ(node->getBufferCountGLLine(), 2);
    const V2F_C4B_T2F& first = node->getBufferGLLine()[0];
    EXPECT_EQ(first.vertices, Vec2(1, 2));
    EXPECT_EQ(first.colors, Color4B(255, 127, 0, 254));
    EXPECT_EQ(node->getBufferGLLine()[1].vertices, Vec2(3, 4));
}

// create(2) makes 2 the default line width, so clear undoes setLineWidth(5). Clear also empties
// the line and point buffers. The line capacity is still the starting 256, since one line never
// needed growth.
TEST_P(DrawNodeTest, ClearDropsGeometryAndRestoresTheDefaultLineWidth) {
    DrawNode* node = DrawNode::create(2);
    node->setLineWidth(5);
    node->drawLine(Vec2(0, 0), Vec2(1, 1), kRed);
    node->drawPoint(Vec2(0, 0), 4, kRed);
    node->clear();
    EXPECT_EQ(node->getLineWidth(), 2);
    EXPECT_EQ(node->getBufferCountGLLine(), 0);
    EXPECT_EQ(node->getBufferCountGLPoint(), 0);
    EXPECT_EQ(node->getBufferCapacityGLLine(), 256);
}

// With identity transforms, the quad from x -1 to 0 covers the left half of the surface, which the
// test compares with an opaque red left half. The first visit uploads once and draws once. Without
// VAOs it also points 3 attributes, one per field of V2F_C4B_T2F.
TEST_P(DrawNodeTest, FilledPolygonReadsBackAndIsUploadedOnlyWhenChanged) {
    Renderer renderer;
    renderer.initGLView();
    DrawNode* node = DrawNode::create();
    // The left half of clip space (the projection is the identity).
    const Vec2 left[] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    node->drawPolygon(left, 4, kRed, 0, kClear);

    GLRecorder recorder;
    drawOnce(node, renderer);
    const int side = test_support::kGLTestSurfaceSize;
    test_support::RgbaImage expected(side, side, {0, 0, 0, 0});
    expected.fill(0, 0, side / 2, side, {255, 0, 0, 255});
    EXPECT_TRUE(test_support::pixelsMatch(
        test_support::readPixels(0, 0, side, side), expected, 2,
        std::string("draw_node_polygon_") + (GetParam() ? "vao" : "client")));
    EXPECT_EQ(recorder.count("glDrawArrays"), 1);
    EXPECT_EQ(recorder.count("glBufferData"), 1);
    EXPECT_EQ(recorder.count("glVertexAttribPointer"), GetParam() ? 0 : 3);

    // Unchanged geometry is drawn again without an upload.
    recorder.clear();
    drawOnce(node, renderer);
    EXPECT_EQ(recorder.count("glBufferData"), 0);
    EXPECT_EQ(recorder.count("glDrawArrays"), 1);
}

// One line and one point give one draw each, while the empty triangle buffer gives none. The line
// width is set once, for the line draw.
TEST_P(DrawNodeTest, EachNonEmptyBufferIssuesOneDrawOfItsKind) {
    Renderer renderer;
    renderer.initGLView();
    DrawNode* node = DrawNode::create();
    node->drawLine(Vec2(-1, 0), Vec2(1, 0), kRed);
    node->drawPoint(Vec2(0, 0), 3, kBlue);
    GLRecorder recorder;
    drawOnce(node, renderer);
    EXPECT_EQ(recorder.count("glDrawArrays"), 2);
    EXPECT_EQ(recorder.count("glLineWidth"), 1);
}

}  // namespace
