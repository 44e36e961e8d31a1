#pragma once
// Collects the primitives Detour's debug-draw routines emit (points, lines, triangles with a
// depth-write flag and a line width each) and draws them with the position-colour program.
// Point primitives are kept but never drawn.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"
#include "engine/renderer/GLHandle.h"
#include "engine/renderer/RenderState.h"

#include <DebugDraw.h>

#include <vector>

namespace engine {

class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
  public:
    struct Vertex {
        Vec3 position;
        Vec4 colour;
    };
    struct Primitive {
        GLenum type = 0;  // 0 for Detour's kinds without a GL counterpart
        bool depthMask = true;
        int start = 0;
        int end = 0;
        float size = 1.0f;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;

    void depthMask(bool state) override { _currentDepthMask = state; }
    void texture(bool) override {}
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(const float x, const float y, const float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(const float x, const float y, const float z, unsigned int color, const float u,
                const float v) override;
    void end() override;

    // Drops every vertex and primitive.
    void clear();
    // Draws the collected primitives (run by the navigation mesh's custom command).
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }

  private:
    std::vector<Vertex> _vertices;
    std::vector<Primitive> _primitives;
    Primitive _current;
    bool _open = false;
    bool _currentDepthMask = true;
    bool _dirty = true;
    GLBufferHandle _vbo;
    RefPtr<RenderState::StateBlock> _stateBlock;  // depth writing per primitive
};

}  // namespace engine
