/*
 * Keeps the map the reader uses to find a loader by class name. create and
 * newDefaultNodeLoaderLibrary make autoreleased libraries, and registerDefaultNodeLoaders fills in
 * the engine's classes through registerNodeLoader. getNodeLoader looks a name up, and purge
 * empties the map; the destructor calls purge so the map's references are released.
 */
#include "engine/scenefile/NodeLoaderLibrary.h"

#include <new>

#include "engine/scenefile/ControlLoaders.h"
#include "engine/scenefile/LabelBMFontLoader.h"
#include "engine/scenefile/LabelTTFLoader.h"
#include "engine/scenefile/LayerColorLoader.h"
#include "engine/scenefile/LayerGradientLoader.h"
#include "engine/scenefile/LayerLoader.h"
#include "engine/scenefile/MenuLoaders.h"
#include "engine/scenefile/NodeLoader.h"
#include "engine/scenefile/ParticleSystemQuadLoader.h"
#include "engine/scenefile/Scale9SpriteLoader.h"
#include "engine/scenefile/SceneFileLoader.h"
#include "engine/scenefile/ScrollViewLoader.h"
#include "engine/scenefile/SpriteLoader.h"

namespace scenefile {

NodeLoaderLibrary::~NodeLoaderLibrary() { purge(true); }

NodeLoaderLibrary* NodeLoaderLibrary::create() {
    // If allocation fails this stays null and nothing is autoreleased.
    auto* library = new (std::nothrow) NodeLoaderLibrary();
    if (library) library->autorelease();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
    NodeLoaderLibrary* library = create();
    if (library) library->registerDefaultNodeLoaders();
    return library;
}

// registerNodeLoader keeps the first loader under a name, so a loader an application registered
// earlier under one of these names stays; a create that returns null leaves its name unregistered.
void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    registerNodeLoader("Node", NodeLoader::create());
    registerNodeLoader("Layer", LayerLoader::create());
    registerNodeLoader("LayerColor", LayerColorLoader::create());
    registerNodeLoader("LayerGradient", LayerGradientLoader::create());
    registerNodeLoader("Sprite", SpriteLoader::create());
    registerNodeLoader("LabelBMFont", LabelBMFontLoader::create());
    registerNodeLoader("LabelTTF", LabelTTFLoader::create());
    registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::create());
    registerNodeLoader("ScrollView", ScrollViewLoader::create());
    registerNodeLoader("SceneFile", SceneFileLoader::create());
    registerNodeLoader("Menu", MenuLoader::create());
    registerNodeLoader("MenuItemImage", MenuItemImageLoader::create());
    registerNodeLoader("ControlButton", ControlButtonLoader::create());
    registerNodeLoader("ParticleSystemQuad", ParticleSystemQuadLoader::create());
}

void NodeLoaderLibrary::registerNodeLoader(const char* className, NodeLoader* nodeLoader) {
    // A null name or loader is ignored rather than stored.
    if (!className || !nodeLoader) return;
    // emplace leaves an existing entry untouched, so a second loader for a taken name is dropped.
    _nodeLoaders.emplace(className, nodeLoader);
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const char* className) const {
    if (!className) return nullptr;
    auto found = _nodeLoaders.find(className);
    // The pointer is not retained; it stays valid only while something still holds the loader.
    return found == _nodeLoaders.end() ? nullptr : found->second.get();
}

void NodeLoaderLibrary::purge(bool releaseLoaders) {
    for (auto& entry : _nodeLoaders) {
        // The reference the map gives up stays with the loader for the caller to release.
        if (!releaseLoaders) entry.second->retain();
        entry.second = nullptr;
    }
    // Each entry was nulled first, so with releaseLoaders false the extra retain keeps every
    // loader alive past the clear.
    _nodeLoaders.clear();
}

}  // namespace scenefile
