/*
 * Declares the loader that makes LayerColor nodes. It sits on LayerLoader, so properties it does
 * not claim are passed to the layer loader's handlers.
 */
#pragma once
// The loader of "LayerColor": colour, opacity and blend function of an engine::LayerColor.

#include "engine/scenefile/LayerLoader.h"

namespace scenefile {

// Has no data members; create returns the loader made by createLoader.
class LayerColorLoader : public LayerLoader {
  public:
    static LayerColorLoader* create();

  protected:
    // Overrides the inherited createNode so that nodes made by this loader are LayerColor.
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* propertyName,
                              unsigned char value, SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
