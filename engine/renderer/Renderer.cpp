#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Configuration.h"
#include "engine/gl/GLClearWatch.h"
#include "engine/gl/GLStateCache.h"
#include "engine/log/Log.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/RenderView.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

namespace {
constexpr size_t kInitialBatchRecords = 500;
constexpr double kBatchRecordGrowth = 1.4;

const void* offsetPointer(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }

// Opaque white in the byte order of Color4B, whatever the machine's.
uint32_t colourBits(const Color4B& colour) {
    uint32_t bits;
    std::memcpy(&bits, &colour, sizeof(bits));
    return bits;
}
const uint32_t kOpaqueWhite = colourBits(Color4B(255, 255, 255, 255));
}  // namespace

Renderer::Renderer() {
    _commandGroupStack.push(0);
    _renderGroups.emplace_back();
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _groupCommandManager = RefPtr<GroupCommandManager>::adopt(new GroupCommandManager(this));
    _triBatchesToDraw.resize(kInitialBatchRecords);
}

Renderer::~Renderer() {
    _renderGroups.clear();
    _groupCommandManager->detachRenderer();
    _groupCommandManager = nullptr;
    _untintedSpriteProgram.reset();
    _tintedSpriteProgram.reset();
    _buffersVBO[0].reset();
    _buffersVBO[1].reset();
    if (_buffersVAO) {
        _buffersVAO.reset();
        // The state cache may still name the deleted array as bound.
        GL::bindVAO(0);
    }
}

// ---- Set-up ---------------------------------------------------------------------------------

void Renderer::initGLView() {
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    _useVAO = Configuration::getInstance()->supportsShareableVAO();
    if (_useVAO) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
}

void Renderer::setupVBOAndVAO() {
    gles::genVertexArraysOES(1, _buffersVAO.receive());
    GL::bindVAO(_buffersVAO.get());

    genBuffers(_buffersVBO);
    gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
    gles::bufferData(GL_ARRAY_BUFFER, sizeof(_verts), _verts, GL_DYNAMIC_DRAW);
    enableAndPointVertexAttribsForV3F_C4B_T2F();

    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1].get());
    gles::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), _indices, GL_DYNAMIC_DRAW);

    GL::bindVAO(0);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO() {
    genBuffers(_buffersVBO);
    GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
    gles::bufferData(GL_ARRAY_BUFFER, sizeof(_verts), _verts, GL_DYNAMIC_DRAW);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1].get());
    gles::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), _indices, GL_DYNAMIC_DRAW);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// ---- Queues ---------------------------------------------------------------------------------

void Renderer::addCommand(RenderCommand* command) { addCommand(command, _commandGroupStack.top()); }

void Renderer::addCommand(RenderCommand* command, int renderQueueID) {
    if (command == nullptr || renderQueueID < 0 ||
        static_cast<size_t>(renderQueueID) >= _renderGroups.size()) {
        log("Renderer: command for unknown render queue %d dropped", renderQueueID);
        return;
    }
    _renderGroups[renderQueueID].push_back(command);
}

void Renderer::pushGroup(int renderQueueID) { _commandGroupStack.push(renderQueueID); }

