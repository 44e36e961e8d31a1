/*
 * Records what one atlas draw needs: program, blend pair, the atlas, its texture name and the
 * model-view. When executed, it applies them and draws all the atlas's quads.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

BatchCommand::BatchCommand() { _type = Type::BATCH_COMMAND; }

void BatchCommand::init(float globalZOrder, GLProgram* program, BlendFunc blend,
                        TextureAtlas* textureAtlas, const Mat4& modelView, uint32_t flags) {
    RenderCommand::init(globalZOrder, modelView, flags);
    // A null atlas, or an atlas with no texture, leaves the texture name at 0.
    Texture2D* texture = textureAtlas != nullptr ? textureAtlas->getTexture() : nullptr;
    _textureID = texture != nullptr ? texture->getName() : 0;
    _shader = program;
    _blendType = blend;
    _textureAtlas = textureAtlas;
    _mv = modelView;
}

void BatchCommand::execute() {
    // Without a program or an atlas nothing is drawn and no GL state is touched.
    if (_shader == nullptr || _textureAtlas == nullptr) {
        return;
    }
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

}  // namespace engine
