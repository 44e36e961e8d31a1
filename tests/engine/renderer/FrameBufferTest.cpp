/*
 * Checks the default FrameBuffer, which wraps the frame buffer the surface already has bound, and
 * the GL calls that clearAllFBOs makes, as GLRecorder captures them. The fixture gets the default
 * through getOrCreateDefaultFBO with fakeView() and holds a retain on it for the whole test.
 * TearDown drains the current autorelease pool and then gives that retain back. Tests that change
 * the clear colour set it back to opaque black before they end, because the recorded-call test
 * expects exactly that colour.
 */
#include "engine/renderer/FrameBuffer.h"

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::GLRecorder;
using engine::experimental::FrameBuffer;

constexpr int kSize = test_support::kGLTestSurfaceSize;

// Prints each value with %g and joins them with ", " to match the argument strings the recorder is
// compared against. For example {0, 0, 0, 1} gives "0, 0, 0, 1" and 0.5 gives "0.5".
std::string text(std::initializer_list<double> values) {
    std::string result;
    char buffer[32];
    for (double v : values) {
        std::snprintf(buffer, sizeof buffer, "%g", v);
        result += (result.empty() ? "" : ", ") + std::string(buffer);
    }
    return result;
}

class FrameBufferTest : public test_support::GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        // The view is only tested for null; the default frame buffer takes what is bound.
        frameBuffer = FrameBuffer::getOrCreateDefaultFBO(fakeView());
        ASSERT_NE(frameBuffer, nullptr);
        // The fixture's own retain keeps the default alive through every step of a test; the
        // release in TearDown balances it.
        frameBuffer->retain();
    }
    void TearDown() override {
        // Objects autoreleased during the test are drained first, and only then does the fixture
        // drop its retain.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        frameBuffer->release();
    }

    // The address of a function-local static is the same non-null pointer on every call, so each
    // lookup passes the same view.
    static engine::GLView* fakeView() {
        static char storage;
        return reinterpret_cast<engine::GLView*>(&storage);
    }

    FrameBuffer* frameBuffer = nullptr;
};

TEST_F(FrameBufferTest, DefaultFrameBufferWrapsTheViewsBindingOnce) {
    EXPECT_TRUE(frameBuffer->isDefaultFBO());
    EXPECT_EQ(frameBuffer->getFBO(), surface().defaultFrameBuffer());
    // Recording starts after the fixture's first lookup. A second lookup that returns the cached
    // object must therefore make no glGetIntegerv query for the binding.
    GLRecorder recorder;
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(fakeView()), frameBuffer);
    EXPECT_EQ(recorder.count("glGetIntegerv"), 0);
}

TEST_F(FrameBufferTest, WithoutAViewThereIsNoDefault) {
    // Drops the fixture's retain and any pooled references, so the default can go away before the
    // lookup with a null view.
    frameBuffer->release();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    GLRecorder recorder;
    // With no default frame buffer there is nothing to bind, so no GL call at all is expected.
    FrameBuffer::applyDefaultFBO();
    EXPECT_TRUE(recorder.calls().empty());
    // Recreated and retained again so that TearDown's release still has a retain to balance.
    frameBuffer = FrameBuffer::getOrCreateDefaultFBO(fakeView());
    frameBuffer->retain();
}

TEST_F(FrameBufferTest, ClearAllWithOnlyTheDefaultClearsToItsValuesAndRebinds) {
    const std::string name = std::to_string(frameBuffer->getFBO());
    // Nothing known about depth and stencil: all three buffers are cleared.
    engine::GL::invalidateStateCache();
    GLRecorder recorder;
    FrameBuffer::clearAllFBOs();
    // The expected sequence binds the default, sends its clear values (opaque black, depth 1,
    // stencil 0), clears all three buffers, and binds the default again.
    const std::vector<GLRecorder::Call> expected = {
        {"glBindFramebuffer", std::to_string(GL_FRAMEBUFFER) + ", " + name},
        {"glClearColor", text({0, 0, 0, 1})},
        {"glClearDepthf", "1"},
        {"glClearStencil", "0"},
        {"glClear",
         std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)},
        {"glBindFramebuffer", std::to_string(GL_FRAMEBUFFER) + ", " + name},
    };
    // The sizes are asserted first so the loop below never indexes past the recorded calls.
    ASSERT_EQ(recorder.calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorder.calls()[i].name, expected[i].name) << i;
        EXPECT_EQ(recorder.calls()[i].args, expected[i].args) << i;
    }
}

// Buffers still holding the values of the last clear are not cleared again; once a draw may
// have written them, or their clear value changes, they are.
TEST_F(FrameBufferTest, ClearAllLeavesBuffersThatStillHoldTheirClearValues) {
    namespace gles = engine::gles;
    const auto everything =
        std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const auto depthOnly = std::to_string(GL_DEPTH_BUFFER_BIT);
    const auto colourOnly = std::to_string(GL_COLOR_BUFFER_BIT);
    // Depth writes are on and scissor is off, and the cache is reset, so the priming clear runs in
    // full. The second call then finds every buffer still holding its clear value.
    gles::depthMask(GL_TRUE);
    gles::disable(GL_SCISSOR_TEST);
    engine::GL::invalidateStateCache();
    FrameBuffer::clearAllFBOs();

    GLRecorder recorder;
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(recorder.count("glClear"), 0);

    // A new depth value re-clears depth alone. Setting it back to 1 is another change, which
    // brings the depth-only count to 2.
    frameBuffer->setClearDepth(0.5f);
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(recorder.count("glClear", depthOnly), 1);
    frameBuffer->setClearDepth(1.0f);
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(recorder.count("glClear", depthOnly), 2);

    frameBuffer->setClearColor({0.0f, 0.0f, 1.0f, 1.0f});
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(recorder.count("glClear", colourOnly), 1);

    // A 2D draw writes colour only.
    gles::drawArrays(GL_TRIANGLES, 0, 0);
    // The empty draw above ran with depth and stencil tests off, so only colour counts as written.
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(recorder.count("glClear", colourOnly), 2);

    // With both tests on, the draw may write all three buffers, so the next clear covers them all.
    // The total of 5 is made of 2 depth-only, 2 colour-only and 1 full clear.
    gles::enable(GL_DEPTH_TEST);
    gles::enable(GL_STENCIL_TEST);
    gles::drawArrays(GL_TRIANGLES, 0, 0);
    gles::disable(GL_DEPTH_TEST);
    gles::disable(GL_STENCIL_TEST);
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(recorder.count("glClear", everything), 1);
    EXPECT_EQ(recorder.count("glClear"), 5);
    frameBuffer->setClearColor({0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(FrameBufferTest, ClearFillsTheDefaultAndLeavesItBound) {
    // The fractions 0.2, 0.4 and 0.6 of 255 read back as 51, 102 and 153, compared within 1 per
    // channel.
    frameBuffer->setClearColor({0.2f, 0.4f, 0.6f, 1.0f});
    // Something else is bound when the frame starts.
    GLuint other = 0;
    engine::gles::genFramebuffers(1, &other);
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, other);

    FrameBuffer::clearAllFBOs();

    // The binding is read straight from GL. This shows clearAllFBOs leaves the default bound, not
    // `other`.
    GLint bound = 0;
    engine::gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), surface().defaultFrameBuffer());
    const test_support::RgbaImage expected(kSize, kSize, {51, 102, 153, 255});
    EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, kSize, kSize), expected, 1,
                                          "FrameBuffer.ClearFillsTheDefault"));
    engine::gles::deleteFramebuffers(1, &other);
    frameBuffer->setClearColor({0, 0, 0, 1});
}

}  // namespace
