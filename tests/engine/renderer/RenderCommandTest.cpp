/*
 * Exercises the render commands' own bookkeeping without drawing anything. It covers how
 * TrianglesCommand derives its batching material id and trims its index count, and how QuadCommand
 * shares one process-wide quad index table. It also covers how GroupCommand takes and gives back
 * render queue ids through the renderer's GroupCommandManager, and how CustomCommand keeps its 3D
 * flag and runs its callback. The fixture owns the vertex and index storage that
 * TrianglesCommand::Triangles points into, so that storage must outlive every command initialised
 * from it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/BlendFunc.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"
#include "tests/support/gl/RenderTestSupport.h"

namespace {

using engine::BlendFunc;
using engine::Mat4;
using engine::QuadCommand;
using engine::RenderCommand;
using engine::TrianglesCommand;
using engine::V3F_C4B_T2F;
using engine::V3F_C4B_T2F_Quad;

class RenderCommandTest : public test_support::RendererGLTest {
  protected:
    // Four zeroed vertices and indexCount zero indices. assign may reallocate, so Triangles from
    // an earlier call must not be used after the next call.
    TrianglesCommand::Triangles triangles(int indexCount) {
        _vertices.assign(4, V3F_C4B_T2F{});
        _indices.assign(static_cast<size_t>(indexCount), 0);
        return {_vertices.data(), _indices.data(), 4, indexCount};
    }

    std::vector<V3F_C4B_T2F> _vertices;
    std::vector<uint16_t> _indices;
};

// Global order is the first init argument. reference (0) and twin (3) still share an id, so order
// plays no part in the material id, while the texture and both blend factors each do.
TEST_F(RenderCommandTest, MaterialIdChangesWithTextureAndEitherBlendFactor) {
    const auto tris = triangles(6);
    const BlendFunc base = BlendFunc::ALPHA_PREMULTIPLIED;
    TrianglesCommand reference;
    reference.init(0, 7, spriteState(), base, tris, Mat4::IDENTITY, 0);
    TrianglesCommand twin;
    twin.init(3, 7, spriteState(), base, tris, Mat4::IDENTITY, 0);
    EXPECT_NE(reference.getMaterialID(), TrianglesCommand::MATERIAL_ID_DO_NOT_BATCH);
    EXPECT_EQ(twin.getMaterialID(), reference.getMaterialID());
    EXPECT_FALSE(reference.isSkipBatching());

    struct Case {
        const char* what;
        GLuint texture;
        BlendFunc blend;
    };
    const Case cases[] = {
        {"texture", 8, base},
        {"blend source", 7, {GL_SRC_ALPHA, base.dst}},
        {"blend destination", 7, {base.src, GL_ONE}},
    };
    for (const Case& c : cases) {
        TrianglesCommand other;
        other.init(0, c.texture, spriteState(), c.blend, tris, Mat4::IDENTITY, 0);
        EXPECT_NE(other.getMaterialID(), reference.getMaterialID()) << c.what;
    }

    // Re-initialising with changed inputs recomputes the id; going back restores it.
    twin.init(0, 8, spriteState(), base, tris, Mat4::IDENTITY, 0);
    EXPECT_NE(twin.getMaterialID(), reference.getMaterialID());
    twin.init(0, 7, spriteState(), base, tris, Mat4::IDENTITY, 0);
    EXPECT_EQ(twin.getMaterialID(), reference.getMaterialID());
}

// A program state with a user uniform gives the do-not-batch id and sets the skip flag.
// Re-initialising with a plain sprite state gives a real id back but leaves the skip flag set, so
// the command stays unbatched for the rest of its life.
TEST_F(RenderCommandTest, UserUniformMakesTheCommandUnbatchableForGood) {
    const auto tris = triangles(6);
    TrianglesCommand command;
    command.init(0, 7, uniformColourState(), BlendFunc::ALPHA_PREMULTIPLIED, tris, Mat4::IDENTITY,
                 0);
    EXPECT_EQ(command.getMaterialID(), TrianglesCommand::MATERIAL_ID_DO_NOT_BATCH);
    EXPECT_TRUE(command.isSkipBatching());

    command.init(0, 7, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED, tris, Mat4::IDENTITY, 0);
    EXPECT_NE(command.getMaterialID(), TrianglesCommand::MATERIAL_ID_DO_NOT_BATCH);
    EXPECT_TRUE(command.isSkipBatching());
}

// Index counts are rounded down to a multiple of three: 7 gives 6, 5 gives 3 and 2 gives 0.
TEST_F(RenderCommandTest, IndexCountIsCutDownToWholeTriangles) {
    const std::pair<int, int> cases[] = {{7, 6}, {6, 6}, {5, 3}, {2, 0}, {0, 0}};
    for (const auto& [given, kept] : cases) {
        TrianglesCommand command;
        command.init(0, 7, spriteState(), BlendFunc::DISABLE, triangles(given), Mat4::IDENTITY, 0);
        EXPECT_EQ(command.getIndexCount(), kept) << given << " indices";
    }
}

// The table is static and grows only when a command asks for more than it holds, and then to
// exactly quads × 6 entries. A smaller request leaves it alone but still reports its own counts: 5
// quads give 30 indices and 20 vertices.
TEST(QuadIndexTable, GrowsToExactlyTheLargestRequestAndKeepsThePattern) {
    // The table is shared by the whole process; start from whatever it holds.
    const int start = std::max(QuadCommand::getSharedIndexCapacity(), 0) / 6;
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(start + 11));

    QuadCommand first;
    first.init(0, 1, nullptr, BlendFunc::DISABLE, quads.data(), start + 10, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), (start + 10) * 6);
    EXPECT_EQ(first.getIndexSize(), (start + 10) * 6);

    QuadCommand smaller;
    smaller.init(0, 1, nullptr, BlendFunc::DISABLE, quads.data(), 5, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), (start + 10) * 6);
    EXPECT_EQ(smaller.getIndexCount(), 30);
    EXPECT_EQ(smaller.getVertexCount(), 20);

    QuadCommand larger;
    larger.init(0, 1, nullptr, BlendFunc::DISABLE, quads.data(), start + 11, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), (start + 11) * 6);

    // Every command reads the table as it is now, whichever command grew it.
    EXPECT_EQ(first.getIndices(), QuadCommand::getSharedIndices());
    const uint16_t* table = QuadCommand::getSharedIndices();
    const uint16_t pattern[6] = {0, 1, 2, 3, 2, 1};
    // Quad q uses vertices 4q to 4q + 3 as two triangles, {0, 1, 2} and {3, 2, 1}; quad 2, for
    // example, reads 8, 9, 10, 11, 10, 9.
    for (int q = 0; q < start + 11; ++q) {
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(table[q * 6 + i], static_cast<uint16_t>(q * 4 + pattern[i]))
                << "quad " << q << " entry " << i;
        }
    }
}

// Queue 0 is the renderer's own, and each GroupCommand takes a free id or appends a new queue.
// Destroying a group frees its id but keeps its queue, so the next group reuses id 1 and the count
// stays at 3.
TEST(GroupCommandIds, ReleasedIdServesTheNextGroupCommandWithoutANewQueue) {
    auto renderer = std::make_unique<engine::Renderer>();
    EXPECT_EQ(renderer->getRenderQueueCount(), 1u);

    int firstID = 0;
    {
        engine::GroupCommand group(renderer.get());
        firstID = group.getRenderQueueID();
        EXPECT_EQ(firstID, 1);
        group.init(5);
        EXPECT_EQ(group.getRenderQueueID(), firstID);
        EXPECT_EQ(group.getGlobalOrder(), 5);

        engine::GroupCommand second(renderer.get());
        EXPECT_NE(second.getRenderQueueID(), firstID);
        EXPECT_EQ(renderer->getRenderQueueCount(), 3u);
    }
    EXPECT_FALSE(renderer->getGroupCommandManager()->isInUse(firstID));

    engine::GroupCommand reused(renderer.get());
    EXPECT_EQ(reused.getRenderQueueID(), firstID);
    EXPECT_EQ(renderer->getRenderQueueCount(), 3u);
}

// Passes if destroying the group after its renderer is gone neither crashes nor touches freed
// memory.
TEST(GroupCommandIds, CommandOutlivingItsRendererGivesItsIdBackSafely) {
    auto renderer = std::make_unique<engine::Renderer>();
    auto group = std::make_unique<engine::GroupCommand>(renderer.get());
    renderer.reset();
    group.reset();
}

// The one-argument init changes only the global order and keeps the earlier flags. The full init
// replaces the flags, which clears 3D and leaves the depth at 0.
TEST(RenderCommand3D, CustomInitKeepsThe3DFlagAndDepth) {
    engine::CustomCommand command;
    command.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    ASSERT_TRUE(command.is3D());
    command.init(2.0f);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getGlobalOrder(), 2.0f);

    command.init(1.0f, Mat4::IDENTITY, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
}

// Executing with no func set must do nothing; once func is set, each execute calls it once.
TEST(RenderCommand3D, CustomCommandWithoutCallbackDoesNothing) {
    engine::CustomCommand command;
    command.execute();
    int calls = 0;
    command.func = [&calls] { ++calls; };
    command.execute();
    EXPECT_EQ(calls, 1);
}

}  // namespace
