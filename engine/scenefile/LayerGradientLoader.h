/*
 * Declares the gradient layer loader on top of LayerLoader. It overrides createNode and four
 * property types, and any property it does not claim is passed to the LayerLoader handler.
 */
#pragma once
// The loader of "LayerGradient": both colours and opacities, the vector and the blend function
// of an engine::LayerGradient.

#include "engine/scenefile/LayerLoader.h"

namespace scenefile {

// Holds no data; every value goes straight to the LayerGradient node.
class LayerGradientLoader : public LayerLoader {
  public:
    static LayerGradientLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    // Point is overridden only for the "vector" property.
    void onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* propertyName,
                               const engine::Vec2& point, SceneReader* reader) override;
    // One Byte handler serves both startOpacity and endOpacity.
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* propertyName,
                              unsigned char value, SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
