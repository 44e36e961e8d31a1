/*
 * Implements Bullet's debug-draw callbacks by turning each line into two coloured vertices kept on
 * the CPU, then draws them as GL_LINES through a custom render command. drawLine and
 * drawContactPoint append vertices and mark them dirty. draw queues the command, and onDraw, run
 * by the renderer, uploads the vertices when they are dirty and issues one draw call. When
 * shareable vertex arrays are supported, the attribute layout is recorded once in the constructor;
 * otherwise it is set again at every draw.
 */
#include "engine/scene/Physics3DDebugDrawer.h"

#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Physics3DConversions.h"

#include <cstddef>

namespace engine {

namespace {

// One LineVertex, a Vec3 position followed by a Vec4 colour, so consecutive vertices are this many
// bytes apart.
constexpr GLsizei kStride = sizeof(Physics3DDebugDrawer::LineVertex);

// Points the position (3 floats) and colour (4 floats) attributes at their offsets in whatever
// GL_ARRAY_BUFFER is bound, so the VBO must be bound first.
void pointAttributes() {
    gles::vertexAttribPointer(
        GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
        reinterpret_cast<void*>(offsetof(Physics3DDebugDrawer::LineVertex, position)));
    gles::vertexAttribPointer(
        GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, kStride,
        reinterpret_cast<void*>(offsetof(Physics3DDebugDrawer::LineVertex, colour)));
}

// Bullet colours carry no alpha, so every line gets alpha 1.
Vec4 colourOf(const btVector3& c) {
    return Vec4(static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(c.z()),
                1.0f);
}

}  // namespace

Physics3DDebugDrawer::Physics3DDebugDrawer() {
    gles::genBuffers(1, _vbo.receive());
    // The VAO records the enabled attributes and pointers while the VBO is bound, so onDraw only
    // has to bind it. Both are unbound afterwards so later GL calls cannot alter the recorded
    // state.
    if (Configuration::getInstance()->supportsShareableVAO()) {
        gles::genVertexArraysOES(1, _vao.receive());
        GL::bindVAO(_vao.get());
        gles::bindBuffer(GL_ARRAY_BUFFER, _vbo.get());
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        pointAttributes();
        GL::bindVAO(0);
        gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

Physics3DDebugDrawer::~Physics3DDebugDrawer() {
    if (_vao) GL::bindVAO(0);
}

void Physics3DDebugDrawer::clear() { _vertices.clear(); }

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to,
                                    const btVector3& color) {
    const Vec4 colour = colourOf(color);
    _vertices.push_back({physics3d::toVec3(from), colour});
    _vertices.push_back({physics3d::toVec3(to), colour});
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                            btScalar distance, int, const btVector3& color) {
    drawLine(pointOnB, pointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* warningString) {
    log("Physics3DDebugDrawer: %s", warningString);
}

// Text is not drawn.
void Physics3DDebugDrawer::draw3dText(const btVector3&, const char*) {}

void Physics3DDebugDrawer::draw(Renderer* renderer) {
    // The command is re-initialised on every call with depth 0 and an identity transform. The
    // lambda captures this, so the drawer must outlive the renderer's run of the command.
    _customCommand.init(0.0f, Mat4::IDENTITY, 0);
    _renderer = renderer;
    _customCommand.func = [this] { onDraw(Mat4::IDENTITY); };
    renderer->addCommand(&_customCommand);
}

void Physics3DDebugDrawer::onDraw(const Mat4& transform) {
    // With no collected lines, or no position-colour program, nothing is drawn and no GL state is
    // touched.
    if (_vertices.empty()) return;
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    // Depth testing is enabled only for this draw. At the end it is switched off again, in the GL
    // cache and in the default state block.
    GL::setCapability(GL_DEPTH_TEST, true);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    gles::bindBuffer(GL_ARRAY_BUFFER, _vbo.get());
    if (_dirty) {
        // The buffer keeps the largest size asked of it, so a shrinking frame re-uses it.
        if (_vertices.size() > _uploadedCapacity) _uploadedCapacity = _vertices.size();
        // While dirty, each frame reallocates the store at the largest capacity so far and copies
        // only the current vertices. For example, 200 vertices and then 120 allocate 200 × stride
        // bytes and write 120 × stride.
        gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride * _uploadedCapacity),
                         nullptr, GL_STREAM_DRAW);
        gles::bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kStride * _vertices.size()),
                            _vertices.data());
        _dirty = false;
    }
    // Without a VAO, the attributes are enabled through the GL cache and pointed at the VBO bound
    // above.
    if (_vao) {
        GL::bindVAO(_vao.get());
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        pointAttributes();
    }
    const auto count = static_cast<GLsizei>(_vertices.size());
    gles::drawArrays(GL_LINES, 0, count);
    if (_vao) GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    // Batch and vertex counts are only added when draw has recorded a renderer.
    if (_renderer) {
        _renderer->addDrawnBatches(1);
        _renderer->addDrawnVertices(count);
    }

    GL::setCapability(GL_DEPTH_TEST, false);
    if (auto* block = RenderState::StateBlock::getDefaultState()) block->setDepthTest(false);
}

}  // namespace engine
