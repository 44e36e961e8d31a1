/*
 * Drawing a shape first grows the matching client buffer, then copies its vertices in and marks
 * the buffer dirty. Each frame, draw queues one custom command for each non-empty buffer. When
 * that command runs, it uploads the buffer's whole allocation if the buffer is dirty, binds the
 * buffer's vertex array or points the attributes into it, and draws. init must succeed before
 * anything is drawn: it allocates the three buffers and then creates each GL buffer (and vertex
 * array) at that size. Triangles use the node's own program state; lines and points use programs
 * fetched by name from the program cache.
 */
#include "engine/scene/DrawNode.h"

#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/SceneServices.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace engine {

namespace {

// Room the buffers start with, in vertices.
constexpr int kInitialTriangleVertices = 512;
// Points and lines start smaller than triangles; each buffer grows independently of the others.
constexpr int kInitialPointVertices = 64;
constexpr int kInitialLineVertices = 256;

// Every vertex, in every buffer, has the same interleaved layout: position, colour bytes and
// texture coordinate.
constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

// Points the position, colour and texture attributes at the currently bound array buffer. The
// colour bytes are normalised, so 255 reaches the shader as 1.0.
void pointAttributes() {
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, vertices)));
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, colors)));
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// The byte size of a run of vertices. The multiplication is done in GLsizeiptr, not int.
GLsizeiptr bytesOf(int vertices) { return static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F)) * vertices; }

// The unit left normal of (x, y): (-y, x), normalised.
Vec2 leftNormal(const Vec2& v) {
    // Rotates the vector a quarter turn to the left, so (1, 0) becomes (0, 1).
    Vec2 normal(-v.y, v.x);
    normal.normalize();
    return normal;
}

}  // namespace

