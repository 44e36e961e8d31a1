/*
 * Fills one triangles draw: init copies the geometry and model-view on every call but rehashes the
 * material only when the texture, blend pair, program state or program changed, and useMaterial
 * sets that GL state once per drawn batch.
 */
#include "engine/renderer/TrianglesCommand.h"

#include <xxhash.h>

#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace engine {

TrianglesCommand::TrianglesCommand() { _type = Type::TRIANGLES_COMMAND; }

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* programState,
                            BlendFunc blend, const Triangles& triangles, const Mat4& modelView,
                            uint32_t flags) {
    RenderCommand::init(globalOrder, modelView, flags);

    _triangles = triangles;
    // A partial triangle is dropped: an index count of 8 leaves 8 % 3 = 2 and becomes 6.
    _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = modelView;

    GLProgram* program = programState != nullptr ? programState->getGLProgram() : nullptr;
    // The program is compared as well, so a program state that now answers another program still
    // gets a new id.
    if (_textureID != textureID || _blendType != blend || _glProgramState != programState ||
        _glProgram != program) {
        _textureID = textureID;
        _blendType = blend;
        _glProgramState = programState;
        _glProgram = program;
        generateMaterialID();
    }
}

void TrianglesCommand::generateMaterialID() {
    if (_glProgramState != nullptr && _glProgramState->getUniformCount() > 0) {
        _materialID = MATERIAL_ID_DO_NOT_BATCH;
        setSkipBatching(true);
        return;
    }
    // Four 32-bit values in memory order: program, texture, blend source, blend destination.
    const int32_t key[4] = {
        static_cast<int32_t>(_glProgram != nullptr ? _glProgram->getProgram() : 0),
        static_cast<int32_t>(_textureID),
        static_cast<int32_t>(_blendType.src),
        static_cast<int32_t>(_blendType.dst),
    };
    // Commands equal in all four 32-bit values get the same id and so may be merged into one draw.
    _materialID = XXH32(key, sizeof(key), 0);
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState != nullptr) {
        _glProgramState->apply(_mv);
    }
}

}  // namespace engine
