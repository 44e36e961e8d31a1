/*
 * Tests the GL state cache: GL:: calls that skip GL calls whose state is already set, forget state
 * when objects are deleted or the cache is invalidated, and record blending on the default
 * RenderState block. A GLRecorder opened after the preparatory calls shows which calls got
 * through. The later tests cover the clear watch, which tracks for the bound frame buffer whether
 * colour, depth and stencil still hold the values of the last clear, and which calls end that
 * record. SetUp invalidates the cache, so the first call of each kind in a test reaches GL, and
 * TearDown frees the textures and leaves blending off.
 */
#include "engine/gl/GLStateCache.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Configuration.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLClearWatch.h"
#include "engine/gl/GLRecorder.h"
#include "engine/renderer/RenderState.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::GLRecorder;
using engine::RenderState;
namespace GL = engine::GL;

std::string args(std::initializer_list<long long> values) {
    // Joins values with a comma and a space, as the recorder prints integer arguments: args({1,
    // 2}) gives "1, 2".
    std::string text;
    for (long long v : values) {
        text += (text.empty() ? "" : ", ") + std::to_string(v);
    }
    return text;
}

class GLStateCacheTest : public test_support::GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        RenderState::initialize();
        // Whatever earlier tests cached is dropped here, after RenderState is initialized.
        GL::invalidateStateCache();
        engine::gles::genTextures(2, _textures);
    }
    void TearDown() override {
        // Deleted through GL rather than gles so the cache forgets them on every unit.
        GL::deleteTexture(_textures[0]);
        GL::deleteTexture(_textures[1]);
        // GL_ONE, GL_ZERO is the blending-off pair, as the first test shows.
        GL::setBlending(GL_ONE, GL_ZERO);
        test_support::EngineContext::tearDown(true);
    }

    // Two texture names made in SetUp for the binding tests.
    GLuint _textures[2] = {};
};

