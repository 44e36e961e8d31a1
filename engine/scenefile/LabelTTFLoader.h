/*
 * Declares the system-font label loader. It derives from NodeLoader directly, and each override
 * handles its own property names and passes the rest to the NodeLoader version.
 */
#pragma once
// The loader of "LabelTTF": an engine::Label in a system font, its font name and size,
// alignments, dimensions, text, colour, opacity and blend function.
// The properties it shares with "LabelBMFont" are applied in LabelLoaderProperties.cpp.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

// Has no data members; everything it sets lives on the node.
class LabelTTFLoader : public NodeLoader {
  public:
    // Made through createLoader, like the other loaders here.
    static LabelTTFLoader* create();

  protected:
    // Returns a plain engine::Label; the system font comes from the fontName and fontSize
    // properties set afterwards.
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const engine::Size& size, SceneReader* reader) override;
    void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent,
                                    const char* propertyName, float value,
                                    SceneReader* reader) override;
    // Both alignments arrive as labelled integers, and values outside 0 to 2 are replaced by LEFT
    // or TOP.
    void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, int value,
                                        SceneReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* propertyName,
                              unsigned char value, SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const char* text, SceneReader* reader) override;
    // Takes only "fontName"; other FontTTF names reach NodeLoader.
    void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const char* propertyName,
                                 const char* fontTTF, SceneReader* reader) override;
};

}  // namespace scenefile
