#pragma once
// What a drawing node with one texture answers: the texture it draws, and its blend pair.

#include "engine/renderer/BlendProtocol.h"

namespace engine {

class Texture2D;

class TextureProtocol : public BlendProtocol {
  public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace engine