TEST_F(GLStateCacheTest, BlendOneZeroDisablesBlendingOnceWithoutBlendFunc) {
    GLRecorder recorder;
    // GL_ONE, GL_ZERO counts as blending off: the cache disables GL_BLEND and sends no
    // glBlendFunc.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"glDisable"});
    EXPECT_EQ(recorder.count("glDisable", args({GL_BLEND})), 1);
    recorder.clear();
    // The same pair again is already cached, so nothing reaches GL.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLStateCacheTest, BlendPairIsRecordedOnTheDefaultBlock) {
    GLRecorder recorder;
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Any other pair enables blending first, then sets the function.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glEnable", "glBlendFunc"}));
    RenderState::StateBlock* block = RenderState::StateBlock::getDefaultState();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isBlend());
    EXPECT_EQ(block->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(block->getBlendDst(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    // Only the blend-function bit is set on the default block by this call.
    EXPECT_EQ(block->getOverrideBits(), RenderState::StateBlock::RS_BLEND_FUNC);
    recorder.clear();
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLStateCacheTest, RebindingOnAUnitIsSkippedAndSwitchingUnitsActivatesThem) {
    // Makes unit 0 the cached active unit before recording starts.
    GL::bindTexture2DN(0, 0);
    GLRecorder recorder;
    // The first bind on unit 3 activates it and binds; the identical second bind is skipped, so
    // each count is 1.
    GL::bindTexture2DN(3, _textures[0]);
    GL::bindTexture2DN(3, _textures[0]);
    EXPECT_EQ(recorder.count("glActiveTexture", args({GL_TEXTURE3})), 1);
    EXPECT_EQ(recorder.count("glBindTexture"), 1);
    recorder.clear();
    // bindTexture2D binds on unit 0, which must be activated again because unit 3 is active now.
    GL::bindTexture2D(_textures[1]);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glActiveTexture", "glBindTexture"}));
    EXPECT_EQ(recorder.calls()[0].args, args({GL_TEXTURE0}));
    EXPECT_EQ(recorder.calls()[1].args, args({GL_TEXTURE_2D, _textures[1]}));
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit) {
    GLuint doomed = 0;
    engine::gles::genTextures(1, &doomed);
    // The same name is cached on units 0 and 2.
    GL::bindTexture2DN(0, doomed);
    GL::bindTexture2DN(2, doomed);
    GL::deleteTexture(doomed);
    GLRecorder recorder;
    GL::bindTexture2DN(0, doomed);
    GL::bindTexture2DN(2, doomed);
    // Both rebinds reach GL, so deletion cleared the name on each unit that held it.
    EXPECT_EQ(recorder.count("glBindTexture"), 2);
    // Leaves units 0 and 2 unbound for later tests.
    GL::bindTexture2DN(0, 0);
    GL::bindTexture2DN(2, 0);
}

TEST_F(GLStateCacheTest, TextureUnitsBeyondTheCacheAreRefused) {
    // Unit 15 is the highest unit accepted here; it is cached before recording.
    GL::bindTexture2DN(15, _textures[0]);
    GLRecorder recorder;
    // Unit 16 and unit 1000 produce no GL call at all.
    GL::bindTexture2DN(16, _textures[1]);
    GL::bindTextureN(1000, _textures[1], GL_TEXTURE_2D);
    EXPECT_TRUE(recorder.calls().empty());
    // The refusal wrote nothing past the table: unit 15 still holds its texture.
    GL::bindTexture2DN(15, _textures[0]);
    EXPECT_TRUE(recorder.calls().empty());
    GL::bindTexture2DN(15, 0);
}

TEST_F(GLStateCacheTest, AttributeArraysChangeOnlyWhereTheFlagsDiffer) {
    // Only the position array is enabled when recording starts.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    GLRecorder recorder;
    // Only differing flags cause calls: adding colour and texture coordinates enables arrays 1 and
    // 2, while array 0 stays as it is.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"glEnableVertexAttribArray", "glEnableVertexAttribArray"}));
    EXPECT_EQ(recorder.calls()[0].args, "1");
    EXPECT_EQ(recorder.calls()[1].args, "2");
    recorder.clear();
    // Colour alone then disables arrays 0 and 2 and leaves 1 enabled, which is two calls.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_COLOR);
    EXPECT_EQ(recorder.count("glDisableVertexAttribArray", "0"), 1);
    EXPECT_EQ(recorder.count("glDisableVertexAttribArray", "2"), 1);
    EXPECT_EQ(recorder.calls().size(), 2u);
}

TEST_F(GLStateCacheTest, EnablingAttributesUnbindsTheVertexArrayObjectFirst) {
    // The VAO path needs the GPU info read from the context; the ASSERT stops the test if that
    // info reports no shareable VAO support.
    engine::Configuration::getInstance()->gatherGPUInfo();
    ASSERT_TRUE(engine::Configuration::getInstance()->supportsShareableVAO());
    GLuint vao = 0;
    engine::gles::genVertexArraysOES(1, &vao);
    GL::bindVAO(vao);
    GLRecorder recorder;
    // Binding the VAO that is already bound is skipped.
    GL::bindVAO(vao);
    EXPECT_TRUE(recorder.calls().empty());
    // Changing attributes first binds VAO 0, so the arrays changed are not those of `vao`.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    ASSERT_FALSE(recorder.calls().empty());
    EXPECT_EQ(recorder.calls()[0].name, "glBindVertexArrayOES");
    EXPECT_EQ(recorder.calls()[0].args, "0");
    engine::gles::deleteVertexArraysOES(1, &vao);
}

TEST_F(GLStateCacheTest, WithoutVertexArrayObjectSupportBindVAONeverReachesGL) {
    // A configuration that has not read the context reports no support.
    engine::Configuration::destroyInstance();
    GLRecorder recorder;
    GL::bindVAO(4);
    GL::bindVAO(0);
    // enableVertexAttribs, which otherwise unbinds the VAO first, sends no VAO call either.
    GL::enableVertexAttribs(0);
    EXPECT_EQ(recorder.count("glBindVertexArrayOES"), 0);
}

TEST_F(GLStateCacheTest, UseProgramSkipsTheCurrentOneUntilItIsDeleted) {
    const GLuint program = engine::gles::createProgram();
    GLRecorder recorder;
    GL::useProgram(program);
    // The repeat of the current program is skipped.
    GL::useProgram(program);
    EXPECT_EQ(recorder.count("glUseProgram"), 1);
    // Over the first bind, the deletion and the two binds of 0, exactly two glUseProgram calls get
    // through, so deletion makes the cache stop treating the program as current.
    GL::deleteProgram(program);
    GL::useProgram(0);
    GL::useProgram(0);
    EXPECT_EQ(recorder.count("glUseProgram"), 2);
}

TEST_F(GLStateCacheTest, InvalidationMakesTheNextCallsReachGL) {
    // Program 0, a texture on unit 0 and blending off are all cached before invalidation.
    GL::useProgram(0);
    GL::bindTexture2D(_textures[0]);
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::invalidateStateCache();
    GLRecorder recorder;
    GL::useProgram(0);
    GL::bindTexture2D(_textures[0]);
    // Each of these repeats now reaches GL although the same values were just set.
    GL::blendFunc(GL_ONE, GL_ZERO);
    // The active unit is remembered across invalidation.
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"glUseProgram", "glBindTexture", "glDisable"}));
}

