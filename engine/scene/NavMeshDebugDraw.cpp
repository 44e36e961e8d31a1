/*
 * Records Detour's debug geometry between begin and end calls into one vertex array plus a list of
 * primitive ranges, then replays it with the position-colour program. begin notes the start index,
 * the current depth mask and the size. vertex appends a vertex with its colour unpacked to floats,
 * and end closes the range. draw uploads the array only after it changed and issues one draw call
 * per line or triangle range.
 */
#include "engine/scene/NavMeshDebugDraw.h"

#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <cstddef>

namespace engine {

namespace {

constexpr float kByteToUnit = 1.0f / 255.0f;

// Detour's colours: bytes r, g, b, a from the lowest up.
Vec4 unpack(unsigned int colour) {
    // For example, 0xFF0000FF unpacks to (1, 0, 0, 1), which is opaque red.
    return Vec4(static_cast<float>(colour & 0xFFu) * kByteToUnit,
                static_cast<float>((colour >> 8) & 0xFFu) * kByteToUnit,
                static_cast<float>((colour >> 16) & 0xFFu) * kByteToUnit,
                static_cast<float>((colour >> 24) & 0xFFu) * kByteToUnit);
}

// Any other Detour kind maps to 0, which draw skips.
GLenum glType(duDebugDrawPrimitives primitive) {
    switch (primitive) {
        case DU_DRAW_POINTS:
            return GL_POINTS;
        case DU_DRAW_LINES:
            return GL_LINES;
        case DU_DRAW_TRIS:
            return GL_TRIANGLES;
        default:
            return 0;
    }
}

}  // namespace

// One buffer serves the object's whole lifetime; its contents are replaced whenever draw finds the
// vertices changed.
NavMeshDebugDraw::NavMeshDebugDraw() : _stateBlock(RenderState::StateBlock::create()) {
    gles::genBuffers(1, _vbo.receive());
}

NavMeshDebugDraw::~NavMeshDebugDraw() = default;

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size) {
    // A second begin without an end is ignored, so later vertices keep going to the first
    // primitive.
    if (_open) return;
    _open = true;
    _current =
        Primitive{glType(prim), _currentDepthMask, static_cast<int>(_vertices.size()), 0, size};
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color) {
    // Vertices given outside a begin/end pair are dropped.
    if (!_open) return;
    _vertices.push_back({Vec3(x, y, z), unpack(color)});
    _dirty = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color) {
    vertex(pos[0], pos[1], pos[2], color);
}

// Texture coordinates are discarded, matching texture() doing nothing.
void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float*) {
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color,
                              const float, const float) {
    vertex(x, y, z, color);
}

void NavMeshDebugDraw::end() {
    if (!_open) return;
    // The range is [start, end): lines begun on an empty array with 4 vertices give start 0 and
    // end 4, drawn as two segments.
    _current.end = static_cast<int>(_vertices.size());
    _primitives.push_back(_current);
    _open = false;
}

void NavMeshDebugDraw::clear() {
    _vertices.clear();
    _primitives.clear();
    // A primitive still open is dropped along with the rest.
    _open = false;
    _dirty = true;
}

void NavMeshDebugDraw::draw(Renderer* renderer) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    if (!program || _vertices.empty()) return;
    program->use();
    // With an identity model matrix the vertices are drawn as given, in world space.
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    constexpr GLsizei stride = sizeof(Vertex);
    // The buffer is bound first because the attribute pointers below are offsets into whichever
    // buffer is bound.
    gles::bindBuffer(GL_ARRAY_BUFFER, _vbo.get());
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, colour)));
    if (_dirty) {
        gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stride * _vertices.size()),
                         _vertices.data(), GL_STATIC_DRAW);
        _dirty = false;
    }
    RenderState::StateBlock* block = _stateBlock.get();
    for (const Primitive& primitive : _primitives) {
        // Point primitives and unmapped kinds are kept but skipped here.
        if (primitive.type == 0 || primitive.type == GL_POINTS) continue;
        if (block) {
            block->setDepthWrite(primitive.depthMask);
            block->bind();
        }
        // The width is set per line primitive and stays set for the draws that follow.
        if (primitive.type == GL_LINES) gles::lineWidth(primitive.size);
        gles::drawArrays(primitive.type, primitive.start, primitive.end - primitive.start);
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(primitive.end - primitive.start);
        }
    }
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace engine
