/*
 * Turns system-font label properties into calls on an engine::Label. Font name and size,
 * dimensions and both alignments are matched here by name. Opacity, colour, blend function and
 * text go through the shared apply helpers. Any name left unclaimed, or any node nodeAs cannot
 * give as a Label, goes on to NodeLoader's handler of the same type.
 */
#include "engine/scenefile/LabelTTFLoader.h"

#include <string>

#include "engine/renderer/FontDefinition.h"
#include "engine/scene/Label.h"
#include "engine/scenefile/LabelLoaderProperties.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

namespace {

// Alignments outside the known ones (from a damaged file) fall back to the first.
engine::TextHAlignment horizontalAlignment(int value) {
    // A value from 0 to 2 is cast to the enum as it stands; 5 or -1 gives LEFT.
    return value >= 0 && value <= 2 ? static_cast<engine::TextHAlignment>(value)
                                    : engine::TextHAlignment::LEFT;
}

engine::TextVAlignment verticalAlignment(int value) {
    // The same range rule applies here: a value of 3 becomes TOP.
    return value >= 0 && value <= 2 ? static_cast<engine::TextVAlignment>(value)
                                    : engine::TextVAlignment::TOP;
}

}  // namespace

LabelTTFLoader* LabelTTFLoader::create() { return createLoader<LabelTTFLoader>(); }

engine::Node* LabelTTFLoader::createNode(engine::Node*, SceneReader*) {
    return engine::Label::create();
}

void LabelTTFLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const engine::Size& size,
                                          SceneReader* reader) {
    auto* label = nodeAs<engine::Label>(node);
    // The Size's width and height are passed as two separate values.
    if (label && std::string(propertyName) == "dimensions")
        label->setDimensions(size.width, size.height);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void LabelTTFLoader::onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, float value,
                                                SceneReader* reader) {
    auto* label = nodeAs<engine::Label>(node);
    // fontSize comes through the FloatScale type and is handed to setSystemFontSize as received.
    if (label && std::string(propertyName) == "fontSize")
        label->setSystemFontSize(value);
    else
        NodeLoader::onHandlePropTypeFloatScale(node, parent, propertyName, value, reader);
}

void LabelTTFLoader::onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                                    const char* propertyName, int value,
                                                    SceneReader* reader) {
    auto* label = nodeAs<engine::Label>(node);
    const std::string name = propertyName;
    // setAlignment takes both axes, so each branch reads back the other axis and passes it in
    // unchanged. The two properties can therefore arrive in either order. For example, vertical 1
    // followed by horizontal 7 calls setAlignment with LEFT and the vertical alignment read back
    // from the label.
    if (label && name == "horizontalAlignment")
        label->setAlignment(horizontalAlignment(value), label->getVerticalAlignment());
    else if (label && name == "verticalAlignment")
        label->setAlignment(label->getHorizontalAlignment(), verticalAlignment(value));
    else
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
}

void LabelTTFLoader::onHandlePropTypeByte(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, unsigned char value,
                                          SceneReader* reader) {
    // This follows the bitmap loader's pattern: the base sees the Byte only when applyLabelByte
    // declines it.
    if (!applyLabelByte(node, propertyName, value))
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, value, reader);
}

void LabelTTFLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent,
                                            const char* propertyName, const engine::Color3B& color,
                                            SceneReader* reader) {
    if (!applyLabelColor3(node, propertyName, color))
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void LabelTTFLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                               const char* propertyName,
                                               const engine::BlendFunc& blendFunc,
                                               SceneReader* reader) {
    if (!applyLabelBlendFunc(node, propertyName, blendFunc))
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void LabelTTFLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent,
                                          const char* propertyName, const char* text,
                                          SceneReader* reader) {
    if (!applyLabelText(node, propertyName, text))
        NodeLoader::onHandlePropTypeText(node, parent, propertyName, text, reader);
}

void LabelTTFLoader::onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent,
                                             const char* propertyName, const char* fontTTF,
                                             SceneReader* reader) {
    auto* label = nodeAs<engine::Label>(node);
    // The font name arrives as "fontName" through the FontTTF type and is set as the system font
    // name.
    if (label && std::string(propertyName) == "fontName")
        label->setSystemFontName(fontTTF);
    else
        NodeLoader::onHandlePropTypeFontTTF(node, parent, propertyName, fontTTF, reader);
}

}  // namespace scenefile