void Renderer::popGroup() {
    // The root queue stays at the bottom of the stack.
    if (_commandGroupStack.size() > 1) {
        _commandGroupStack.pop();
    }
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

// ---- Frame ----------------------------------------------------------------------------------

void Renderer::render() {
    if (_glViewAssigned) {
        for (auto& queue : _renderGroups) {
            queue.sort();
        }
        visitRenderQueue(_renderGroups[0]);
    }
    clean();
}

void Renderer::clean() {
    for (auto& queue : _renderGroups) {
        queue.clear();
    }
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear() {
    gles::depthMask(GL_TRUE);
    gles::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    // Depth that nothing has written since it was cleared to the value this clear would write
    // (every frame of a 2D scene) is left alone: each clear is a pass over the whole buffer in
    // a software rasteriser.
    GLbitfield buffers = GL_COLOR_BUFFER_BIT;
    if (!GL::isDepthBufferClearedToClearValue()) {
        buffers |= GL_DEPTH_BUFFER_BIT;
    }
    gles::clear(buffers);
    gles::depthMask(GL_FALSE);
    if (auto* defaults = RenderState::StateBlock::getDefaultState()) {
        defaults->setDepthWrite(false);
    }
}

void Renderer::clearWithFrameBuffers() {
    gles::depthMask(GL_TRUE);
    experimental::FrameBuffer::clearAllFBOs();
    gles::depthMask(GL_FALSE);
    if (auto* defaults = RenderState::StateBlock::getDefaultState()) {
        defaults->setDepthWrite(false);
    }
}

void Renderer::setDepthTest(bool enable) {
    auto* defaults = RenderState::StateBlock::getDefaultState();
    if (enable) {
        gles::clearDepthf(1.0f);
        gles::enable(GL_DEPTH_TEST);
        gles::depthFunc(GL_LEQUAL);
        if (defaults != nullptr) {
            defaults->setDepthTest(true);
            defaults->setDepthFunction(GL_LEQUAL);
        }
    } else {
        gles::disable(GL_DEPTH_TEST);
        if (defaults != nullptr) {
            defaults->setDepthTest(false);
        }
    }
    _isDepthTestFor2D = enable;
}

void Renderer::visitRenderQueue(RenderQueue& queue) {
    queue.saveRenderState();
    for (int group = 0; group < RenderQueue::QUEUE_COUNT; ++group) {
        const auto groupID = static_cast<RenderQueue::QueueGroup>(group);
        const auto& commands = queue.getSubQueue(groupID);
        if (commands.empty()) {
            continue;
        }
        applyGroupState(groupID);
        // Index loop: a custom command may add commands to a queue of this renderer.
        for (size_t i = 0; i < commands.size(); ++i) {
            processRenderCommand(commands[i]);
        }
        flush();
    }
    queue.restoreRenderState();
}

void Renderer::applyGroupState(RenderQueue::QueueGroup group) {
    bool depthTest = _isDepthTestFor2D;
    bool depthWrite = _isDepthTestFor2D;
    bool blend = true;
    bool cullFace = false;
    if (group == RenderQueue::OPAQUE_3D) {
        depthTest = true;
        depthWrite = true;
        blend = false;
        cullFace = true;
    } else if (group == RenderQueue::TRANSPARENT_3D) {
        depthTest = true;
        depthWrite = false;
        cullFace = true;
    }
    GL::setCapability(GL_DEPTH_TEST, depthTest);
    gles::depthMask(depthWrite ? GL_TRUE : GL_FALSE);
    GL::setCapability(GL_BLEND, blend);
    GL::setCapability(GL_CULL_FACE, cullFace);
    if (auto* defaults = RenderState::StateBlock::getDefaultState()) {
        defaults->setDepthTest(depthTest);
        defaults->setDepthWrite(depthWrite);
        defaults->setBlend(blend);
        defaults->setCullFace(cullFace);
    }
}

void Renderer::processRenderCommand(RenderCommand* command) {
    switch (command->getType()) {
        case RenderCommand::Type::TRIANGLES_COMMAND:
            flush3D();
            queueTriangles(static_cast<TrianglesCommand*>(command));
            break;
        case RenderCommand::Type::CUSTOM_COMMAND:
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH_COMMAND:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::GROUP_COMMAND: {
            flush();
            const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
            if (queueID >= 0 && static_cast<size_t>(queueID) < _renderGroups.size()) {
                visitRenderQueue(_renderGroups[queueID]);
            }
            break;
        }
        case RenderCommand::Type::MESH_COMMAND:
            processMeshCommand(static_cast<MeshCommand*>(command));
            break;
        case RenderCommand::Type::PRIMITIVE_COMMAND:
            // No primitive command kind exists; keep the order of what came before it.
            flush();
            break;
        default:
            break;
    }
}

void Renderer::queueTriangles(TrianglesCommand* command) {
    const int vertexCount = command->getVertexCount();
    const int indexCount = command->getIndexCount();
    if (vertexCount <= 0 || indexCount <= 0) {
        return;
    }
    if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
        log("Renderer: a triangles command of %d vertices and %d indices does not fit the "
            "batch buffers (%d, %d); not drawn",
            vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return;
    }
    if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
    }
    _queuedTriangleCommands.push_back(command);
    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

void Renderer::processMeshCommand(MeshCommand* command) {
    flushTriangles();
    if (!command->isSkipBatching() && _lastBatchedMeshCommand != nullptr &&
        _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    flush3D();
    if (command->isSkipBatching()) {
        command->execute();
    } else {
        command->preBatchDraw();
        command->batchDraw();
        _lastBatchedMeshCommand = command;
    }
}

void Renderer::flush() {
    flushTriangles();
    flush3D();
}

void Renderer::flushTriangles() { drawBatchedTriangles(); }

void Renderer::flush3D() {
    if (_lastBatchedMeshCommand != nullptr) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

// ---- Culling --------------------------------------------------------------------------------

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    const RenderView* view = RenderView::getVisiting();
    // Only the default camera culls.
    if (view == nullptr || !view->culls) {
        return true;
    }
    Rect visibleRect = view->visibleRect;

    // The centre of the node's rectangle, projected to window points.
    const float halfWidth = size.width / 2;
    const float halfHeight = size.height / 2;
    Vec3 centre;
    transform.transformPoint(Vec3(halfWidth, halfHeight, 0), &centre);
    const Vec2 projected = view->project(centre);

    // Half extents of the transformed rectangle in world space.
    const float* m = transform.m;
    const float extentX = std::max(std::fabs(halfWidth * m[0] + halfHeight * m[4]),
                                   std::fabs(halfWidth * m[0] - halfHeight * m[4]));
    const float extentY = std::max(std::fabs(halfWidth * m[1] + halfHeight * m[5]),
                                   std::fabs(halfWidth * m[1] - halfHeight * m[5]));
    visibleRect.origin.x -= extentX;
    visibleRect.origin.y -= extentY;
    visibleRect.size.width += extentX * 2;
    visibleRect.size.height += extentY * 2;
    return visibleRect.containsPoint(projected);
}

// ---- Batching -------------------------------------------------------------------------------

void Renderer::drawBatchedTriangles() {
    if (_queuedTriangleCommands.empty()) {
        return;
    }

    _filledVertex = 0;
    _filledIndex = 0;
    _triBatchesToDraw[0] = TriBatchToDraw{};
    size_t batchesTotal = 0;
    uint32_t prevMaterialID = 0xffffffffu;
    bool firstCommand = true;

    for (TrianglesCommand* cmd : _queuedTriangleCommands) {
        const uint32_t currentMaterialID = cmd->getMaterialID();
        const bool batchable = !cmd->isSkipBatching();

        const bool untinted = fillVerticesAndIndices(cmd);

        if (batchable && (firstCommand || prevMaterialID == currentMaterialID)) {
            TriBatchToDraw& batch = _triBatchesToDraw[batchesTotal];
            batch.indicesToDraw += cmd->getIndexCount();
            batch.cmd = cmd;
            batch.untinted = (firstCommand || batch.untinted) && untinted;
        } else {
            if (!firstCommand) {
                ++batchesTotal;
                _triBatchesToDraw[batchesTotal].offset =
                    _triBatchesToDraw[batchesTotal - 1].offset +
                    _triBatchesToDraw[batchesTotal - 1].indicesToDraw;
            }
            _triBatchesToDraw[batchesTotal].cmd = cmd;
            _triBatchesToDraw[batchesTotal].indicesToDraw = cmd->getIndexCount();
            _triBatchesToDraw[batchesTotal].untinted = untinted;
        }
        prevMaterialID = batchable ? currentMaterialID : 0xffffffffu;

        if (batchesTotal + 1 >= _triBatchesToDraw.size()) {
            const auto grown = static_cast<size_t>(static_cast<double>(_triBatchesToDraw.size()) *
                                                   kBatchRecordGrowth);
            _triBatchesToDraw.resize(grown);
        }
        firstCommand = false;
    }
    ++batchesTotal;

    uploadBatch();

    for (size_t i = 0; i < batchesTotal; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[i];
        useBatchMaterial(batch);
        gles::drawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                           offsetPointer(sizeof(uint16_t) * static_cast<size_t>(batch.offset)));
        _drawnBatches += 1;
        _drawnVertices += batch.indicesToDraw;
    }

    if (_useVAO) {
        GL::bindVAO(0);
    } else {
        gles::bindBuffer(GL_ARRAY_BUFFER, 0);
        gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

bool Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd) {
    const int vertexCount = cmd->getVertexCount();
    V3F_C4B_T2F* out = _verts + _filledVertex;
    const V3F_C4B_T2F* in = cmd->getVertices();
    bool untinted = true;

    // Positions go to world space here so commands under different transforms can share a
    // draw call. Written out rather than through Mat4::transformPoint: this runs for every
    // vertex of every sprite each frame, and the same sums in the same order keep the result
    // bit for bit what transformPoint gives.
    const float* m = cmd->getModelView().m;
    for (int i = 0; i < vertexCount; ++i) {
        const Vec3& p = in[i].vertices;
        out[i].vertices.x = p.x * m[0] + p.y * m[4] + p.z * m[8] + 1.0f * m[12];
        out[i].vertices.y = p.x * m[1] + p.y * m[5] + p.z * m[9] + 1.0f * m[13];
        out[i].vertices.z = p.x * m[2] + p.y * m[6] + p.z * m[10] + 1.0f * m[14];
        out[i].colors = in[i].colors;
        out[i].texCoords = in[i].texCoords;
        untinted &= colourBits(in[i].colors) == kOpaqueWhite;
    }

    const uint16_t* indices = cmd->getIndices();
    const int indexCount = cmd->getIndexCount();
    uint16_t* indexOut = _indices + _filledIndex;
    const auto base = static_cast<uint16_t>(_filledVertex);
    for (int i = 0; i < indexCount; ++i) {
        indexOut[i] = static_cast<uint16_t>(base + indices[i]);
    }

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
    return untinted;
}

void Renderer::uploadBatch() {
    // Both buffers keep the full capacity they were given in setupBuffer and are overwritten
    // in place. Giving them fresh storage each time (glBufferData, with or without a mapping
    // after it) makes Mesa free and allocate megabytes per upload; glibc hands such blocks
    // back to the system and every frame faults them in again, which cost more than the
    // drawing itself. The draws of one upload read the buffers before the next upload in
    // every driver we run on (a software one transforms vertices inside the draw call), so
    // writing in place does not wait for the rasteriser.
    const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F) * _filledVertex);
    if (_useVAO) {
        GL::bindVAO(_buffersVAO.get());
        gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
        gles::bufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, _verts);
        gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
        gles::bufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, _verts);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexAttribPointersForV3F_C4B_T2F();
    }
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1].get());
    gles::bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(sizeof(uint16_t) * _filledIndex), _indices);
}

