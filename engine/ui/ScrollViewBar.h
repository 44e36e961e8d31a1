#pragma once
// The thin capsule a scroll view shows along its right edge (vertical) or bottom edge
// (horizontal): its length tells how much of the content is visible, its place where the
// visible part lies; it shrinks while the content is pulled past an edge, shows while the
// content moves and fades out a moment after it rests. Drawn from two built-in white pictures
// (two caps and a stretched body) tinted through the bar's cascading colour.
//
// getOpacity/setOpacity are the strength the bar shows at; the strength drawn right now is
// getShownOpacity. Main thread only.

#include "engine/scene/ProtectedNode.h"
#include "engine/ui/ScrollView.h"

namespace engine {

class Sprite;

namespace ui {

class ScrollViewBar : public ProtectedNode {
  public:
    static const Color3B kDefaultColor;

    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // The strength while shown; takes effect at the next show or fade.
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    uint8_t getOpacity() const override { return _opacity; }
    uint8_t getShownOpacity() const { return ProtectedNode::getOpacity(); }

    // (distance along x, distance along y) from the view's corner.
    void setPositionFromCorner(const Vec2& position);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    float getLength() const { return _length; }
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    void onTouchBegan();
    void onTouchEnded();
    // Re-measures and re-places the bar for the container's place and overshoot.
    virtual void onScrolled(const Vec2& outOfBoundary);

    Sprite* getBody() const { return _body; }
    Sprite* getUpperHalfCircle() const { return _upperHalfCircle; }
    Sprite* getLowerHalfCircle() const { return _lowerHalfCircle; }

  protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);
    ~ScrollViewBar() override = default;

  private:
    void showAtFullStrength();
    void processAutoHide(float dt);

    ScrollView* _parentScrollView;  // not owned; the bar's parent
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;  // protected child
    Sprite* _lowerHalfCircle = nullptr;  // protected child
    Sprite* _body = nullptr;             // protected child
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20;
    float _marginForLength = 20;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0;
    float _length = 0;
};

}  // namespace ui
}  // namespace engine
