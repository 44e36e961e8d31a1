#pragma once
// Collects the debug lines a Bullet world emits and draws them as GL lines with a custom
// command (depth-tested, in the view of the pass that queues it). Includes Bullet's debug-draw
// interface: only the physics sources and their tests include this header.
//
// Main thread only.

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHandle.h"

#include <LinearMath/btIDebugDraw.h>

#include <vector>

namespace engine {

class GLProgram;
class Renderer;

class Physics3DDebugDrawer : public btIDebugDraw {
  public:
    struct LineVertex {
        Vec3 position;
        Vec4 colour;
    };

    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;

    // Drops the buffered lines.
    void clear();
    // Queues the drawing of the buffered lines.
    void draw(Renderer* renderer);

    const std::vector<LineVertex>& getVertices() const { return _vertices; }

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

  private:
    void onDraw(const Mat4& transform);

    std::vector<LineVertex> _vertices;
    GLVertexArrayHandle _vao;
    GLBufferHandle _vbo;
    size_t _uploadedCapacity = 0;  // vertices the GL buffer has room for
    bool _dirty = true;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    CustomCommand _customCommand;
    Renderer* _renderer = nullptr;  // the one the command was queued in
    int _debugMode = DBG_DrawWireframe;
};

}  // namespace engine
