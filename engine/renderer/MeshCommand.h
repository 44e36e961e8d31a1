#pragma once
// What the renderer needs of a command that draws an indexed mesh with a multi-pass material
// (type MESH_COMMAND). Consecutive mesh commands of equal material id are drawn as one mesh
// batch: the first binds (preBatchDraw) and draws (batchDraw), the next ones only draw, and
// the batch ends (postBatchDraw of its first command) at the next flush or triangles command.
// A command that skips batching is executed alone.
//
// Nothing in the engine creates mesh commands yet; the renderer keeps this path so a mesh
// kind can be added without touching it. Main thread only.

#include <cstdint>

#include "engine/renderer/RenderCommand.h"

namespace engine {

class MeshCommand : public RenderCommand {
  public:
    uint32_t getMaterialID() const { return _materialID; }

    // Binds the mesh's buffers and attributes and its material's first pass.
    virtual void preBatchDraw() = 0;
    // Draws with the material's passes, assuming preBatchDraw of an equal material ran.
    virtual void batchDraw() = 0;
    // Unbinds and restores the render state.
    virtual void postBatchDraw() = 0;
    // All three, for a single draw.
    virtual void execute() = 0;

  protected:
    MeshCommand() { _type = Type::MESH_COMMAND; }

    uint32_t _materialID = 0;
};

}  // namespace engine
