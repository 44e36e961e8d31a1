#pragma once
// Maps the class names of scene files to the node loaders that make their nodes. The reader
// asks it for the loader of every node record; an application registers a loader for each
// class of its own before reading. The first loader registered under a name stays.
//
// The default loaders are those of the engine classes that exist in this engine: "Node",
// "Layer", "LayerColor", "LayerGradient", "Sprite", "LabelBMFont", "LabelTTF", "Scale9Sprite"
// and "SceneFile". Other classes are added to registerDefaultNodeLoaders as their node kinds
// arrive. Main thread only.

#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

namespace scenefile {

class NodeLoader;

class NodeLoaderLibrary : public engine::Ref {
  public:
    ~NodeLoaderLibrary() override;

    // A new autoreleased empty library, or null.
    static NodeLoaderLibrary* create();
    // A new autoreleased library holding the default loaders, or null.
    static NodeLoaderLibrary* newDefaultNodeLoaderLibrary();

    void registerDefaultNodeLoaders();
    // Stores and retains the loader under the name, unless the name already has one.
    void registerNodeLoader(const char* className, NodeLoader* nodeLoader);
    // The loader stored under exactly that name, or null.
    NodeLoader* getNodeLoader(const char* className) const;
    // Forgets every loader, in name order. With `releaseLoaders` the library's references go
    // with them; without, each passes to the caller, who releases it in its own time.
    void purge(bool releaseLoaders);

    size_t size() const { return _nodeLoaders.size(); }

  private:
    NodeLoaderLibrary() = default;

    std::map<std::string, engine::RefPtr<NodeLoader>> _nodeLoaders;
};

}  // namespace scenefile
