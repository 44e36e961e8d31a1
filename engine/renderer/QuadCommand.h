#pragma once
// A triangles command over an array of quads (V3F_C4B_T2F_Quad), all of which share one
// process-wide index table: quad q uses the entries 6q to 6q+5, which are 4q, 4q+1, 4q+2,
// 4q+3, 4q+2, 4q+1. The table only grows, to exactly the largest index count asked for.
//
// Growing the table may move it while commands initialised earlier in the frame are still
// queued; those commands therefore fetch the table when the renderer copies their indices
// (getIndices), never through a pointer kept from their init.
//
// Main thread only.

#include <cstddef>

#include "engine/renderer/TrianglesCommand.h"

namespace engine {

class QuadCommand : public TrianglesCommand {
  public:
    QuadCommand();

    // Makes sure the shared table covers quadCount quads, then initialises the triangles
    // command with the quads as vertices and the shared table as indices. When the table
    // cannot grow the command draws nothing (and says so in the log).
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blend,
              V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount, const Mat4& modelView, uint32_t flags);
    using TrianglesCommand::init;

    const uint16_t* getIndices() const override { return s_sharedIndices; }

    // The shared index count this command last made sure of; -1 before its first init.
    int getIndexSize() const { return _indexSize; }

    // Entries of the shared table; -1 before any quad command grew it.
    static int getSharedIndexCapacity() { return s_sharedIndexCapacity; }
    static const uint16_t* getSharedIndices() { return s_sharedIndices; }

  private:
    // Grows the shared table to at least indexCount entries and rewrites its pattern.
    // False (table untouched) when the memory cannot be had.
    bool reIndex(int indexCount);

    int _indexSize = -1;

    static uint16_t* s_sharedIndices;
    static int s_sharedIndexCapacity;
};

}  // namespace engine
