/*
 * Tests atlas nodes and the LabelAtlas built on them. The checks cover the tile grid worked out
 * from texture and tile sizes, colour premultiplied by opacity, and how a label turns each byte of
 * its string into one cell and one quad. ProbeAtlasNode is an AtlasNode the tests can construct
 * directly. Each texture is an all-white one from the sprite fixture, and standard output is
 * captured wherever a log line is checked.
 */
#include "engine/scene/AtlasNode.h"

#include <gtest/gtest.h>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/LabelAtlas.h"
#include "tests/engine/scene/sprites/SpriteFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::AtlasNode;
using engine::Color3B;
using engine::LabelAtlas;
using spritetest::makeTexture;

// Exposes the grid an atlas node computed.
class ProbeAtlasNode : public AtlasNode {
  public:
    // Pairs construction with autorelease the way a create() factory does, so the tests never
    // release the node themselves.
    static ProbeAtlasNode* make() {
        auto* node = new ProbeAtlasNode();
        node->autorelease();
        return node;
    }
};

using AtlasNodeTest = spritetest::SpriteTest;

TEST_F(AtlasNodeTest, ItemsPerRowAndColumnFollowTheTileSize) {
    auto texture = makeTexture(256, 64, true);
    struct Case {
        int tileWidth, tileHeight, perRow, perColumn;
    };
    // On a 256 × 64 texture: 256 / 16 = 16 per row and 64 / 32 = 2 per column. Integer division
    // gives 256 / 24 = 10 and 64 / 24 = 2. A 300-wide tile gives 0 per row, while 64 / 10 still
    // gives 6 per column.
    const Case cases[] = {{16, 32, 16, 2},
                          {24, 24, 10, 2},
                          {256, 64, 1, 1},
                          {300, 10, 0, 6},
                          // No tiles from a tile of no size, and no division by zero.
                          {0, 32, 0, 0},
                          {16, 0, 0, 0},
                          {-4, 8, 0, 0}};
    // Started before the loop so that the log line written by the zero-width case is caught.
    test_support::StandardOutputCapture capture;
    for (const Case& c : cases) {
        ProbeAtlasNode* node = ProbeAtlasNode::make();
        ASSERT_TRUE(node->initWithTexture(texture.get(), c.tileWidth, c.tileHeight, 4));
        EXPECT_EQ(node->getItemsPerRow(), c.perRow) << c.tileWidth << " x " << c.tileHeight;
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn) << c.tileWidth << " x " << c.tileHeight;
    }
    // Of the degenerate cases, only the 0 × 32 message is looked for.
    EXPECT_NE(capture.text().find("tile size 0 x 32 holds no items"), std::string::npos);
}

// At opacity 128 the displayed colour scales each channel by 128 / 255: 200 → 100, 100 → 50, 50 →
// 25. getColor still returns the colour as it was set.
TEST_F(AtlasNodeTest, ColourIsPremultipliedByOpacityWhileOpacityModifiesRGB) {
    auto texture = makeTexture(16, 16, true);
    ProbeAtlasNode* node = ProbeAtlasNode::make();
    ASSERT_TRUE(node->initWithTexture(texture.get(), 4, 4, 1));
    ASSERT_TRUE(node->isOpacityModifyRGB());
    node->setOpacity(128);
    node->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(100, 50, 25));
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
    // With opacity no longer folded into RGB, the displayed colour falls back to the plain set
    // colour.
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(200, 100, 50));
}

// The map start '.' is cell 0, so '1' is cell 3, '2' is 4, '.' is 0 and '5' is 7. Each cell's u is
// 12 × cell / 120, and the quads sit 12 apart along x.
TEST_F(AtlasNodeTest, LabelAtlasUsesOneCellPerByteFromTheMapStart) {
    // 10 cells of 12 × 32 in each of two rows.
    auto texture = makeTexture(120, 64, true);
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("12.5", texture.get(), 12, 32, '.'));
    // Four characters of 12 × 32 each give a width of 48 and a height of 32.
    EXPECT_EQ(label->getContentSize(), engine::Size(48, 32));
    EXPECT_EQ(label->getQuadsToDraw(), 4);
    const engine::V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    const int cells[] = {3, 4, 0, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.u, 12.0f * cells[i] / 120) << i;
        EXPECT_FLOAT_EQ(quads[i].tl.texCoords.v, 0) << i;
        EXPECT_FLOAT_EQ(quads[i].bl.vertices.x, 12.0f * i) << i;
        EXPECT_FLOAT_EQ(quads[i].tr.vertices.y, 32) << i;
    }

    // A byte ten cells on lies in the second row; one below the start wraps round the map.
    label->setString("8-");
    // '8' lies 10 past '.', which is the first cell of the second row: u = 0 and v = 32 / 64 =
    // 0.5.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.0f);
    // Only two quads are drawn, but the capacity keeps the 4 it grew to.
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 4);

    // Ten characters grow the capacity to exactly 10.
    label->setString("0123456789");
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 10);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '0123456789'>");
}

// Zero-sized cells give no grid, so the visit leaves the atlas with no quads. The capture holds
// any log output.
TEST_F(AtlasNodeTest, LabelAtlasOfZeroSizedCellsDrawsNothing) {
    auto texture = makeTexture(120, 64, true);
    test_support::StandardOutputCapture capture;
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("123", texture.get(), 0, 0, '0'));
    engine::Renderer renderer;
    label->visit(&renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 0);
}

}  // namespace
