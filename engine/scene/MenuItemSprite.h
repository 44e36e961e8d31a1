#pragma once
// A menu item that shows one of three image nodes: the normal image, the selected image while
// a finger is on it, and the disabled image while it is disabled. The images are children of
// the item (anchored at their lower-left corner); the item takes the normal image's size.
//
// Main thread only.

#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
  public:
    // Autoreleased; null when it cannot be made. Any image may be null.
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ccMenuCallback& callback = ccMenuCallback());
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite,
                                  const ccMenuCallback& callback = ccMenuCallback());

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    // Each setter replaces the slot's image (null clears it) and removes the old one with
    // cleanup. Passing the slot's current image, or for the selected and disabled slots the
    // normal image, changes nothing; so does an image that already has another parent.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

  protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override = default;

    // Shows the image that matches the enabled state.
    virtual void updateImagesVisibility();

    // Puts image in slot when it may go there (not the node already held, and free to become
    // this item's child): adds it (when not null) as a child anchored at its corner and removes
    // the old one with cleanup. False, with nothing changed, when it may not.
    bool replaceImage(Node* image, Node*& slot);

    // Each held as a child of the item while set.
    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

}  // namespace engine
