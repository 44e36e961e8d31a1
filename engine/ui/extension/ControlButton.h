#pragma once
// The extension push button: a title label over a nine-slice background, each chosen per
// control state (a state without its own falls back to NORMAL's), with a short zoom while
// highlighted. The button lays itself out around its title: the background is the title
// plus margins, or a preferred size, and the content size is the union of the two.
//
// Main thread only.

#include <string>
#include <unordered_map>

#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/ui/extension/Control.h"

namespace engine {

class SpriteFrame;

namespace ui {
class Scale9Sprite;
}

namespace extension {

class ControlButton : public Control {
  public:
    // The tag of the highlight zoom action, so a new highlight change can stop it.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001u);

    static ControlButton* create();
    static ControlButton* create(const std::string& title, const std::string& fontName,
                                 float fontSize);
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite,
                                 bool adjustBackgroundSize = true);
    static ControlButton* create(ui::Scale9Sprite* sprite);

    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                  bool adjustBackgroundSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title,
                                                     const std::string& fontName, float fontSize);

    // ---- Per-state tables -------------------------------------------------------------------
    virtual std::string getTitleForState(State state) const;
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state);
    // Giving the label already stored for the state changes nothing.
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    // Giving the sprite already stored for the state changes nothing.
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);

    // ---- Other settings ---------------------------------------------------------------------
    virtual void setMargins(int marginH, int marginV);
    virtual int getVerticalMargin() const { return _marginV; }
    virtual int getHorizontalMargin() const { return _marginH; }
    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    virtual Node* getTitleLabel() const { return _titleLabel.get(); }
    virtual void setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite.get(); }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    // (0, 0) lets the background follow the title.
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& point);
    bool isPushed() const { return _isPushed; }
    const std::string& getCurrentTitle() const { return _currentTitle; }

    // ---- Control and node -------------------------------------------------------------------
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

  protected:
    ControlButton() = default;
    ~ControlButton() override;

  private:
    bool _isPushed = false;
    bool _parentInited = false;
    bool _doesAdjustBackgroundImage = false;
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B::WHITE;
    RefPtr<Node> _titleLabel;
    RefPtr<ui::Scale9Sprite> _backgroundSprite;
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 0.0f;
    Vec2 _labelAnchorPoint;
    std::unordered_map<int, std::string> _titleDispatchTable;
    std::unordered_map<int, Color3B> _titleColorDispatchTable;
    Map<int, Node*> _titleLabelDispatchTable;                    // retained
    Map<int, ui::Scale9Sprite*> _backgroundSpriteDispatchTable;  // retained
    int _marginV = 2;
    int _marginH = 8;
};

}  // namespace extension
}  // namespace engine
