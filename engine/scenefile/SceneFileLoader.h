#pragma once
// The loader of "SceneFile": makes the placeholder of a nested scene file and keeps the nested
// document's root in it ("sceneFile"); the reader then puts that root in its place.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class SceneFileLoader : public NodeLoader {
  public:
    static SceneFileLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeSceneFile(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, engine::Node* sceneFileNode,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
