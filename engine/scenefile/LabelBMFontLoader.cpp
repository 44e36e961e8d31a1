/*
 * Builds an engine::Label from a bitmap-font node description. Opacity, colour, blend function and
 * text go through the shared apply helpers, which report whether they claimed the name. The font
 * file is set here, and any name left unclaimed falls to NodeLoader.
 */
#include "engine/scenefile/LabelBMFontLoader.h"

#include <string>

#include "engine/scene/Label.h"
#include "engine/scenefile/LabelLoaderProperties.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

LabelBMFontLoader* LabelBMFontLoader::create() { return createLoader<LabelBMFontLoader>(); }

// This is the same Label::create the TTF loader uses; the bitmap font comes from the fntFile
// property applied afterwards.
engine::Node* LabelBMFontLoader::createNode(engine::Node*, SceneReader*) {
    return engine::Label::create();
}

void LabelBMFontLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                             const char* propertyName, unsigned char value,
                                             SceneReader* reader) {
    // applyLabelByte returns false for any name but "opacity" and for a node that is not a Label.
    // Only then is the base called, so the value is never applied by both.
    if (!applyLabelByte(node, propertyName, value))
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void LabelBMFontLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                               const char* propertyName,
                                               const engine::Color3B& color, SceneReader* reader) {
    if (!applyLabelColor3(node, propertyName, color))
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LabelBMFontLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                  const char* propertyName,
                                                  const engine::BlendFunc& blendFunc,
                                                  SceneReader* reader) {
    if (!applyLabelBlendFunc(node, propertyName, blendFunc))
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LabelBMFontLoader::onHandlePropTypeFntFile(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, const char* fntFile,
                                                SceneReader* reader) {
    // Only "fntFile" is claimed; setBMFontFilePath gets a zero Vec2 and 0.0f for its other two
    // arguments.
    auto* label = nodeAs<engine::Label>(node);
    // The reader has already put its root path in front of the name.
    if (label && std::string(propertyName) == "fntFile")
        label->setBMFontFilePath(fntFile, engine::Vec2(0.0f, 0.0f), 0.0f);
    else
        NodeLoader::onHandlePropTypeFntFile(node, parent, propertyName, fntFile, reader);
}

void LabelBMFontLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent,
                                             const char* propertyName, const char* text,
                                             SceneReader* reader) {
    // The text property arrives under the name "string", which is matched inside applyLabelText.
    if (!applyLabelText(node, propertyName, text))
        NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

}  // namespace scenefile
