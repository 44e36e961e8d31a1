#pragma once
// The loader of "Scale9Sprite": an engine::ui::Scale9Sprite anchored at its lower left, its
// frame, preferred size, insets, colour and opacity. Its "contentSize" and "blendFunc" are
// consumed without effect: the size comes from "preferedSize" (the file's spelling).

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class Scale9SpriteLoader : public NodeLoader {
  public:
    static Scale9SpriteLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const engine::Size& size, SceneReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const char* propertyName,
                               float value, SceneReader* reader) override;
    void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                     const char* propertyName, engine::SpriteFrame* frame,
                                     SceneReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* propertyName,
                              unsigned char value, SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
