#pragma once
// The loader of "ScrollView": an engine::extension::ScrollView with its view size, its
// container (the root of a nested scene file), clipping, bouncing, scale and direction.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class ScrollViewLoader : public NodeLoader {
  public:
    static ScrollViewLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const char* propertyName,
                              const engine::Size& size, SceneReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const char* propertyName,
                               float value, SceneReader* reader) override;
    void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, int value,
                                        SceneReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* propertyName,
                               bool value, SceneReader* reader) override;
    void onHandlePropTypeSceneFile(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, engine::Node* sceneFileNode,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
