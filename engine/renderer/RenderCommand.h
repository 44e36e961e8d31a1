#pragma once
// The unit of drawing work a node hands to the renderer during its draw step.
//
// Owners keep their commands as plain members (not reference counted), fill them again every
// frame and add them to the renderer, which keeps raw pointers until the end of that frame's
// render. A command and everything it points to must therefore live until the frame is drawn.
//
// Main thread only.

#include <cstdint>

#include "engine/core/Mat4.h"

namespace engine {

class RenderCommand {
  public:
    enum class Type : int32_t {
        UNKNOWN_COMMAND = 0,  // never executed
        QUAD_COMMAND = 1,     // no class uses it; the renderer ignores it
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The visit flag bit that asks for 3D drawing.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 1u << 3;

    virtual ~RenderCommand() = default;

    // Sets the global order. With FLAGS_RENDER_AS_3D the command becomes 3D and, while a camera
    // is visiting, takes that camera's depth of the model-view's origin (else keeps its depth);
    // without it the command is 2D with depth 0.
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    // Chooses, for 3D commands of global order 0 only, the transparent or the opaque 3D group.
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    // A command that skips batching is never merged with its neighbours.
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool is3D) { _is3D = is3D; }
    // Depth in the visiting camera's view space: the sort key of transparent 3D commands.
    float getDepth() const { return _depth; }

  protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

}  // namespace engine