void Renderer::useBatchMaterial(const TriBatchToDraw& batch) {
    // The command's material first, whole: it brings its state up to date, and whether the
    // state qualifies is read from that.
    batch.cmd->useMaterial();
    if (!batch.untinted) {
        return;
    }
    if (GLProgram* untinted = untintedProgramFor(*batch.cmd)) {
        untinted->use();
        untinted->setUniformsForBuiltins(batch.cmd->getModelView());
    }
}

GLProgram* Renderer::untintedProgramFor(const TrianglesCommand& command) {
    GLProgramState* state = command.getGLProgramState();
    // A uniform value or an attribute pointer of the state's own could feed the colour, or
    // anything else the untinted program would not read.
    if (state == nullptr || state->getUniformCount() != 0 || state->getVertexAttribsFlags() != 0) {
        return nullptr;
    }
    GLProgram* program = state->getGLProgram();
    if (program == nullptr) {
        return nullptr;
    }
    if (program == _tintedSpriteProgram.get()) {
        return _untintedSpriteProgram.get();
    }
    // Only the cached sprite program; asking the cache whether it has built it first, so that
    // this never builds it.
    GLProgramCache* cache = GLProgramCache::getInstance();
    const char* spriteName = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    if (!cache->isLoaded(spriteName) || cache->getGLProgram(spriteName) != program) {
        return nullptr;
    }
    // The cache's sprite program is a new one (first use, or the cache was made again): the
    // untinted program is built once for it.
    _tintedSpriteProgram = program;
    _untintedSpriteProgram.reset();
    const BuiltinShader& shader = untintedSpriteShader();
    auto untinted = RefPtr<GLProgram>::adopt(new GLProgram());
    if (untinted->initWithByteArrays(shader.vertex, shader.fragment) && untinted->link()) {
        untinted->updateUniforms();
        _untintedSpriteProgram = untinted;
    } else {
        log("Renderer: the program \"%s\" failed to build; sprites keep their own program",
            shader.name);
    }
    // The command's program was made current before; the untinted one becomes current only
    // if it was built.
    return _untintedSpriteProgram.get();
}

}  // namespace engine
