/*
 * Builds an engine::extension::ScrollView for a scene file and routes a few of its properties onto
 * it. Each property hook acts only when nodeAs yields a ScrollView and the property name is one it
 * knows. Any other node or name falls through, unchanged, to the same hook of NodeLoader, so
 * generic properties keep their base handling. The nested container arrives through the scene-file
 * hook, after which the view recomputes its inset.
 */
#include "engine/scenefile/ScrollViewLoader.h"

#include <string>

#include "engine/scenefile/NodeLoaderHelpers.h"
#include "engine/ui/extension/ScrollView.h"

namespace scenefile {

using engine::extension::ScrollView;

ScrollViewLoader* ScrollViewLoader::create() { return createLoader<ScrollViewLoader>(); }

// The parent and reader go unused; the view is created bare and the hooks below set it up.
engine::Node* ScrollViewLoader::createNode(engine::Node*, SceneReader*) {
    return ScrollView::create();
}

void ScrollViewLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent,
                                            const char* propertyName, const engine::Size& size,
                                            SceneReader* reader) {
    auto* view = nodeAs<ScrollView>(node);
    // The file's content size is the window; the container brings its own.
    if (view && std::string(propertyName) == "contentSize")
        view->setViewSize(size);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ScrollViewLoader::onHandlePropTypeFloat(engine::Node* node, engine::Node* parent,
                                             const char* propertyName, float value,
                                             SceneReader* reader) {
    auto* view = nodeAs<ScrollView>(node);
    // A "scale" property is applied with setScale on the view itself instead of being passed to
    // NodeLoader.
    if (view && std::string(propertyName) == "scale")
        view->setScale(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                                      const char* propertyName, int value,
                                                      SceneReader* reader) {
    auto* view = nodeAs<ScrollView>(node);
    // The file's integer is cast straight to ScrollView::Direction, so the file's numbering has to
    // match the enum's values.
    if (view && std::string(propertyName) == "direction")
        view->setDirection(static_cast<ScrollView::Direction>(value));
    else
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                             const char* propertyName, bool value,
                                             SceneReader* reader) {
    auto* view = nodeAs<ScrollView>(node);
    // The name is copied once so both comparisons below reuse it.
    const std::string name = propertyName;
    if (view && name == "clipsToBounds")
        view->setClippingToBounds(value);
    else if (view && name == "bounces")
        view->setBounceable(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeSceneFile(engine::Node* node, engine::Node* parent,
                                                 const char* propertyName,
                                                 engine::Node* sceneFileNode, SceneReader* reader) {
    auto* view = nodeAs<ScrollView>(node);
    if (view && std::string(propertyName) == "container") {
        // A nested file that could not be read leaves the view's own empty container.
        view->setContainer(sceneFileNode);
        // Runs after setContainer so the inset is computed against the container just installed.
        view->updateInset();
    } else {
        NodeLoader::onHandlePropTypeSceneFile(node, parent, propertyName, sceneFileNode, reader);
    }
}

}  // namespace scenefile
