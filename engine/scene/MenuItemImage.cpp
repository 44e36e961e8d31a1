/*
 * Builds sprites from image file names or sprite frames and hands them to the inherited slot
 * setters, which add, replace and show them as the item's children.
 */
#include "engine/scene/MenuItemImage.h"

#include "engine/scene/Sprite.h"

#include <new>

namespace engine {

namespace {

Node* spriteFromFile(const std::string& file) {
    // An empty name gives a null node, which leaves that slot empty instead of trying to load a
    // file.
    return file.empty() ? nullptr : Sprite::create(file);
}

Node* spriteFromFrame(SpriteFrame* frame) {
    // A null frame likewise gives null, which clears the slot it is passed to.
    return frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace

MenuItemImage* MenuItemImage::create() {
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (item && item->init()) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const ccMenuCallback& callback) {
    // The empty disabled name leaves the disabled slot empty.
    return create(normalImage, selectedImage, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const std::string& disabledImage,
                                     const ccMenuCallback& callback) {
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (item && item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::init() {
    // With all three names empty, the item is enabled but has no images and no callback.
    return initWithNormalImage(std::string(), std::string(), std::string(), ccMenuCallback());
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage,
                                        const std::string& selectedImage,
                                        const std::string& disabledImage,
                                        const ccMenuCallback& callback) {
    return initWithNormalSprite(spriteFromFile(normalImage), spriteFromFile(selectedImage),
                                spriteFromFile(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A freshly created sprite has no parent, so the slot setter accepts it and removes the
    // previous image with cleanup.
    setNormalImage(spriteFromFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(spriteFromFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(spriteFromFrame(frame));
}

}  // namespace engine