// What each kind of call does to the clear watch, from a frame buffer whose colour was just
// cleared to kClearColour, depth to 1 and stencil to 0 over its whole area. The draws draw
// nothing (no vertex): the watch judges by the state a draw runs with, as it cannot see what a
// draw covers.
TEST_F(GLStateCacheTest, ClearWatchFollowsWhatCanWriteEachBuffer) {
    namespace gles = engine::gles;
    // Static, as is sizedTexture, because the case lambdas capture nothing and are stored as plain
    // function pointers, so they can reach only static names.
    static constexpr GLfloat kClearColour[] = {0.25f, 0.5f, 0.75f, 1.0f};
    // A texture with an image, which the cases may redefine or write into.
    static GLuint sizedTexture = 0;
    // _textures[0] gets a 1x1 image here, so the texture cases redefine or write an image that
    // exists.
    sizedTexture = _textures[0];
    GL::bindTexture2D(sizedTexture);
    gles::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    struct Case {
        const char* name;
        void (*calls)();
        bool colourStillSame;
        bool depthStillOne;
        bool stencilStillZero;
    };
    // In these cases a draw always ends the colour record, ends depth only with the depth test on
    // and depth writes on, and ends stencil only with the stencil test on. A clear keeps a record
    // where each written value equals the recorded one or the write is masked off. Defining or
    // writing a texture image, deleting a texture, defining render buffer storage and invalidating
    // the cache end all three records; a discard ends only the buffers it names.
    const Case cases[] = {
        {"nothing", [] {}, true, true, true},
        {"a draw without depth or stencil test", [] { gles::drawArrays(GL_TRIANGLES, 0, 0); },
         false, true, true},
        {"a draw with depth test and writes",
         [] {
             gles::enable(GL_DEPTH_TEST);
             gles::drawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);
         },
         false, false, true},
        {"a draw with depth test, writes off",
         [] {
             gles::enable(GL_DEPTH_TEST);
             gles::depthMask(GL_FALSE);
             gles::drawArrays(GL_TRIANGLES, 0, 0);
         },
         false, true, true},
        {"a draw with stencil test",
         [] {
             gles::enable(GL_STENCIL_TEST);
             gles::drawArrays(GL_TRIANGLES, 0, 0);
         },
         false, true, false},
        {"a scissored clear to the same values",
         [] {
             gles::enable(GL_SCISSOR_TEST);
             // A one-pixel clear with the recorded values leaves the buffers as they were.
             gles::scissor(0, 0, 1, 1);
             gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
         },
         true, true, true},
        {"a scissored clear to other values",
         [] {
             gles::enable(GL_SCISSOR_TEST);
             gles::scissor(0, 0, 1, 1);
             // The same one-pixel clear with other values ends all three records.
             gles::clearColor(1.0f, 0.0f, 0.0f, 1.0f);
             gles::clearDepthf(0.5f);
             gles::clearStencil(3);
             gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
         },
         false, false, false},
        {"a clear with every write masked off",
         [] {
             gles::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
             gles::depthMask(GL_FALSE);
             gles::stencilMask(0);
             gles::clearColor(1.0f, 0.0f, 0.0f, 1.0f);
             gles::clearDepthf(0.5f);
             gles::clearStencil(3);
             gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
         },
         true, true, true},
        {"a colour clear with some channels masked, same colour",
         [] {
             // Red and blue are written with the recorded 0.25 and 0.75, so the colour record
             // holds.
             gles::colorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
             gles::clear(GL_COLOR_BUFFER_BIT);
         },
         true, true, true},
        {"a colour clear with some channels masked, other colour",
         [] {
             gles::colorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
             // Red alone is written, and 1.0 differs from the recorded 0.25, so the colour record
             // ends.
             gles::clearColor(1.0f, 0.5f, 0.75f, 1.0f);
             gles::clear(GL_COLOR_BUFFER_BIT);
         },
         false, true, true},
        {"a whole clear to another colour",
         [] {
             gles::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
             gles::clear(GL_COLOR_BUFFER_BIT);
         },
         false, true, true},
        {"a depth and stencil clear",
         [] { gles::clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }, true, true, true},
        {"a texture image defined",
         [] {
             GL::bindTexture2D(sizedTexture);
             gles::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              nullptr);
         },
         false, false, false},
        {"a texture image written",
         [] {
             GL::bindTexture2D(sizedTexture);
             const GLubyte pixel[4] = {};
             gles::texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
         },
         false, false, false},
        {"a texture deleted",
         [] {
             GLuint texture = 0;
             gles::genTextures(1, &texture);
             gles::deleteTextures(1, &texture);
         },
         false, false, false},
        {"a render buffer's storage defined",
         [] {
             GLuint buffer = 0;
             gles::genRenderbuffers(1, &buffer);
             gles::bindRenderbuffer(GL_RENDERBUFFER, buffer);
             gles::renderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 1, 1);
             gles::deleteRenderbuffers(1, &buffer);
         },
         false, false, false},
        {"a discard of depth",
         [] {
             const GLenum depth[] = {GL_DEPTH_ATTACHMENT};
             gles::discardFramebufferEXT(GL_FRAMEBUFFER, 1, depth);
         },
         true, false, true},
        {"a discard of colour and stencil",
         [] {
             const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_STENCIL_ATTACHMENT};
             gles::discardFramebufferEXT(GL_FRAMEBUFFER, 2, buffers);
         },
         false, true, false},
        {"a stale state cache", [] { GL::invalidateStateCache(); }, false, false, false},
    };
    // Compares against kClearColour exactly, channel by channel.
    const auto colourStillSame = [] {
        return GL::isColorBufferClearedTo(kClearColour[0], kClearColour[1], kClearColour[2],
                                          kClearColour[3]);
    };
    // Run before each case so a state that one case enables does not leak into the next.
    const auto resetState = [] {
        gles::disable(GL_SCISSOR_TEST);
        gles::disable(GL_DEPTH_TEST);
        gles::disable(GL_STENCIL_TEST);
        gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gles::depthMask(GL_TRUE);
        gles::stencilMask(0xFF);
        gles::clearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
        gles::clearDepthf(1.0f);
        gles::clearStencil(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetState();
        // A full clear with the reset values gives each case the same starting record.
        gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ASSERT_TRUE(colourStillSame());
        // The watch compares values, not only whether a clear happened: a blue of 0.5 and a depth
        // of 0.5 do not match.
        EXPECT_FALSE(GL::isColorBufferClearedTo(kClearColour[0], kClearColour[1], 0.5f, 1.0f));
        ASSERT_TRUE(GL::isDepthBufferClearedTo(1.0f));
        EXPECT_FALSE(GL::isDepthBufferClearedTo(0.5f));
        ASSERT_TRUE(GL::isStencilBufferClearedTo(0));

        c.calls();

        EXPECT_EQ(colourStillSame(), c.colourStillSame);
        EXPECT_EQ(GL::isDepthBufferClearedTo(1.0f), c.depthStillOne);
        // isDepthBufferCleared must agree with the check against 1.0 in every case.
        EXPECT_EQ(GL::isDepthBufferCleared(), c.depthStillOne);
        EXPECT_EQ(GL::isStencilBufferClearedTo(0), c.stencilStillZero);
    }
    // Leaves a clear colour of all zeros, which the next tests clear with and then check.
    resetState();
    gles::clearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// The record belongs to the frame buffer that was cleared: another one bound says nothing.
TEST_F(GLStateCacheTest, ClearWatchAnswersOnlyForTheClearedFrameBuffer) {
    namespace gles = engine::gles;
    GLint cleared = 0;
    // The frame buffer bound now is the one whose clear gets recorded.
    gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &cleared);
    gles::disable(GL_SCISSOR_TEST);
    gles::depthMask(GL_TRUE);
    gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(GL::isDepthBufferClearedTo(1.0f));
    ASSERT_TRUE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));

    GLuint other = 0;
    gles::genFramebuffers(1, &other);
    gles::bindFramebuffer(GL_FRAMEBUFFER, other);
    // Another bound frame buffer has no record, so each query is false.
    EXPECT_FALSE(GL::isDepthBufferClearedTo(1.0f));
    EXPECT_FALSE(GL::isDepthBufferCleared());
    EXPECT_FALSE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));
    gles::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(cleared));
    // Rebinding the cleared frame buffer brings its record back.
    EXPECT_TRUE(GL::isDepthBufferClearedTo(1.0f));
    EXPECT_TRUE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));
    // A window's swap concerns the window's frame buffer only.
    GL::noteWindowBuffersSwapped();
    EXPECT_TRUE(GL::isDepthBufferClearedTo(1.0f));
    EXPECT_TRUE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));
    // Deleting a frame buffer may free a name the record holds.
    gles::deleteFramebuffers(1, &other);
    // After the deletion the record is gone even for the frame buffer that was cleared.
    EXPECT_FALSE(GL::isDepthBufferClearedTo(1.0f));
    EXPECT_FALSE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));
}

