#pragma once
// A widget showing one picture (an image file or a sprite frame) through a nine-slice
// sprite held as a protected child: stretched as a whole, or in nine-slice mode keeping its
// corners between cap insets.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Scale9Sprite;

class ImageView : public Widget {
  public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName,
                             TextureResType texType = TextureResType::LOCAL);

    std::string getDescription() const override { return "ImageView"; }
    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType);

    // An empty name changes nothing.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Clamped to the picture, stored, and given to the renderer in nine-slice mode.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void ignoreContentAdaptWithSize(bool ignore) override;
    const std::string& getTextureFile() const { return _textureFile; }
    TextureResType getTextureResType() const { return _imageTexType; }

    void setGLProgram(GLProgram* program) override;
    void setGLProgramState(GLProgramState* state) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    Scale9Sprite* getRenderer() const { return _imageRenderer; }

  protected:
    ImageView() = default;
    ~ImageView() override = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    void setupTexture();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Scale9Sprite* _imageRenderer = nullptr;  // a protected child
    TextureResType _imageTexType = TextureResType::LOCAL;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
    std::string _textureFile;
};

}  // namespace ui
}  // namespace engine
