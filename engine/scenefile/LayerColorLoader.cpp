/*
 * Sets colour, opacity and blend function on an engine::LayerColor. Each handler claims one name
 * when the node is a LayerColor. Otherwise it calls LayerLoader's handler of the same type, not
 * NodeLoader's.
 */
#include "engine/scenefile/LayerColorLoader.h"

#include <string>

#include "engine/scene/LayerColor.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

LayerColorLoader* LayerColorLoader::create() { return createLoader<LayerColorLoader>(); }

engine::Node* LayerColorLoader::createNode(engine::Node*, SceneReader*) {
    // Parent and reader are ignored; the layer keeps what LayerColor::create gives it until the
    // properties arrive.
    return engine::LayerColor::create();
}

void LayerColorLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                            const char* propertyName, unsigned char value,
                                            SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerColor>(node);
    // Unlike the label loaders, the name is matched inline rather than through shared helpers.
    if (layer && std::string(propertyName) == "opacity")
        layer->setOpacity(value);
    else
        LayerLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void LayerColorLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                              const char* propertyName,
                                              const engine::Color3B& color, SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerColor>(node);
    // Only "color" is claimed; a Color3 under another name, or on a node that is not a LayerColor,
    // goes to LayerLoader.
    if (layer && std::string(propertyName) == "color")
        layer->setColor(color);
    else
        LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerColorLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                 const char* propertyName,
                                                 const engine::BlendFunc& blendFunc,
                                                 SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerColor>(node);
    if (layer && std::string(propertyName) == "blendFunc")
        layer->setBlendFunc(blendFunc);
    else
        LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

}  // namespace scenefile