// delete of a null pointer does nothing, so one path covers both a failed allocation and a failed
// init.
DrawNode* DrawNode::create(int defaultLineWidth) {
    DrawNode* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The current width and the one clear() restores both start from the argument.
DrawNode::DrawNode(int defaultLineWidth)
    : _lineWidth(defaultLineWidth), _defaultLineWidth(defaultLineWidth) {}

// The VertexBuffer members would destroy vbo before vao, so the vertex arrays are reset here
// first. Binding 0 beforehand leaves none of them bound while they are deleted.
DrawNode::~DrawNode() {
    // The vertex arrays go first, while the buffers they name still exist.
    if (_useVAO) {
        GL::bindVAO(0);
        for (VertexBuffer* buffer : {&_triangles, &_points, &_lines}) buffer->vao.reset();
    }
}

bool DrawNode::init() {
    // Set again here, so a subclass constructor cannot leave a different blend function in place
    // at init.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // The client arrays must exist before setupBuffer, which sizes and fills each GL buffer from
    // them. A failed allocation makes create return null.
    if (!grow(_triangles, kInitialTriangleVertices) || !grow(_points, kInitialPointVertices) ||
        !grow(_lines, kInitialLineVertices)) {
        return false;
    }

    // Decided before setupBuffer, which creates a vertex array for each buffer only when this is
    // true.
    _useVAO = Configuration::getInstance()->supportsShareableVAO();
    for (VertexBuffer* buffer : {&_triangles, &_lines, &_points}) setupBuffer(*buffer);
    // Unbinding leaves later GL calls out of the last buffer's vertex array, and leaves no buffer
    // bound.
    if (_useVAO) GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// With vertex arrays, the enabled attributes and their pointers are recorded in the buffer's own
// array while its GL buffer is bound. Without them, drawBuffer sets the attributes at every draw.
void DrawNode::setupBuffer(VertexBuffer& buffer) {
    if (_useVAO) {
        gles::genVertexArraysOES(1, buffer.vao.receive());
        GL::bindVAO(buffer.vao.get());
    }
    gles::genBuffers(1, buffer.vbo.receive());
    gles::bindBuffer(GL_ARRAY_BUFFER, buffer.vbo.get());
    gles::bufferData(GL_ARRAY_BUFFER, bytesOf(buffer.capacity), buffer.vertices.get(),
                     GL_STREAM_DRAW);
    if (_useVAO) {
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        pointAttributes();
    }
    // Forces the first draw to upload, even though the data given here was already the current
    // contents.
    buffer.dirty = true;
}

bool DrawNode::grow(VertexBuffer& buffer, int count) {
    // Returns true without reallocating when count is zero or negative, or when the buffer still
    // has room. Only a failed realloc returns false.
    if (count <= 0 || buffer.count + count <= buffer.capacity) return true;
    // Growing by the larger of the old capacity and the request always makes room. For example,
    // capacity 512 holding 510 vertices, asked for 4, becomes 1024; an empty buffer asked for 64
    // becomes 64.
    const int capacity = buffer.capacity + std::max(buffer.capacity, count);
    // On failure, realloc leaves the old block and the contents alone, so the buffer stays as it
    // was and the caller adds nothing.
    void* grown = std::realloc(buffer.vertices.get(), static_cast<size_t>(bytesOf(capacity)));
    if (!grown) return false;
    // Drops the old pointer without freeing it, because realloc has already freed or reused that
    // block.
    buffer.vertices.release();
    buffer.vertices.reset(static_cast<V2F_C4B_T2F*>(grown));
    // The whole allocation is uploaded, so the tail must hold defined bytes.
    std::memset(static_cast<void*>(buffer.vertices.get() + buffer.capacity), 0,
                static_cast<size_t>(bytesOf(capacity - buffer.capacity)));
    // Capacity is updated only after the tail is zeroed, since the memset starts at the old
    // capacity.
    buffer.capacity = capacity;
    return true;
}

// The result of grow is dropped here: a failed growth leaves the capacity as it was.
void DrawNode::ensureCapacity(int count) { grow(_triangles, count); }
void DrawNode::ensureCapacityGLPoint(int count) { grow(_points, count); }
void DrawNode::ensureCapacityGLLine(int count) { grow(_lines, count); }

void DrawNode::append(VertexBuffer& buffer, const V2F_C4B_T2F& vertex) {
    // No bounds check is made here; every caller grows the buffer by at least the vertices it is
    // about to append.
    buffer.vertices.get()[buffer.count++] = vertex;
    buffer.dirty = true;
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Both ends are reserved before either is appended, so a failed growth adds no half line.
    if (!grow(_lines, 2)) return;
    const Color4B bytes(color);
    append(_lines, {origin, bytes, Tex2F{}});
    append(_lines, {destination, bytes, Tex2F{}});
}

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color) {
    if (!grow(_points, 1)) return;
    // The point size travels in the first texture coordinate, which the point program in
    // onDrawGLPoint reads.
    append(_points, {position, Color4B(color), Tex2F{pointSize, 0.0f}});
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor) {
    // Below two vertices the triangle counts go negative; there is nothing to draw anyway.
    if (!vertices || count < 2) return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill fan needs count − 2 triangles, and the outline adds two per edge. A square with a
    // border needs 2 + 8 = 10 triangles, which is 30 vertices. With exactly two vertices the fan
    // is empty, and only the border quads are drawn.
    const int triangles = outline ? 3 * count - 2 : count - 2;
    // One growth covers the fill and the outline together, so a failure adds neither.
    if (!grow(_triangles, 3 * triangles)) return;

    const Color4B fill(fillColor);
    // A fan from vertices[0]: a pentagon gives the triangles (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 0; i + 2 < count; ++i) {
        append(_triangles, {vertices[0], fill, Tex2F{}});
        append(_triangles, {vertices[i + 1], fill, Tex2F{}});
        append(_triangles, {vertices[i + 2], fill, Tex2F{}});
    }
    if (outline) appendOutline(vertices, count, borderWidth, Color4B(borderColor));
    _triangles.dirty = true;
}

void DrawNode::appendOutline(const Vec2* vertices, int count, float borderWidth,
                             const Color4B& borderColor) {
    struct Corner {
        Vec2 normal;  // of the edge leaving the vertex
        Vec2 offset;  // towards the outer corner of the border, per unit of width
    };
    // One corner per vertex, computed before any quad, because each edge needs the offsets at both
    // of its ends.
    std::vector<Corner> corners(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The index wraps around, so vertex 0 takes the last vertex as previous and the last
        // vertex takes vertex 0 as next.
        const Vec2 previous = vertices[(i - 1 + count) % count];
        const Vec2 current = vertices[i];
        const Vec2 next = vertices[(i + 1) % count];
        const Vec2 n1 = leftNormal(current - previous);
        const Vec2 n2 = leftNormal(next - current);
        // Dividing the sum of the two normals by one plus their dot product gives the miter at the
        // corner. On a straight run (n1 = n2) the offset is the normal itself. At a right angle
        // (dot 0) it is n1 + n2, of length √2, which reaches the corner of the two border strips.
        corners[static_cast<size_t>(i)] = {n2, (n1 + n2) * (1.0f / (n1.dot(n2) + 1.0f))};
    }
    // Each edge from vertex i to j becomes a quad, in two triangles, spanning borderWidth on each
    // side of the edge.
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const Corner& a = corners[static_cast<size_t>(i)];
        const Corner& b = corners[static_cast<size_t>(j)];
        // The program fades the border out by the length of its texture coordinate.
        const Tex2F inner{-a.normal.x, -a.normal.y};
        // The outer side carries the edge normal, and the inner side carries its negation.
        const Tex2F outer{a.normal.x, a.normal.y};
        // The ends of a quad use the corner offsets, so neighbouring quads meet at their shared
        // miter points.
        const Vec2 inner0 = vertices[i] - a.offset * borderWidth;
        const Vec2 outer0 = vertices[i] + a.offset * borderWidth;
        const Vec2 inner1 = vertices[j] - b.offset * borderWidth;
        const Vec2 outer1 = vertices[j] + b.offset * borderWidth;
        append(_triangles, {inner0, borderColor, inner});
        append(_triangles, {inner1, borderColor, inner});
        append(_triangles, {outer1, borderColor, outer});
        append(_triangles, {inner0, borderColor, inner});
        append(_triangles, {outer0, borderColor, outer});
        append(_triangles, {outer1, borderColor, outer});
    }
}

