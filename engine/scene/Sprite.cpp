#include "engine/scene/Sprite.h"

#include "engine/renderer/Texture2D.h"

#include <new>

namespace engine {

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite && sprite->initWithTexture(texture)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite::~Sprite() = default;

bool Sprite::initWithTexture(Texture2D* texture) {
    if (texture == nullptr || !Node::init()) return false;
    _texture = texture;
    setContentSize(texture->getContentSize());
    return true;
}

}  // namespace engine
