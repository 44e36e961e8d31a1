/*
 * Builds quad draws on the triangles command by pointing it at the quads as one flat vertex array
 * and at an index table shared by every quad command. init checks the count, has reIndex grow the
 * table when this command needs more entries than it last made sure of, then hands the vertex and
 * index counts on.
 */
#include "engine/renderer/QuadCommand.h"

#include <cstdlib>

#include "engine/log/Log.h"

namespace engine {

uint16_t* QuadCommand::s_sharedIndices = nullptr;
// -1 means no table yet; realloc of the null pointer then allocates a fresh block.
int QuadCommand::s_sharedIndexCapacity = -1;

namespace {
constexpr int kIndicesPerQuad = 6;
constexpr int kVerticesPerQuad = 4;
// Largest quad count whose index count fits the 32-bit counts of a triangles command.
constexpr ptrdiff_t kMaxQuadsPerCommand = 0x7fffffff / kIndicesPerQuad;
}  // namespace

QuadCommand::QuadCommand() = default;

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState,
                       BlendFunc blend, V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount,
                       const Mat4& modelView, uint32_t flags) {
    if (quadCount < 0 || quadCount > kMaxQuadsPerCommand) {
        log("QuadCommand: %td quads cannot be drawn by one command", quadCount);
        quadCount = 0;
    }
    const int indexCount = static_cast<int>(quadCount * kIndicesPerQuad);
    // A zero count skips the table entirely, so an empty command can be initialised before any
    // table exists.
    if (indexCount > 0 && indexCount > _indexSize && !reIndex(indexCount)) {
        log("QuadCommand: no memory for %d shared quad indices", indexCount);
        quadCount = 0;
    }

    Triangles triangles;
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
    triangles.indices = s_sharedIndices;
    triangles.vertCount = static_cast<int>(quadCount * kVerticesPerQuad);
    triangles.indexCount = static_cast<int>(quadCount * kIndicesPerQuad);
    TrianglesCommand::init(globalOrder, textureID, programState, blend, triangles, modelView,
                           flags);
}

bool QuadCommand::reIndex(int indexCount) {
    if (s_sharedIndexCapacity < indexCount) {
        // realloc keeps the old block valid on failure, so no queued command is left pointing
        // at freed memory.
        void* grown =
            std::realloc(s_sharedIndices, sizeof(uint16_t) * static_cast<size_t>(indexCount));
        if (grown == nullptr) {
            return false;
        }
        s_sharedIndices = static_cast<uint16_t*>(grown);
        s_sharedIndexCapacity = indexCount;
    }
    // A capacity of 60, for example, fills 10 quads; the whole table is rewritten each time, not
    // only the grown part.
    if (s_sharedIndexCapacity >= kIndicesPerQuad) {
        fillQuadIndices(s_sharedIndices, s_sharedIndexCapacity / kIndicesPerQuad);
    }
    _indexSize = indexCount;
    return true;
}

}  // namespace engine