// A blit writes its draw frame buffer alone: copying the cleared frame buffer elsewhere (as
// presenting to a window does) keeps its record; copying into it ends the record.
TEST_F(GLStateCacheTest, ClearWatchSeesBlitsWriteOnlyTheirDrawFrameBuffer) {
    namespace gles = engine::gles;
    // Separate read and draw targets, used only on a context reporting ES 3 or later.
    constexpr GLenum kReadFramebuffer = 0x8CA8;
    constexpr GLenum kDrawFramebuffer = 0x8CA9;
    const auto* version = reinterpret_cast<const char*>(gles::getString(GL_VERSION));
    int major = 0;
    // The version string is parsed as "OpenGL ES <major>"; a null string, another format or a
    // major below 3 skips the test.
    if (!version || std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
        GTEST_SKIP() << "the context cannot blit";
    }
    GLint game = 0;
    gles::getIntegerv(GL_FRAMEBUFFER_BINDING, &game);
    GLuint copy = 0;
    GLuint colour = 0;
    gles::genFramebuffers(1, &copy);
    gles::genRenderbuffers(1, &colour);
    gles::bindRenderbuffer(GL_RENDERBUFFER, colour);
    // A 4x4 colour render buffer gives the copy frame buffer a target the size of the 4x4 blits.
    gles::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 4, 4);
    gles::bindFramebuffer(GL_FRAMEBUFFER, copy);
    gles::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gles::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(game));
    gles::disable(GL_SCISSOR_TEST);
    gles::clear(GL_COLOR_BUFFER_BIT);
    // The game frame buffer now has a colour record of all zeros.
    ASSERT_TRUE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));

    gles::bindFramebuffer(kReadFramebuffer, static_cast<GLuint>(game));
    gles::bindFramebuffer(kDrawFramebuffer, copy);
    // Reading from the cleared frame buffer leaves its record.
    gles::blitFramebuffer(0, 0, 4, 4, 0, 0, 4, 4, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gles::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(game));
    EXPECT_TRUE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));

    gles::bindFramebuffer(kReadFramebuffer, copy);
    gles::bindFramebuffer(kDrawFramebuffer, static_cast<GLuint>(game));
    // Writing into it ends the record, even though the copied pixels came from that clear.
    gles::blitFramebuffer(0, 0, 4, 4, 0, 0, 4, 4, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gles::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(game));
    EXPECT_FALSE(GL::isColorBufferClearedTo(0.0f, 0.0f, 0.0f, 0.0f));
    // No GL error means both blits were accepted, so the record changes follow real writes.
    EXPECT_EQ(gles::getError(), static_cast<GLenum>(GL_NO_ERROR));

    gles::deleteFramebuffers(1, &copy);
    gles::deleteRenderbuffers(1, &colour);
}

}  // namespace
