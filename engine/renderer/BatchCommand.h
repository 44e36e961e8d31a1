#pragma once
// A render command that draws every quad of a texture atlas with one program, texture and
// blend pair. The atlas keeps its quads in its own GL buffers, so the renderer does not batch
// it with other commands.
//
// Main thread only; nothing the command points to is retained.

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
  public:
    BatchCommand();

    // Base init, then takes the atlas's texture name and stores program, blend pair, atlas
    // and model-view.
    void init(float globalZOrder, GLProgram* program, BlendFunc blend, TextureAtlas* textureAtlas,
              const Mat4& modelView, uint32_t flags);
    using RenderCommand::init;

    // Makes the program current with its built-ins for the model-view, binds the texture on
    // unit 0, sets the blend pair and draws all quads of the atlas.
    void execute();

  private:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

}  // namespace engine
