#pragma once
// The push button: three pictures (normal, pressed, disabled), each in its own nine-slice
// renderer, swapped by the widget's press-state hooks, an optional zoom while pressed, and
// an optional title label in a system font, a TrueType file or a bitmap font. A button is
// touch-enabled from construction.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine {

class Label;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
  public:
    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);

    std::string getDescription() const override { return "Button"; }
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType);

    // ---- Pictures ---------------------------------------------------------------------------
    void loadTextures(const std::string& normal, const std::string& selected,
                      const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    // An empty name leaves that state without a picture.
    void loadTextureNormal(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name,
                            TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name,
                             TextureResType texType = TextureResType::LOCAL);
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getNormalTextureSize() const { return _normalTextureSize; }
    // Per axis the larger of the title's and the normal picture's size.
    Size getNormalSize() const;
    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- Title ------------------------------------------------------------------------------
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // Stored as whole points.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    // An existing file with ".fnt" anywhere in its name (any case) is a bitmap font, another
    // existing file a TrueType font, anything else a system font name.
    void setTitleFontName(const std::string& name);
    std::string getTitleFontName() const;
    FontType getTitleFontType() const { return _type; }
    Label* getTitleRenderer() const { return _titleRenderer; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

  protected:
    Button();
    ~Button() override = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    void createTitleRendererIfNeeded();
    void updateContentSize();
    void setupNormalTexture(bool loaded);
    void setupPressedTexture(bool loaded);
    void setupDisabledTexture(bool loaded);
    // Loads name into renderer as texType says; false for an empty name (the renderer then
    // drops its picture).
    static bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType);
    void runZoom(Node* node, float scale);

    Scale9Sprite* _buttonNormalRenderer = nullptr;  // protected children
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;  // protected child, made on first use
    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    int _fontSize = 10;
    FontType _type = FontType::SYSTEM;
    std::string _fontName;
};

}  // namespace ui
}  // namespace engine
