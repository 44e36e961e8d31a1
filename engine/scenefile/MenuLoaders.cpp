#include "engine/scenefile/MenuLoaders.h"

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

MenuLoader* MenuLoader::create() { return createLoader<MenuLoader>(); }

engine::Node* MenuLoader::createNode(engine::Node*, SceneReader*) {
    engine::Menu* menu = engine::Menu::create();
    // A menu otherwise starts at the window's size; a file's menu is sized by the file alone.
    if (menu) menu->setContentSize(engine::Size(0, 0));
    return menu;
}

void MenuItemLoader::onHandlePropTypeCheck(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, bool value,
                                           SceneReader* reader) {
    auto* item = nodeAs<engine::MenuItem>(node);
    if (item && std::string(propertyName) == "isEnabled")
        item->setEnabled(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, value, reader);
}

void MenuItemLoader::onHandlePropTypeBlock(engine::Node* node, engine::Node* parent,
                                           const char* propertyName, BlockData* block,
                                           SceneReader* reader) {
    auto* item = nodeAs<engine::MenuItem>(node);
    if (item && std::string(propertyName) == "block") {
        // An unresolved selector leaves the item without a callback.
        if (!block || !block->target || !block->handler) return;
        // The target is not retained: it is the document's root, which holds the item, or
        // the document's owner, which holds the root. Holding it here would make a cycle
        // (root, item, root) that keeps the whole document alive for ever.
        engine::Ref* target = block->target;
        const MenuHandler handler = block->handler;
        item->setCallback([target, handler](engine::Ref* sender) { (target->*handler)(sender); });
    } else {
        NodeLoader::onHandlePropTypeBlock(node, parent, propertyName, block, reader);
    }
}

MenuItemImageLoader* MenuItemImageLoader::create() { return createLoader<MenuItemImageLoader>(); }

engine::Node* MenuItemImageLoader::createNode(engine::Node*, SceneReader*) {
    return engine::MenuItemImage::create();
}

void MenuItemImageLoader::onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                                      const char* propertyName,
                                                      engine::SpriteFrame* frame,
                                                      SceneReader* reader) {
    auto* item = nodeAs<engine::MenuItemImage>(node);
    const std::string name = propertyName;
    if (item && name == "normalSpriteFrame") {
        if (frame) item->setNormalSpriteFrame(frame);
    } else if (item && name == "selectedSpriteFrame") {
        if (frame) item->setSelectedSpriteFrame(frame);
    } else if (item && name == "disabledSpriteFrame") {
        if (frame) item->setDisabledSpriteFrame(frame);
    } else {
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, frame, reader);
    }
}

}  // namespace scenefile
