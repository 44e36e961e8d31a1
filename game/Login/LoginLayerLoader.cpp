/*
 * Gives the scene-file reader a loader whose createNode makes a LoginLayer; loader() returns that
 * loader autoreleased, or null when allocation fails.
 */
#include "game/Login/LoginLayerLoader.h"

#include <new>

#include "game/Login/LoginLayer.h"

LoginLayerLoader* LoginLayerLoader::loader() {
    auto* made = new (std::nothrow) LoginLayerLoader();
    if (made) made->autorelease();
    return made;
}

engine::Node* LoginLayerLoader::createNode(engine::Node* /*parent*/,
                                           scenefile::SceneReader* /*reader*/) {
    return LoginLayer::create();
}
