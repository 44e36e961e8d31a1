#pragma once
// Told when a node read from a scene file is complete: its properties are set, its members
// bound and all its children loaded and told first. A document's root therefore hears last
// and may use every member bound while the document was read.

namespace engine {
class Node;
}

namespace scenefile {

class NodeLoader;

class NodeLoaderListener {
  public:
    virtual ~NodeLoaderListener() = default;
    virtual void onNodeLoaded(engine::Node* node, NodeLoader* nodeLoader) = 0;
};

}  // namespace scenefile
