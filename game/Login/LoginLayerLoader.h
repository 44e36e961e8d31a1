#pragma once
// The node loader that lets the scene-file reader make a LoginLayer where "login.scnb" names
// the class "LoginLayer"; every property is a plain layer's.

#include "engine/scenefile/LayerLoader.h"

class LoginLayerLoader : public scenefile::LayerLoader {
  public:
    // A new autoreleased loader, or null.
    static LoginLayerLoader* loader();

  protected:
    engine::Node* createNode(engine::Node* parent, scenefile::SceneReader* reader) override;
};