// Only counts are reset; the memory, GL buffers and vertex arrays are kept. With count 0, queue
// skips the buffer at the next draw.
void DrawNode::clear() {
    for (VertexBuffer* buffer : {&_triangles, &_points, &_lines}) {
        buffer->count = 0;
        buffer->dirty = true;
    }
    _lineWidth = _defaultLineWidth;
}

// Each buffer has its own command, so one draw can queue up to three commands, one for each
// non-empty buffer.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    queue(renderer, _triangles, transform, flags, &DrawNode::onDraw);
    queue(renderer, _points, transform, flags, &DrawNode::onDrawGLPoint);
    queue(renderer, _lines, transform, flags, &DrawNode::onDrawGLLine);
}

void DrawNode::queue(Renderer* renderer, VertexBuffer& buffer, const Mat4& transform,
                     uint32_t flags, void (DrawNode::*callback)(const Mat4&, uint32_t)) {
    // An empty buffer queues no command, and so no program switch or draw call.
    if (buffer.count == 0) return;
    // The commands are ordered by the node's global z, like other nodes' commands.
    buffer.command.init(_globalZOrder, transform, flags);
    // The matrix and flags are captured by value, since the renderer may run the command after
    // draw has returned.
    buffer.command.func = [this, callback, transform, flags] {
        (this->*callback)(transform, flags);
    };
    // The command object lives in the buffer and is reused every frame.
    renderer->addCommand(&buffer.command);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t) {
    // Only the triangle pass uses the node's own program state; lines and points ignore it.
    drawBuffer(_triangles, getGLProgramState()->getGLProgram(), transform, GL_TRIANGLES);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t) {
    // Lines use a fixed program from the cache, whatever program state the node has been given.
    drawBuffer(_lines,
               GLProgramCache::getInstance()->getGLProgram(
                   GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR),
               transform, GL_LINES);
}

// Points use the program that takes the point size from the texture coordinate.
void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t) {
    drawBuffer(_points,
               GLProgramCache::getInstance()->getGLProgram(
                   GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE),
               transform, GL_POINTS);
}

void DrawNode::drawBuffer(VertexBuffer& buffer, GLProgram* program, const Mat4& transform,
                          GLenum mode) {
    // A program missing from the cache skips the pass, and the buffer stays dirty.
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // Only a buffer changed since its last upload is sent again, and then its whole capacity.
    // Sending the whole capacity also resizes the GL buffer after grow.
    if (buffer.dirty) {
        gles::bindBuffer(GL_ARRAY_BUFFER, buffer.vbo.get());
        gles::bufferData(GL_ARRAY_BUFFER, bytesOf(buffer.capacity), buffer.vertices.get(),
                         GL_STREAM_DRAW);
        buffer.dirty = false;
    }
    // A vertex array replays the layout recorded in setupBuffer. Otherwise the attributes are
    // enabled and pointed into this buffer every time.
    if (_useVAO) {
        GL::bindVAO(buffer.vao.get());
    } else {
        gles::bindBuffer(GL_ARRAY_BUFFER, buffer.vbo.get());
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        pointAttributes();
    }
    // The line width is applied only for the line pass, right before its draw call.
    if (mode == GL_LINES) gles::lineWidth(static_cast<GLfloat>(_lineWidth));
    // Draws exactly the vertices in use, never the zero-filled tail.
    gles::drawArrays(mode, 0, buffer.count);

    // Unbinding afterwards keeps later GL calls from changing this buffer's vertex array or
    // buffer.
    if (_useVAO) GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    // Draw statistics are counted only when a renderer is available.
    if (Renderer* renderer = _services->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(buffer.count);
    }
}

}  // namespace engine
