/*
 * Exercises the quad store behind batched sprite drawing against a recording GL context. Each test
 * builds an atlas through makeAtlas or createWithTexture and reads its slots back through marks,
 * which lists the first-vertex x of every quad in use. Between steps the tests check that slot
 * edits keep the quads in use contiguous at the front, that resizing keeps and zero-fills the
 * right slots, and that drawing nothing is silent. They also check that a BatchCommand renders the
 * atlas with its texture and that each change is uploaded once, on both the vertex-array-object
 * path and the plain-buffer path.
 */
#include "engine/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/BlendFunc.h"
#include "engine/core/DirectorServices.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/gl/CountingDirectorServices.h"
#include "tests/support/gl/PixelImage.h"
#include "tests/support/gl/RenderTestSupport.h"

namespace {

using engine::GLRecorder;
using engine::TextureAtlas;
using engine::V3F_C4B_T2F_Quad;

// A quad recognisable by its first vertex's x.
V3F_C4B_T2F_Quad marked(float mark) { return test_support::makeQuad(mark, 0, mark + 1, 1); }

// The marks of the quads in use, in slot order.
std::vector<float> marks(TextureAtlas& atlas) {
    std::vector<float> out;
    const V3F_C4B_T2F_Quad* quads = atlas.getQuads();
    // The loop is bounded by getTotalQuads, not getCapacity, so unused slots beyond the total
    // never appear in the result.
    for (ptrdiff_t i = 0; i < atlas.getTotalQuads(); ++i) {
        out.push_back(quads[i].tl.vertices.x);
    }
    return out;
}

// Gives each test one atlas, owned by _atlas and released when the fixture is destroyed or the
// pointer is reset.
class TextureAtlasTest : public test_support::RendererGLTest {
  protected:
    // The atlas is created with no texture, which is enough for the slot and upload tests. The
    // EXPECT is non-fatal, so a failed init still returns the pointer.
    TextureAtlas* makeAtlas(ptrdiff_t capacity) {
        _atlas.reset(new TextureAtlas());
        EXPECT_TRUE(_atlas->initWithTexture(nullptr, capacity));
        return _atlas.get();
    }

