/*
 * Checks RenderState::StateBlock, whose setters record in override bits which states differ from
 * their defaults. restore and bind bring the GL context to a block's states while issuing only the
 * calls that are needed. The default block mirrors what the context holds, so each test starts
 * from a fresh GL state cache and fresh defaults. TearDown puts the defaults and the blend
 * function back for the next test, and GLRecorder captures the GL calls issued while it is alive.
 */
#include "engine/renderer/RenderState.h"

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::GLRecorder;
using engine::RenderState;
using Block = engine::RenderState::StateBlock;

class RenderStateTest : public test_support::GLTest {
  protected:
    // The cache is invalidated so that calls it would skip as redundant after earlier tests are
    // really issued and recorded here.
    void SetUp() override {
        GLTest::SetUp();
        RenderState::initialize();
        engine::GL::invalidateStateCache();
        defaults = Block::getDefaultState();
    }
    void TearDown() override {
        Block::restore(0);
        engine::GL::setBlending(GL_ONE, GL_ZERO);
        test_support::EngineContext::tearDown(true);
    }
    Block* defaults = nullptr;
};

// These cases show the defaults: blend on with {GL_ONE, GL_ZERO}, cull face off, depth test on,
// depth write off, and a depth function other than GL_LEQUAL. Setting a state back to its default
// clears its bit again.
TEST_F(RenderStateTest, SettersMarkOnlyNonDefaultStates) {
    Block* block = Block::create();
    EXPECT_EQ(block->getOverrideBits(), 0);
    struct Case {
        const char* what;
        std::function<void(Block*)> set;
        int64_t bit;
    };
    const Case cases[] = {
        {"blend off", [](Block* b) { b->setBlend(false); }, Block::RS_BLEND},
        {"blend pair",
         [](Block* b) {
             b->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
         },
         Block::RS_BLEND_FUNC},
        {"cull on", [](Block* b) { b->setCullFace(true); }, Block::RS_CULL_FACE},
        {"depth test off", [](Block* b) { b->setDepthTest(false); }, Block::RS_DEPTH_TEST},
        {"depth write on", [](Block* b) { b->setDepthWrite(true); }, Block::RS_DEPTH_WRITE},
        {"depth func", [](Block* b) { b->setDepthFunction(GL_LEQUAL); }, Block::RS_DEPTH_FUNC},
    };
    for (const Case& c : cases) {
        Block* b = Block::create();
        c.set(b);
        EXPECT_EQ(b->getOverrideBits(), c.bit) << c.what;
    }
    block->setBlendSrc(GL_SRC_ALPHA);
    EXPECT_EQ(block->getOverrideBits(), Block::RS_BLEND_FUNC);
    block->setBlendSrc(GL_ONE);
    EXPECT_EQ(block->getOverrideBits(), 0) << "the pair is back to {GL_ONE, GL_ZERO}";
}

// restore(0) resets every overridden state, here with a single glEnable(GL_DEPTH_TEST). Afterwards
// the default block has no bits left, so a second restore issues no call at all.
TEST_F(RenderStateTest, RestoreWithOnlyDepthTestOffEnablesItOnce) {
    defaults->setDepthTest(false);
    ASSERT_EQ(defaults->getOverrideBits(), Block::RS_DEPTH_TEST);
    GLRecorder recorder;
    Block::restore(0);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"glEnable"});
    EXPECT_EQ(recorder.calls()[0].args, std::to_string(GL_DEPTH_TEST));
    EXPECT_EQ(defaults->getOverrideBits(), 0);
    recorder.clear();
    Block::restore(0);
    EXPECT_TRUE(recorder.calls().empty());
}

// States whose bits are in the mask are skipped, since the caller is about to set them. With both
// masked nothing is issued; with only depth test masked, cull face is disabled while depth test
// keeps its bit.
TEST_F(RenderStateTest, RestoreLeavesAloneWhatTheCallerIsAboutToSet) {
    defaults->setDepthTest(false);
    defaults->setCullFace(true);
    GLRecorder recorder;
    Block::restore(Block::RS_DEPTH_TEST | Block::RS_CULL_FACE);
    EXPECT_TRUE(recorder.calls().empty());
    Block::restore(Block::RS_DEPTH_TEST);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"glDisable"});
    EXPECT_EQ(defaults->getOverrideBits(), Block::RS_DEPTH_TEST);
}

// bind first restores the default states the block does not set, turning cull face back off, and
// then applies its own glDepthMask(1). It records the new context state in the default block, so a
// second bind finds the context already matching and issues nothing.
TEST_F(RenderStateTest, BindingADepthWriteBlockRestoresOthersThenWritesDepth) {
    Block* block = Block::create();
    block->setDepthWrite(true);
    EXPECT_EQ(block->getOverrideBits(), Block::RS_DEPTH_WRITE);
    defaults->setCullFace(true);

    GLRecorder recorder;
    block->bind();
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glDisable", "glDepthMask"}));
    EXPECT_EQ(recorder.calls()[0].args, std::to_string(GL_CULL_FACE));
    EXPECT_EQ(recorder.calls()[1].args, "1");
    EXPECT_TRUE(defaults->isDepthWrite());
    EXPECT_EQ(defaults->getOverrideBits(), Block::RS_DEPTH_WRITE);

    recorder.clear();
    block->bind();
    EXPECT_TRUE(recorder.calls().empty()) << "the context already writes depth";
}

// Blending goes through the GL state cache, so exactly one glBlendFunc with the pair is issued,
// and the default block records the new source factor and its override bit.
TEST_F(RenderStateTest, BindingABlendBlockGoesThroughTheStateCache) {
    Block* block = Block::create();
    block->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    GLRecorder recorder;
    block->bind();
    EXPECT_EQ(recorder.count("glBlendFunc", std::to_string(GL_SRC_ALPHA) + ", " +
                                                std::to_string(GL_ONE_MINUS_SRC_ALPHA)),
              1);
    EXPECT_EQ(defaults->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_TRUE(defaults->getOverrideBits() & Block::RS_BLEND_FUNC);
}

}  // namespace
