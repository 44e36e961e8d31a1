#pragma once
// The placeholder node of a nested scene file: it holds the nested document's root until the
// reader puts that root in its place. Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

namespace scenefile {

class SceneFile : public engine::Node {
  public:
    // A new autoreleased placeholder without a nested root.
    static SceneFile* create();

    engine::Node* getSceneFileNode() const { return _sceneFileNode.get(); }
    void setSceneFileNode(engine::Node* node) { _sceneFileNode = node; }

  private:
    engine::RefPtr<engine::Node> _sceneFileNode;  // retained, may be null
};

}  // namespace scenefile