    // The atlas is reference counted, so the unique_ptr drops its reference through release
    // instead of deleting it.
    struct Releaser {
        void operator()(TextureAtlas* atlas) const { atlas->release(); }
    };
    std::unique_ptr<TextureAtlas, Releaser> _atlas;
};

TEST_F(TextureAtlasTest, QuadOperationsKeepTheQuadsInUseInFront) {
    struct Step {
        const char* what;
        void (*apply)(TextureAtlas&);
        std::vector<float> expected;
    };
    // The steps run in order on one atlas, and each expected list describes the state left by all
    // the steps before it. For example, "remove in the middle" starts from {9, 1, 2, 3} and
    // removing slot 1 shifts 2 and 3 down to give {9, 2, 3}.
    const Step steps[] = {
        {"update slot 5 of an empty atlas",
         [](TextureAtlas& a) { a.updateQuad(marked(5), 5); },
         {0, 0, 0, 0, 0, 5}},
        {"remove all", [](TextureAtlas& a) { a.removeAllQuads(); }, {}},
        {"three updates",
         [](TextureAtlas& a) {
             a.updateQuad(marked(1), 0);
             a.updateQuad(marked(2), 1);
             a.updateQuad(marked(3), 2);
         },
         {1, 2, 3}},
        {"insert at 0", [](TextureAtlas& a) { a.insertQuad(marked(9), 0); }, {9, 1, 2, 3}},
        {"insert at the end", [](TextureAtlas& a) { a.insertQuad(marked(8), 4); }, {9, 1, 2, 3, 8}},
        {"remove the last", [](TextureAtlas& a) { a.removeQuadAtIndex(4); }, {9, 1, 2, 3}},
        {"remove in the middle", [](TextureAtlas& a) { a.removeQuadAtIndex(1); }, {9, 2, 3}},
        {"fill through getQuads",
         [](TextureAtlas& a) {
             a.getQuads()[3] = marked(7);
             a.addToTotalQuads(1);
         },
         {9, 2, 3, 7}},
    };
    // Capacity 10 leaves room for every step, so the capacity check after each step shows that no
    // step grew or shrank the storage.
    TextureAtlas* atlas = makeAtlas(10);
    for (const Step& step : steps) {
        step.apply(*atlas);
        EXPECT_EQ(marks(*atlas), step.expected) << step.what;
        EXPECT_EQ(atlas->getCapacity(), 10);
    }
}

// Eight quads marked 1 to 8 fill slots 0 to 7. Shrinking to 5 drops marks 6, 7 and 8, and growing
// to 20 keeps the five that remain.
TEST_F(TextureAtlasTest, ResizingKeepsWhatFitsAndZeroFillsNewSlots) {
    TextureAtlas* atlas = makeAtlas(10);
    for (int i = 0; i < 8; ++i) {
        atlas->updateQuad(marked(static_cast<float>(i + 1)), i);
    }
    ASSERT_TRUE(atlas->resizeCapacity(5));
    EXPECT_EQ(marks(*atlas), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(atlas->getCapacity(), 5);

    ASSERT_TRUE(atlas->resizeCapacity(20));
    EXPECT_EQ(marks(*atlas), (std::vector<float>{1, 2, 3, 4, 5}));
    // A value-initialised quad is all zero bytes, so memcmp against it shows that every slot added
    // by the growth was zero-filled.
    const V3F_C4B_T2F_Quad zero{};
    for (int i = 5; i < 20; ++i) {
        EXPECT_EQ(std::memcmp(&atlas->getQuads()[i], &zero, sizeof(zero)), 0) << "slot " << i;
    }
    // Each quad uses six indices over its four vertices, so quad 19 starts at vertex 19 × 4 = 76.
    // Its indices begin at 19 × 6 = 114, with entries 114, 117 and 119 naming vertices 76, 79 and
    // 77.
    const uint16_t* indices = atlas->getIndices();
    EXPECT_EQ(indices[19 * 6 + 0], 76);
    EXPECT_EQ(indices[19 * 6 + 3], 79);
    EXPECT_EQ(indices[19 * 6 + 5], 77);
    // Resizing to the current capacity still reports success.
    EXPECT_TRUE(atlas->resizeCapacity(20));
}

TEST_F(TextureAtlasTest, DrawingNothingMakesNoGLCallAndCountsNothing) {
    TextureAtlas* atlas = makeAtlas(4);
    atlas->updateQuad(marked(0), 0);
    test_support::CountingDirectorServices services;
    GLRecorder recorder;
    // Asking for zero quads from slot 0 must return before any GL call and before the director
    // services count a batch.
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(services.batches, 0);

    // With one quad in use, drawQuads makes one batch of 6 vertices, which is one glDrawElements
    // call of 6 indices.
    atlas->drawQuads();
    EXPECT_EQ(services.batches, 1);
    EXPECT_EQ(services.vertices, 6);
    EXPECT_EQ(test_support::drawElementCounts(recorder), (std::vector<int>{6}));
}

TEST_F(TextureAtlasTest, BatchCommandDrawsTheAtlasWithItsTexture) {
    // A 1×1 opaque green texture, so every pixel the atlas covers must come out green.
    auto* texture = new engine::Texture2D();
    const uint8_t green[4] = {0, 255, 0, 255};
    ASSERT_TRUE(
        texture->initWithData(green, 4, engine::PixelFormat::RGBA8888, 1, 1, engine::Size(1, 1)));
    _atlas.reset(TextureAtlas::createWithTexture(texture, 4));
    ASSERT_NE(_atlas, nullptr);
    // This retain is balanced by the Releaser's release when _atlas is reset or destroyed.
    _atlas->retain();
    // The test gives up its own texture reference here, and the atlas must still report the same
    // texture afterwards.
    texture->release();
    EXPECT_EQ(_atlas->getTexture(), texture);
    EXPECT_EQ(_atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");

    // The left half of the surface in two quads; the right half stays clear.
    _atlas->updateQuad(test_support::makeQuad(-1, -1, 0, 0), 0);
    // The two quads span x from -1 to 0 and y from -1 to 1. Under the identity matrix they cover
    // the left half of the surface.
    _atlas->updateQuad(test_support::makeQuad(-1, 0, 0, 1), 1);

    auto renderer = std::make_unique<engine::Renderer>();
    renderer->initGLView();
    engine::BatchCommand command;
    // The command points at the atlas, so the renderer draws the atlas's quads with the
    // position-texture-colour program and premultiplied alpha.
    command.init(0,
                 engine::GLProgramCache::getInstance()->getGLProgram(
                     engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR),
                 engine::BlendFunc::ALPHA_PREMULTIPLIED, _atlas.get(), engine::Mat4::IDENTITY, 0);
    renderer->addCommand(&command);
    GLRecorder recorder;
    // Both quads go out in one draw call of 2 × 6 = 12 indices.
    renderer->render();
    EXPECT_EQ(test_support::drawElementCounts(recorder), (std::vector<int>{12}));

    const int size = test_support::kGLTestSurfaceSize;
    test_support::RgbaImage expected(size, size);
    // The expected image is green over columns 0 to size/2 and clear elsewhere. pixelsMatch allows
    // a per-channel difference of 2.
    expected.fill(0, 0, size / 2, size, {0, 255, 0, 255});
    EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, size, size), expected, 2,
                                          "texture_atlas_batch"));
}

