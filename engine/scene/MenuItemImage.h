#pragma once
// A sprite menu item whose images are sprites made from image files or sprite frames.
//
// Main thread only.

#include "engine/scene/MenuItemSprite.h"

#include <string>

namespace engine {

class SpriteFrame;

class MenuItemImage : public MenuItemSprite {
  public:
    // An enabled item without images; autoreleased, null when it cannot be made.
    static MenuItemImage* create();
    // Empty file names give no image for that slot.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage = std::string(),
                                 const ccMenuCallback& callback = ccMenuCallback());
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const ccMenuCallback& callback);

    bool init() override;
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

    // The slot's image becomes a new sprite of frame; a null frame clears the slot.
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

  protected:
    MenuItemImage() = default;
    ~MenuItemImage() override = default;
};

}  // namespace engine
