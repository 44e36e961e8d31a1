#pragma once
// A node that collects immediate-mode geometry (filled triangles, lines and points) in three
// growable client-side vertex buffers and draws each non-empty buffer every frame with a
// custom command of its own. Geometry stays until clear; a buffer is uploaded again only when
// it changed, and then whole. Layout clipping draws its stencil shape with one, labels their
// underlines.
//
// With vertex array objects (Configuration::supportsShareableVAO) each buffer keeps one that
// holds its attribute layout; without them the attributes are pointed into the buffer at every
// draw.
//
// Main thread only.

#include "engine/core/BlendFunc.h"
#include "engine/core/Color.h"
#include "engine/core/MallocBuffer.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHandle.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class GLProgram;

class DrawNode : public Node {
  public:
    static constexpr int DEFAULT_LINE_WIDTH = 2;

    // Autoreleased; null when it cannot be made. clear() comes back to defaultLineWidth.
    static DrawNode* create(int defaultLineWidth = DEFAULT_LINE_WIDTH);

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // A line segment in the line buffer.
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A round point of pointSize pixels in the point buffer.
    void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
    // A convex polygon filled as a fan from its first vertex, with an outline of borderWidth
    // on each side of its edges when borderWidth > 0 and the border colour is not transparent.
    // Fewer than two vertices draw nothing.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);

    // Drops every vertex (capacities and GL objects stay) and restores the default line width.
    void clear();
    void setLineWidth(int width) { _lineWidth = width; }
    int getLineWidth() const { return _lineWidth; }

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Make room for count more vertices: the capacity grows by the larger of itself and count.
    void ensureCapacity(int count);
    void ensureCapacityGLPoint(int count);
    void ensureCapacityGLLine(int count);

    // Vertices allocated and in use, per buffer.
    int getBufferCapacity() const { return _triangles.capacity; }
    int getBufferCount() const { return _triangles.count; }
    int getBufferCapacityGLPoint() const { return _points.capacity; }
    int getBufferCountGLPoint() const { return _points.count; }
    int getBufferCapacityGLLine() const { return _lines.capacity; }
    int getBufferCountGLLine() const { return _lines.count; }
    const V2F_C4B_T2F* getBuffer() const { return _triangles.vertices.get(); }
    const V2F_C4B_T2F* getBufferGLLine() const { return _lines.vertices.get(); }

  protected:
    explicit DrawNode(int defaultLineWidth);
    ~DrawNode() override;

    virtual void onDraw(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, uint32_t flags);

  private:
    // One client buffer with its GL buffer, its vertex array (when supported) and its command.
    struct VertexBuffer {
        MallocBuffer<V2F_C4B_T2F> vertices;
        int capacity = 0;
        int count = 0;
        bool dirty = false;
        GLVertexArrayHandle vao;
        GLBufferHandle vbo;
        CustomCommand command;
    };

    static bool grow(VertexBuffer& buffer, int count);
    static void append(VertexBuffer& buffer, const V2F_C4B_T2F& vertex);
    void setupBuffer(VertexBuffer& buffer);
    void queue(Renderer* renderer, VertexBuffer& buffer, const Mat4& transform, uint32_t flags,
               void (DrawNode::*callback)(const Mat4&, uint32_t));
    void drawBuffer(VertexBuffer& buffer, GLProgram* program, const Mat4& transform, GLenum mode);
    void appendOutline(const Vec2* vertices, int count, float borderWidth,
                       const Color4B& borderColor);

    VertexBuffer _triangles;  // three vertices per triangle
    VertexBuffer _points;
    VertexBuffer _lines;  // two vertices per line
    bool _useVAO = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int _lineWidth;
    int _defaultLineWidth;
};

}  // namespace engine