// Runs the upload test once with vertex array objects and once with plain buffers.
class TextureAtlasUploadTest : public TextureAtlasTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(TextureAtlasUploadTest, OneUploadPerChange) {
    const bool withVAO = GetParam();
    // Switches the test support to behave as if vertex array objects were unavailable when the
    // parameter is false, so the atlas takes its plain-buffer path.
    test_support::pretendNoVertexArrayObjects(!withVAO);
    TextureAtlas* atlas = makeAtlas(8);
    atlas->updateQuad(marked(1), 0);
    atlas->updateQuad(marked(2), 1);

    // Only one of the two ways of uploading counts for each path.
    auto uploads = [&](const GLRecorder& recorder) {
        // Adding the two counts lets one expectation hold on either path.
        return recorder.count("glMapBufferOES") + recorder.count("glBufferSubData");
    };
    {
        // The second draw of unchanged quads must reuse the buffer, giving one upload for two
        // draws.
        GLRecorder recorder;
        atlas->drawQuads();
        atlas->drawQuads();
        EXPECT_EQ(uploads(recorder), 1);
    }
    {
        GLRecorder recorder;
        atlas->updateQuad(marked(3), 1);
        atlas->drawQuads();
        // The update is uploaded once. The partial draw of one quad starting at slot 1 reuses that
        // upload and draws 6 indices after the full draw's 12.
        atlas->drawNumberOfQuads(1, 1);
        EXPECT_EQ(uploads(recorder), 1);
        EXPECT_EQ(test_support::drawElementCounts(recorder), (std::vector<int>{12, 6}));
    }
    {
        GLRecorder recorder;
        // Handing out the writable quad pointer counts as a change, because the caller may have
        // written through it. The next draw uploads again even though nothing was written.
        atlas->getQuads();
        atlas->drawQuads();
        EXPECT_EQ(uploads(recorder), 1);
    }
    // The atlas is released before the vertex-array-object setting is restored, so it is torn down
    // under the same setting it was drawn with.
    _atlas.reset();
    test_support::pretendNoVertexArrayObjects(false);
}

// The name generator gives the two instances readable suffixes instead of parameter indices.
INSTANTIATE_TEST_SUITE_P(UploadPaths, TextureAtlasUploadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return paramInfo.param ? "VertexArrayObject" : "PlainBuffers";
                         });

}  // namespace
