#pragma once
// A widget showing one string through a label held as a protected child. A font name that
// names an existing file is a TrueType font; any other name is a system font. With ignoreSize
// (the default) the widget takes the label's size; with a custom size the label is scaled
// into it. The label is re-fitted lazily, just before the widget is drawn.

#include <string>

#include "engine/core/Color.h"
#include "engine/ui/Widget.h"

namespace engine {

class Label;

namespace ui {

class Text : public Widget {
  public:
    enum class Type { SYSTEM = 0, TTF = 1 };

    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);

    std::string getDescription() const override { return "Label"; }
    bool init() override;
    virtual bool init(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }
    void setTextAreaSize(const Size& size);
    void setTextColor(const Color4B& color);
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }
    // The size the text would take without a custom size.
    virtual Size getAutoRenderSize();
    Color4B getShadowColor() const;
    Color4B getEffectColor() const;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Label* getLabel() const { return _labelRenderer; }

  protected:
    Text() = default;
    ~Text() override = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

  private:
    void labelScaleChangedWithSize();
    void textChanged();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;  // a protected child
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
};

}  // namespace ui
}  // namespace engine
