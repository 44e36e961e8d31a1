#pragma once
// A render command drawing indexed triangles of V3F_C4B_T2F vertices with one texture, program
// state and blend pair. The renderer merges consecutive triangles commands of equal material
// id into one draw call, transforming their vertices to world space on the CPU.
//
// The material id is a hash of the program, texture and blend pair, recomputed only when one
// of them changes. A program state with values for user uniforms (names not beginning with
// "ENG_") cannot be shared across commands, so such a command gets id 0 and skips batching
// for good.
//
// The vertex and index arrays belong to the caller and must stay valid until the frame is
// drawn. Main thread only.

#include <cstdint>

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class GLProgram;
class GLProgramState;

class TrianglesCommand : public RenderCommand {
  public:
    // The geometry: indices are into `verts`; neither array is owned.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        uint16_t* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    // Material id of commands that are always drawn on their own.
    static constexpr uint32_t MATERIAL_ID_DO_NOT_BATCH = 0;

    TrianglesCommand();

    // Stores the geometry (an index count that is not a multiple of 3 is cut down to one) and
    // the model-view; regenerates the material id when the texture, blend pair, program state
    // or its program changed since the last init.
    void init(float globalOrder, GLuint textureID, GLProgramState* programState, BlendFunc blend,
              const Triangles& triangles, const Mat4& modelView, uint32_t flags);
    using RenderCommand::init;

    // Computes the material id from the current texture, blend pair and program.
    void generateMaterialID();

    // Binds the texture on unit 0, sets the blend pair and applies the program state with this
    // command's model-view. The renderer calls it once per drawn batch.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    int getVertexCount() const { return _triangles.vertCount; }
    // The index array as of now. Quad commands answer the shared quad index table as it is
    // when asked, which stays valid even if the table grew after the command was initialised.
    virtual const uint16_t* getIndices() const { return _triangles.indices; }
    int getIndexCount() const { return _triangles.indexCount; }
    const Mat4& getModelView() const { return _mv; }

  protected:
    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;  // not retained
    GLProgram* _glProgram = nullptr;            // not retained
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _mv;
};

}  // namespace engine
