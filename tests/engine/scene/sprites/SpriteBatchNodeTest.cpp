/*
 * Tests SpriteBatchNode. The checks cover atlas capacity growth, atlas indices re-sorted by z on
 * the next visit, closing the gap left by a removed sprite, a single draw call for the whole
 * batch, refusal of children that are not sprites, and a batched sprite's texture being held.
 * Every test's batch shares the texture of the "red" frame, loaded from format1.plist into the
 * shared frame cache. Visits run with an identity transform marked dirty, so each quad is
 * rewritten.
 */
#include "engine/scene/SpriteBatchNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gl/GLRecorder.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/sprites/SpriteFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::Node;
using engine::Sprite;
using engine::SpriteBatchNode;

// SetUp loads the sheet before building the batch, so frame() and sprite() can find "red".
class SpriteBatchNodeTest : public spritetest::SpriteTest {
  protected:
    void SetUp() override {
        SpriteTest::SetUp();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("format1.plist"));
        // A capacity of 0 is asked for here, yet the first test expects the atlas to start at 29.
        _batch = SpriteBatchNode::createWithTexture(frame()->getTexture(), 0);
        ASSERT_NE(_batch, nullptr);
    }

    static engine::SpriteFrame* frame() {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("red");
    }
    static Sprite* sprite() { return Sprite::createWithSpriteFrame(frame()); }

    // Visits the batch as a frame would (sorting, indices, quads), into renderer.
    void visit(engine::Renderer* renderer) {
        _batch->visit(renderer, engine::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    }

    SpriteBatchNode* _batch = nullptr;
};

// The atlas position of each sprite, in the order given.
std::vector<std::ptrdiff_t> indicesOf(const std::vector<Sprite*>& sprites) {
    // A sprite that has left the batch reports -1, as the removal test shows.
    std::vector<std::ptrdiff_t> indices;
    for (Sprite* s : sprites) indices.push_back(s->getAtlasIndex());
    return indices;
}

// Worked growth: the 30th quad overflows 29, and the new capacity is 30 × 4 / 3 = 40. The 41st
// quad overflows 40, giving 41 × 4 / 3 = 54 after integer division.
TEST_F(SpriteBatchNodeTest, CapacityStartsAt29AndGrowsByAThird) {
    EXPECT_EQ(_batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i) _batch->addChild(sprite());
    EXPECT_EQ(_batch->getTextureAtlas()->getCapacity(), 29);
    _batch->addChild(sprite());
    EXPECT_EQ(_batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(_batch->getTextureAtlas()->getTotalQuads(), 30);
    for (int i = 0; i < 11; ++i) _batch->addChild(sprite());
    EXPECT_EQ(_batch->getTextureAtlas()->getCapacity(), 54);
}

TEST_F(SpriteBatchNodeTest, AtlasOrderFollowsZAfterTheNextVisit) {
    Sprite* a = sprite();
    Sprite* b = sprite();
    Sprite* c = sprite();
    _batch->addChild(a, 2);
    _batch->addChild(b, -1);
    _batch->addChild(c, 0);
    // Before any visit, indices follow arrival order and ignore z.
    EXPECT_EQ(indicesOf({a, b, c}), (std::vector<std::ptrdiff_t>{0, 1, 2}));
    engine::Renderer renderer;
    visit(&renderer);
    // The visit sorts by z: b (-1), c (0), a (2). getDescendants lists sprites in atlas order.
    EXPECT_EQ(indicesOf({b, c, a}), (std::vector<std::ptrdiff_t>{0, 1, 2}));
    EXPECT_EQ(_batch->getDescendants(), (std::vector<Sprite*>{b, c, a}));

    // A batched sprite with children of z -1 and 1 sits between them.
    Sprite* parent = sprite();
    Sprite* below = sprite();
    Sprite* above = sprite();
    // The children are added in the order above, then below, so the result comes from z and not
    // from arrival.
    _batch->addChild(parent, 5);
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    visit(&renderer);
    // The parent (z 5) follows the three earlier sprites. Its z -1 child goes before it and its z
    // 1 child after it, giving 3, 4, 5.
    EXPECT_EQ(indicesOf({below, parent, above}), (std::vector<std::ptrdiff_t>{3, 4, 5}));
    const auto& descendants = _batch->getDescendants();
    // Every descendant's atlas index equals its position in the descendants list.
    for (size_t i = 0; i < descendants.size(); ++i)
        EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<std::ptrdiff_t>(i));
}

