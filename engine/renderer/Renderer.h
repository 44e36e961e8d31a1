#pragma once
// Turns the render commands nodes add during a frame into OpenGL ES 2.0 drawing.
//
// Commands go into the render queue on top of the group stack (queue 0, the frame's root,
// unless a group command's owner pushed its queue), filed by global order and kind
// (RenderQueue). `render` sorts every queue and executes queue 0; a group command executes its
// nested queue at its own place. Consecutive triangles and quad commands with equal material
// ids are merged: their vertices are transformed to world space on the CPU, copied into one
// client-side vertex and index array, uploaded once and drawn with one draw call per run.
// Every custom, batch, group or primitive command, and the end of every group, flushes what is
// queued, so commands are never reordered across them.
//
// One upload holds at most VBO_SIZE vertices and INDEX_VBO_SIZE indices; a triangles command
// larger than that on its own is refused with a log line, never copied past the arrays.
//
// A batch of the sprite program whose every vertex colour is opaque white (most sprites) is
// drawn with the same program minus the colour: texture × white is the texture, so the pixels
// are the same and each fragment is spared the colour's interpolation and multiply, most of
// what a sprite's fragment costs beyond the texture read. Only the plain shared state of the
// sprite program qualifies (no uniform values, no attribute pointers of its own); anything
// else is drawn as its command says.
//
// The director owns the one renderer, hands it the GL view once (initGLView), clears through
// it at the start of each frame and renders after each camera's visit and at the frame's end.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <stack>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/GLHandle.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class GLProgram;
class GroupCommandManager;
class MeshCommand;
class TrianglesCommand;

class Renderer {
  public:
    // Vertices and indices of one batch upload (16-bit indices address 65536 vertices).
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL buffers (needs the current GL context); from now on `render` draws.
    void initGLView();

    // Files the command into the queue on top of the group stack. The renderer keeps the
    // pointer until the end of the next `render`.
    void addCommand(RenderCommand* command);
    // Files the command into the given queue.
    void addCommand(RenderCommand* command, int renderQueueID);

    void pushGroup(int renderQueueID);
    void popGroup();

    // Appends an empty render queue and returns its id (the group-command manager's call).
    int createRenderQueue();

    // Sorts every queue and executes queue 0 (only once the GL view is assigned), then cleans.
    void render();
    // Empties every queue and the queued triangles.
    void clean();
    // Clears colour, and depth unless it still holds the depth clear value everywhere (depth
    // writes on for it, off afterwards).
    void clear();
    // The frame's clear when there is a default frame buffer: every live frame buffer clears
    // colour, depth and stencil to its own values with depth writes on (off afterwards). The
    // default one would paint over the renderer's colour anyway, so this is clear() followed
    // by FrameBuffer::clearAllFBOs() in one pass over each buffer instead of two.
    void clearWithFrameBuffers();

    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Depth test (and depth writes) for the 2D groups.
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }

    // Whether a node of `size` under `transform` may be seen by the default camera; true for
    // every node while another camera (or none) visits the running scene.
    bool checkVisibility(const Mat4& transform, const Size& size);

    // Frame statistics: draw calls and vertices (index counts) since the last reset.
    void addDrawnBatches(ptrdiff_t number) { _drawnBatches += number; }
    ptrdiff_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnVertices(ptrdiff_t number) { _drawnVertices += number; }
    ptrdiff_t getDrawnVertices() const { return _drawnVertices; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager.get(); }

    // Number of render queues (the root queue and one per group id handed out).
    size_t getRenderQueueCount() const { return _renderGroups.size(); }

    // Whether the batch buffers are uploaded through a vertex array object and buffer
    // mapping (devices with shareable VAOs) rather than plain buffer uploads.
    bool usesVertexArrayObject() const { return _useVAO; }

  private:
    // One draw call of the merged triangles: the last command merged (its material is used)
    // and its range in the index array.
    struct TriBatchToDraw {
        TrianglesCommand* cmd = nullptr;
        GLsizei indicesToDraw = 0;
        GLsizei offset = 0;
        // Every vertex of the batch is opaque white.
        bool untinted = false;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    void queueTriangles(TrianglesCommand* command);
    void processMeshCommand(MeshCommand* command);
    void applyGroupState(RenderQueue::QueueGroup group);
    void flush();
    void flushTriangles();
    void flush3D();
    void drawBatchedTriangles();
    // Copies the command's vertices and indices into the batch arrays; true when every vertex
    // colour it copied is opaque white.
    bool fillVerticesAndIndices(const TrianglesCommand* command);
    void uploadBatch();
    // The batch's material: its command's, with the sprite program swapped for the untinted
    // one when the batch qualifies.
    void useBatchMaterial(const TriBatchToDraw& batch);
    // The untinted program for the batch drawn with `command`'s material (applied already),
    // or null when its state does not qualify or the program cannot be built.
    GLProgram* untintedProgramFor(const TrianglesCommand& command);

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::stack<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;

    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;

    V3F_C4B_T2F _verts[VBO_SIZE];
    uint16_t _indices[INDEX_VBO_SIZE];

    bool _useVAO = false;
    GLVertexArrayHandle _buffersVAO;
    GLBufferHandle _buffersVBO[2];  // vertices, indices

    std::vector<TriBatchToDraw> _triBatchesToDraw;  // size() is the record capacity

    int _filledVertex = 0;
    int _filledIndex = 0;

    bool _glViewAssigned = false;

    ptrdiff_t _drawnBatches = 0;
    ptrdiff_t _drawnVertices = 0;

    bool _isDepthTestFor2D = false;

    // The sprite program the untinted program stands in for (retained, so that its address is
    // never another program's) and the untinted program, null when it failed to build for
    // that sprite program (not tried again: the batches keep their own program).
    RefPtr<GLProgram> _tintedSpriteProgram;
    RefPtr<GLProgram> _untintedSpriteProgram;

    RefPtr<GroupCommandManager> _groupCommandManager;
};

}  // namespace engine
