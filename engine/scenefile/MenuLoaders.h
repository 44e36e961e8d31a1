#pragma once
// The loaders of menus and their items: "Menu" (a layer of items that starts at content size
// (0, 0), so the file's own size rules alone decide it), the abstract item loader that claims
// the selector block and the enabled switch, and "MenuItemImage" with its three frames.

#include "engine/scenefile/LayerLoader.h"
#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class MenuLoader : public LayerLoader {
  public:
    static MenuLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
};

// Items of every kind: derived loaders make the item.
class MenuItemLoader : public NodeLoader {
  protected:
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const char* propertyName,
                               bool value, SceneReader* reader) override;
    void onHandlePropTypeBlock(engine::Node* node, engine::Node* parent, const char* propertyName,
                               BlockData* block, SceneReader* reader) override;
};

class MenuItemImageLoader : public MenuItemLoader {
  public:
    static MenuItemImageLoader* create();

  protected:
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent,
                                     const char* propertyName, engine::SpriteFrame* frame,
                                     SceneReader* reader) override;
};

}  // namespace scenefile