TEST_F(SpriteBatchNodeTest, RemovingASpriteClosesTheGap) {
    Sprite* a = sprite();
    Sprite* b = sprite();
    Sprite* c = sprite();
    for (Sprite* s : {a, b, c}) _batch->addChild(s);
    // The extra reference keeps a alive through removal with cleanup, so its index and batch can
    // still be read. The release at the end balances it.
    a->retain();
    _batch->removeChild(a, true);
    // a reports -1, and b and c each move down by one.
    EXPECT_EQ(indicesOf({a, b, c}), (std::vector<std::ptrdiff_t>{-1, 0, 1}));
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(_batch->getTextureAtlas()->getTotalQuads(), 2);
    a->release();
}

TEST_F(SpriteBatchNodeTest, ReorderToTheSameZDoesNotMarkTheBatch) {
    Sprite* a = sprite();
    _batch->addChild(a, 3);
    engine::Renderer renderer;
    visit(&renderer);
    // Order of arrival is the observable trace: reordering to the same z leaves it unchanged.
    const int arrival = a->getOrderOfArrival();
    _batch->reorderChild(a, 3);
    EXPECT_EQ(a->getOrderOfArrival(), arrival);
}

// An empty batch issues no glDrawElements. Fifty sprites, which is more than the first capacity of
// 29, still render with one call.
TEST_F(SpriteBatchNodeTest, OneDrawCallForTheWholeBatchAndNoneWhenEmpty) {
    engine::Renderer renderer;
    renderer.initGLView();
    {
        // Scoped so that it counts only the empty batch's calls.
        engine::GLRecorder recorder;
        visit(&renderer);
        renderer.render();
        EXPECT_EQ(recorder.count("glDrawElements"), 0);
    }
    for (int i = 0; i < 50; ++i) {
        Sprite* s = sprite();
        s->setPosition(static_cast<float>(i), 0);
        _batch->addChild(s);
    }
    engine::GLRecorder recorder;
    visit(&renderer);
    renderer.render();
    EXPECT_EQ(recorder.count("glDrawElements"), 1);
    // Every quad was written from its sprite's transform.
    const engine::V3F_C4B_T2F_Quad* quads = _batch->getTextureAtlas()->getQuads();
    // The 4-wide "red" sprite centred on x = 49 puts the bottom-left corner of quad 49 at 47.
    EXPECT_FLOAT_EQ(quads[49].bl.vertices.x, 49 - 2.0f);
}

TEST_F(SpriteBatchNodeTest, ChildrenThatAreNotSpritesAreRefused) {
    test_support::StandardOutputCapture capture;
    Node* node = Node::create();
    // The plain node is refused outright and gets no parent.
    _batch->addChild(node);
    EXPECT_EQ(node->getParent(), nullptr);
    Sprite* batched = sprite();
    _batch->addChild(batched);
    // A sprite inside a batch also refuses a non-sprite child, so its child count stays 0.
    batched->addChild(Node::create());
    EXPECT_EQ(batched->getChildrenCount(), 0);
    EXPECT_NE(capture.text().find("a sprite batch node takes only sprites"), std::string::npos);
    EXPECT_NE(capture.text().find("a batched sprite takes only sprites"), std::string::npos);
    engine::Renderer renderer;
    // The visit runs after both refusals with no further expectation.
    visit(&renderer);
}

TEST_F(SpriteBatchNodeTest, BatchedSpriteKeepsTheAtlasTextureAndLeavesForSelfRendering) {
    Sprite* a = sprite();
    _batch->addChild(a);
    engine::Texture2D* texture = a->getTexture();
    // A batched sprite ignores a null texture and keeps the atlas texture.
    a->setTexture(static_cast<engine::Texture2D*>(nullptr));
    EXPECT_EQ(a->getTexture(), texture);
    // Removing all children detaches each sprite from the batch and empties the atlas.
    _batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(_batch->getTextureAtlas()->getTotalQuads(), 0);
}

}  // namespace
