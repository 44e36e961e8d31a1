/*
 * Sets the colours, opacities, vector and blend function of an engine::LayerGradient. Start and
 * end values are separate names of the same property type, matched in one handler each. Anything
 * unclaimed, or a node that is not a LayerGradient, goes on to LayerLoader.
 */
#include "engine/scenefile/LayerGradientLoader.h"

#include <string>

#include "engine/scene/LayerGradient.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

LayerGradientLoader* LayerGradientLoader::create() { return createLoader<LayerGradientLoader>(); }

engine::Node* LayerGradientLoader::createNode(engine::Node*, SceneReader*) {
    return engine::LayerGradient::create();
}

void LayerGradientLoader::onHandlePropTypePoint(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, const engine::Vec2& point,
                                                SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerGradient>(node);
    // The Point named "vector" is passed to setVector as read; any other Point name goes to
    // LayerLoader.
    if (layer && std::string(propertyName) == "vector")
        layer->setVector(point);
    else
        LayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void LayerGradientLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                               const char* propertyName, unsigned char value,
                                               SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerGradient>(node);
    const std::string name = propertyName;
    // startOpacity and endOpacity are set independently, so a file may give either one, both or
    // neither.
    if (layer && name == "startOpacity")
        layer->setStartOpacity(value);
    else if (layer && name == "endOpacity")
        layer->setEndOpacity(value);
    else
        LayerLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void LayerGradientLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                                 const char* propertyName,
                                                 const engine::Color3B& color,
                                                 SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerGradient>(node);
    const std::string name = propertyName;
    // Colours are split the same way; a bare "color" is not claimed here and goes to LayerLoader.
    if (layer && name == "startColor")
        layer->setStartColor(color);
    else if (layer && name == "endColor")
        layer->setEndColor(color);
    else
        LayerLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LayerGradientLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                    const char* propertyName,
                                                    const engine::BlendFunc& blendFunc,
                                                    SceneReader* reader) {
    auto* layer = nodeAs<engine::LayerGradient>(node);
    // blendFunc is handled as in the colour layer loader, with the cast to LayerGradient instead.
    if (layer && std::string(propertyName) == "blendFunc")
        layer->setBlendFunc(blendFunc);
    else
        LayerLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

}  // namespace scenefile
