/*
 * Creates a plain engine::Layer for a scene-file node and handles the layer's boolean input
 * switches. Touch and accelerometer are set on the layer, mouse and keyboard are accepted and
 * ignored, and every other boolean goes to NodeLoader, which sets visibility or keeps the value as
 * a custom property.
 */
#include "engine/scenefile/LayerLoader.h"

#include <string>

#include "engine/scene/Layer.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

LayerLoader* LayerLoader::create() { return createLoader<LayerLoader>(); }

engine::Node* LayerLoader::createNode(engine::Node*, SceneReader*) {
    return engine::Layer::create();
}

void LayerLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, bool value, SceneReader* reader) {
    auto* layer = nodeAs<engine::Layer>(node);
    const std::string name = propertyName;
    // Each branch tests `layer` again, so a node that is not a Layer goes to the base handler even
    // for these four names.
    if (layer && name == "isTouchEnabled") {
        layer->setTouchEnabled(value);
    } else if (layer && name == "isAccelerometerEnabled") {
        layer->setAccelerometerEnabled(value);
    } else if (layer && (name == "isMouseEnabled" || name == "isKeyboardEnabled")) {
        // Nothing on this platform: consumed without a message.
    } else {
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, value, reader);
    }
}

}  // namespace scenefile
