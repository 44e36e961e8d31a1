/*
 * Keeps up to three image nodes as children of a menu item and shows one at a time according to
 * the selected and enabled flags. Each setter goes through replaceImage, which adopts the new node
 * and drops the old one. updateImagesVisibility then resets which image shows, while selected and
 * unselected switch between the normal and selected images.
 */
#include "engine/scene/MenuItemSprite.h"

#include "engine/log/Log.h"

#include <new>

namespace engine {

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite,
                                       const ccMenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite,
                                       Node* disabledSprite, const ccMenuCallback& callback) {
    MenuItemSprite* item = new (std::nothrow) MenuItemSprite();
    if (item &&
        item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite,
                                          Node* disabledSprite, const ccMenuCallback& callback) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    _selected = false;
    _enabled = true;
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemSprite::replaceImage(Node* image, Node*& slot) {
    if (image == slot) return false;
    if (image && image->getParent()) {
        // Taking a node that is already someone's child (including another slot of this item)
        // would add it twice and leave two slots owning one child.
        log("MenuItemSprite: the image already has a parent");
        return false;
    }
    if (image) {
        // The new image is adopted before the old one is removed, and it is placed with its
        // lower-left corner at the item's origin.
        addChild(image);
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    }
    if (slot) removeChild(slot, true);
    slot = image;
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!replaceImage(image, _normalImage)) return;
    // The item keeps its size when the normal image is cleared.
    if (image) setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    // The normal image is turned away here without a log; replaceImage would also refuse it, since
    // it already has this item as its parent.
    if (image && image == _normalImage) return;
    if (!replaceImage(image, _selectedImage)) return;
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (image && image == _normalImage) return;
    if (!replaceImage(image, _disabledImage)) return;
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    // Without a normal image, selecting changes only the flag.
    if (!_normalImage) return;
    if (_disabledImage) _disabledImage->setVisible(false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (!_normalImage) return;
    _normalImage->setVisible(true);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(false);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // An unchanged state returns early, so the visible images are not reset.
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item without a disabled image looks like a normal one.
    const bool showDisabled = !_enabled && _disabledImage;
    // For example, a disabled item with a disabled image hides the normal image and shows the
    // disabled one; an enabled item shows the normal image and hides the other two.
    if (_normalImage) _normalImage->setVisible(!showDisabled);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

}  // namespace engine
