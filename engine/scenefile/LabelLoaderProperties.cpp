/*
 * Holds the label properties shared by both label loaders. Each apply function returns whether it
 * used the value, and the loaders call their base only on false.
 */
#include "engine/scenefile/LabelLoaderProperties.h"

#include <cstring>

#include "engine/scene/Label.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

namespace {

// The node as a label, when the property has the label's name.
engine::Label* labelFor(engine::Node* node, const char* propertyName, const char* labelName) {
    // The name is compared first, so nodeAs is tried only on a match. propertyName and labelName
    // must both be non-null for strcmp.
    if (std::strcmp(propertyName, labelName) != 0) return nullptr;
    return nodeAs<engine::Label>(node);
}

}  // namespace

bool applyLabelByte(engine::Node* node, const char* propertyName, unsigned char value) {
    engine::Label* label = labelFor(node, propertyName, "opacity");
    if (label) label->setOpacity(value);
    // Returns true exactly when the setter ran: the name matched and the node is a Label.
    return label != nullptr;
}

bool applyLabelColor3(engine::Node* node, const char* propertyName, const engine::Color3B& color) {
    engine::Label* label = labelFor(node, propertyName, "color");
    if (label) label->setColor(color);
    return label != nullptr;
}

bool applyLabelBlendFunc(engine::Node* node, const char* propertyName,
                         const engine::BlendFunc& blendFunc) {
    engine::Label* label = labelFor(node, propertyName, "blendFunc");
    if (label) label->setBlendFunc(blendFunc);
    return label != nullptr;
}

bool applyLabelText(engine::Node* node, const char* propertyName, const char* text) {
    engine::Label* label = labelFor(node, propertyName, "string");
    if (label) label->setString(text);
    return label != nullptr;
}

}  // namespace scenefile
