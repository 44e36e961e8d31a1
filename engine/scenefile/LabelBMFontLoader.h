#pragma once
// The loader of "LabelBMFont": an engine::Label drawn with a bitmap font, its font file,
// text, colour, opacity and blend function.
// The properties it shares with "LabelTTF" are applied in LabelLoaderProperties.cpp.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class LabelBMFontLoader : public NodeLoader {
  public:
    static LabelBMFontLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* propertyName,
                              unsigned char value, SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
    void onHandlePropTypeFntFile(engine::Node* node, engine::Node* parent, const char* propertyName,
                                 const char* fntFile, SceneReader* reader) override;
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const char* text, SceneReader* reader) override;
};

}  // namespace scenefile
