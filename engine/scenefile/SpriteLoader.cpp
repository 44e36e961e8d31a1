/*
 * Builds an engine::Sprite for a scene file and applies its drawing properties. Every hook checks
 * that nodeAs yields a Sprite and that the name is the one it owns ("displayFrame", "flip",
 * "color", "opacity" or "blendFunc"). Otherwise it hands the call, unchanged, to the matching
 * NodeLoader hook, so a property of the same type under another name still gets base handling.
 */
#include "engine/scenefile/SpriteLoader.h"

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

SpriteLoader* SpriteLoader::create() { return createLoader<SpriteLoader>(); }

// Creates a sprite with no frame; the "displayFrame" property gives it its picture later, and a
// file without one leaves it frameless.
engine::Node* SpriteLoader::createNode(engine::Node*, SceneReader*) {
    return engine::Sprite::create();
}

void SpriteLoader::onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                               const char* propertyName, engine::SpriteFrame* frame,
                                               SceneReader* reader) {
    auto* sprite = nodeAs<engine::Sprite>(node);
    if (sprite && std::string(propertyName) == "displayFrame") {
        // A frame that could not be found leaves the sprite as it is.
        if (frame) sprite->setSpriteFrame(frame);
    } else {
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, frame, reader);
    }
}

void SpriteLoader::onHandlePropTypeFlip(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, const FlagPair& flip,
                                        SceneReader* reader) {
    auto* sprite = nodeAs<engine::Sprite>(node);
    // The pair is read as X then Y: flip[0] drives setFlippedX and flip[1] setFlippedY, so a pair
    // of false, true flips only vertically.
    if (sprite && std::string(propertyName) == "flip") {
        sprite->setFlippedX(flip[0]);
        sprite->setFlippedY(flip[1]);
    } else {
        NodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
    }
}

void SpriteLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const engine::Color3B& color,
                                          SceneReader* reader) {
    auto* sprite = nodeAs<engine::Sprite>(node);
    // Only "color" sets the tint; opacity arrives separately through the byte hook, so the two are
    // set apart.
    if (sprite && std::string(propertyName) == "color")
        sprite->setColor(color);
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void SpriteLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, unsigned char value,
                                        SceneReader* reader) {
    auto* sprite = nodeAs<engine::Sprite>(node);
    // The byte goes to setOpacity as is, within 0 to 255.
    if (sprite && std::string(propertyName) == "opacity")
        sprite->setOpacity(value);
    else
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void SpriteLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                             const char* propertyName,
                                             const engine::BlendFunc& blendFunc,
                                             SceneReader* reader) {
    auto* sprite = nodeAs<engine::Sprite>(node);
    if (sprite && std::string(propertyName) == "blendFunc")
        sprite->setBlendFunc(blendFunc);
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

}  // namespace scenefile
