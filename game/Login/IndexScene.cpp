/*
 * Builds the hall's scene. scene() wraps a new IndexScene in a new engine scene. init() registers
 * the loaders for the hall's layer and the panel pictures, reads the scene file with this layer as
 * its owner, adds the root, and hands the root to LoginLayer::setup. Any failure after the layer's
 * own init leaves the layer empty but still returns true, so scene() returns a scene whenever
 * engine::Scene::create succeeds.
 */
#include "game/Login/IndexScene.h"

#include <new>

#include "engine/core/RefPtr.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scenefile/NodeLoaderLibrary.h"
#include "engine/scenefile/SceneReader.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/LoginLayerLoader.h"
#include "game/Login/Native.h"
#include "game/Login/PanelPicture.h"

engine::Scene* IndexScene::scene(bool firstStart, bool delayedLogin) {
    // The indicator is up only for this synchronous build, since the scene file is read inside
    // init before hide runs.
    Native::showActivityIndicator();
    engine::Scene* scene = engine::Scene::create();
    if (IndexScene* layer = IndexScene::create()) {
        layer->init(firstStart, delayedLogin);
        if (scene) scene->addChild(layer);
    }
    Native::hideActivityIndicator();
    return scene;
}

IndexScene* IndexScene::create() {
    auto* layer = new (std::nothrow) IndexScene();
    if (layer && layer->engine::Layer::init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool IndexScene::init(bool firstStart, bool delayedLogin) {
    if (!engine::Layer::init()) return false;
    scenefile::NodeLoaderLibrary* library =
        scenefile::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // A missing library or reader is not an error for the caller: the layer stays empty and init
    // reports success.
    if (library == nullptr) return true;
    library->registerNodeLoader("LoginLayer", LoginLayerLoader::loader());
    library->registerNodeLoader(PanelPictureLoader::kClassName, PanelPictureLoader::loader());
    // The reader is not kept: it goes at the end of this call.
    const auto reader = engine::RefPtr<scenefile::SceneReader>::adopt(
        new (std::nothrow) scenefile::SceneReader(library, nullptr, nullptr, nullptr));
    if (!reader) return true;
    engine::Node* root = reader->readNodeGraphFromFile(kSceneFile, this);
    if (root == nullptr) return true;
    addChild(root);
    // Only a root that really is a LoginLayer gets setup; a root of another kind stays added but
    // is never set up.
    if (auto* hall = dynamic_cast<LoginLayer*>(root)) {
        hall->setup(root, firstStart, delayedLogin);
    } else {
        engine::log("IndexScene: the root of %s is not the hall's layer", kSceneFile);
    }
    return true;
}
