/*
 * Makes each SceneFile node a placeholder and keeps the nested document's root on it when the
 * property is named "sceneFile".
 */
#include "engine/scenefile/SceneFileLoader.h"

#include <string>

#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/scenefile/SceneFile.h"

namespace scenefile {

SceneFileLoader* SceneFileLoader::create() { return createLoader<SceneFileLoader>(); }

engine::Node* SceneFileLoader::createNode(engine::Node*, SceneReader*) {
    return SceneFile::create();
}

void SceneFileLoader::onHandlePropTypeSceneFile(engine::Node* node, engine::Node* parent,
                                                const char* propertyName,
                                                engine::Node* sceneFileNode, SceneReader* reader) {
    // When the cast gives null or the property has another name, the base NodeLoader handles it
    // instead.
    auto* placeholder = nodeAs<SceneFile>(node);
    if (placeholder && std::string(propertyName) == "sceneFile")
        placeholder->setSceneFileNode(sceneFileNode);
    else
        NodeLoader::onHandlePropTypeSceneFile(node, parent, propertyName, sceneFileNode, reader);
}

}  // namespace scenefile
