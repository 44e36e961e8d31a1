#pragma once
// The properties that both label loaders ("LabelBMFont" and "LabelTTF") apply the same way:
// "opacity" (Byte), "color" (Color3), "blendFunc" (BlendFunc) and "string" (Text). Each call
// applies the property and answers true when the node is a label and the name is the label's;
// otherwise it leaves the node alone and the loader passes the property on to its base.
// Main thread only.

#include "engine/core/BlendFunc.h"
#include "engine/core/Color.h"

namespace engine {
class Node;
}

namespace scenefile {

bool applyLabelByte(engine::Node* node, const char* propertyName, unsigned char value);
bool applyLabelColor3(engine::Node* node, const char* propertyName, const engine::Color3B& color);
bool applyLabelBlendFunc(engine::Node* node, const char* propertyName,
                         const engine::BlendFunc& blendFunc);
bool applyLabelText(engine::Node* node, const char* propertyName, const char* text);

}  // namespace scenefile
