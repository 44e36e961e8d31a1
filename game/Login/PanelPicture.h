#pragma once
// The picture of a hall panel that is off the screen when the hall starts (the scene file's
// class "PanelPicture", its file in the string property "pictureFile"). The file is loaded the
// first time the picture enters the running scene, that is when its panel is first shown, so
// that starting the hall decodes only the pictures it shows. Until then the sprite is empty.
//
// Main thread only.

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/scenefile/SpriteLoader.h"

class PanelPicture : public engine::Sprite {
  public:
    // A new autoreleased empty picture, or null.
    static PanelPicture* create();

    void setPictureFile(const std::string& file) { _pictureFile = file; }
    const std::string& pictureFile() const { return _pictureFile; }
    // Whether the file has been loaded (or tried: a file that cannot be loaded is logged once
    // and leaves the sprite empty).
    bool isPictureLoaded() const { return _loaded; }

    void onEnter() override;

  protected:
    PanelPicture() = default;
    ~PanelPicture() override = default;

  private:
    std::string _pictureFile;
    bool _loaded = false;
};

// The node loader of "PanelPicture": a sprite's properties and the picture's file.
class PanelPictureLoader : public scenefile::SpriteLoader {
  public:
    static constexpr const char* kClassName = "PanelPicture";
    static constexpr const char* kFileProperty = "pictureFile";

    // A new autoreleased loader, or null.
    static PanelPictureLoader* loader();

  protected:
    engine::Node* createNode(engine::Node* parent, scenefile::SceneReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const char* propertyName,
                                const char* value, scenefile::SceneReader* reader) override;
};
