#pragma once
// The loader of "Layer": makes an engine::Layer and claims the layer's input switches. The
// application's own layer loaders derive from it and override createNode.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class LayerLoader : public NodeLoader {
  public:
    static LayerLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* propertyName,
                               bool value, SceneReader* reader) override;
};

}  // namespace scenefile
