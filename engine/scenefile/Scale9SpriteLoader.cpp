/*
 * Maps scene-file properties onto an engine::ui::Scale9Sprite. Each typed handler takes the
 * nine-slice names it knows: preferred size, the four insets, the frame, opacity and colour. Every
 * other name goes to NodeLoader, and so does any node that nodeAs does not yield as a
 * Scale9Sprite. NodeLoader's own handling of contentSize and blendFunc never runs for such a
 * sprite.
 */
#include "engine/scenefile/Scale9SpriteLoader.h"

#include <string>

#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/ui/Scale9Sprite.h"

namespace scenefile {

using engine::ui::Scale9Sprite;

Scale9SpriteLoader* Scale9SpriteLoader::create() { return createLoader<Scale9SpriteLoader>(); }

// The anchor is set only when create succeeds; a null sprite is returned as it is.
engine::Node* Scale9SpriteLoader::createNode(engine::Node*, SceneReader*) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    if (sprite) sprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    return sprite;
}

void Scale9SpriteLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent,
                                              const char* propertyName, const engine::Size& size,
                                              SceneReader* reader) {
    // nodeAs may yield null; every branch tests sprite first, so a node of another type always
    // takes the NodeLoader path.
    auto* sprite = nodeAs<Scale9Sprite>(node);
    const std::string name = propertyName;
    // Swallowing contentSize here keeps NodeLoader's handler for that name from ever running on
    // this sprite.
    if (sprite && name == "contentSize") {
        // The size comes from "preferedSize".
    } else if (sprite && name == "preferedSize") {
        sprite->setPreferredSize(size);
    } else {
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
    }
}

void Scale9SpriteLoader::onHandlePropTypeFloat(engine::Node* node, engine::Node* parent,
                                               const char* propertyName, float value,
                                               SceneReader* reader) {
    auto* sprite = nodeAs<Scale9Sprite>(node);
    const std::string name = propertyName;
    // Each inset goes to its own setter unchanged. Names are compared in full and
    // case-sensitively, so "insetleft" falls through to NodeLoader.
    if (sprite && name == "insetLeft")
        sprite->setInsetLeft(value);
    else if (sprite && name == "insetTop")
        sprite->setInsetTop(value);
    else if (sprite && name == "insetRight")
        sprite->setInsetRight(value);
    else if (sprite && name == "insetBottom")
        sprite->setInsetBottom(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                                     const char* propertyName,
                                                     engine::SpriteFrame* frame,
                                                     SceneReader* reader) {
    auto* sprite = nodeAs<Scale9Sprite>(node);
    // The frame, null included, goes to setSpriteFrame together with a fixed zero rectangle.
    if (sprite && std::string(propertyName) == "spriteFrame")
        sprite->setSpriteFrame(frame, engine::Rect(0.0f, 0.0f, 0.0f, 0.0f));
    else
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, frame, reader);
}

void Scale9SpriteLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                              const char* propertyName, unsigned char value,
                                              SceneReader* reader) {
    auto* sprite = nodeAs<Scale9Sprite>(node);
    // Opacity arrives as a byte, so values from 0 to 255 reach setOpacity without conversion.
    if (sprite && std::string(propertyName) == "opacity")
        sprite->setOpacity(value);
    else
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void Scale9SpriteLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                                const char* propertyName,
                                                const engine::Color3B& color, SceneReader* reader) {
    auto* sprite = nodeAs<Scale9Sprite>(node);
    // color is applied to the sprite itself; any other Color3 name goes to NodeLoader.
    if (sprite && std::string(propertyName) == "color")
        sprite->setColor(color);
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void Scale9SpriteLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                   const char* propertyName,
                                                   const engine::BlendFunc& blendFunc,
                                                   SceneReader* reader) {
    auto* sprite = nodeAs<Scale9Sprite>(node);
    if (sprite && std::string(propertyName) == "blendFunc") {
        // Consumed without effect: the nine-slice sprite keeps its own blending.
    } else {
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
    }
}

}  // namespace scenefile
