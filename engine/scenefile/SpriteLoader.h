/*
 * Declares the Sprite loader's overrides of NodeLoader: one node factory and five property hooks.
 * Each hook owns one property name and passes any other name back to NodeLoader.
 */
#pragma once
// The loader of "Sprite": the displayed frame, flips, colour, opacity and blend function of an
// engine::Sprite.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class SpriteLoader : public NodeLoader {
  public:
    // Returns the loader built by createLoader, the same route ScrollViewLoader::create takes.
    static SpriteLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                     const char* propertyName, engine::SpriteFrame* frame,
                                     SceneReader* reader) override;
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const char* propertyName,
                              unsigned char value, SceneReader* reader) override;
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const engine::Color3B& color, SceneReader* reader) override;
    // FlagPair holds the X flip at index 0 and the Y flip at index 1.
    void onHandlePropTypeFlip(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const FlagPair& flip, SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
