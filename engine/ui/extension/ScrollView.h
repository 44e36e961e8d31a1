#pragma once
// A layer that shows a window (the view) onto a larger child node (the container). One finger
// drags the container; when it lifts after moving, the container keeps going and slows down
// frame by frame; pulled past its edges it follows with resistance and springs back into range
// with a short animated move. Two fingers that land together pinch to zoom. Everything outside
// the view is cut off with the GL scissor box, nested inside any box already in force.
//
// Every child added to the view goes into the container. The container is held as the view's
// only child: when it is removed or replaced the view forgets it and stops anything that was
// moving it, and has no container until setContainer gives it a new one.
//
// Time: deceleration runs once per scheduler tick; the animated move is an action on the
// container, so both follow whatever clock drives the director's scheduler (virtual time in
// tests and demos).
//
// Main thread only.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Touch.h"
#include "engine/core/Vector.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/Layer.h"
#include "engine/scene/actions/ActionTweenDelegate.h"

namespace engine {

class Action;
class Event;

namespace extension {

class ScrollView;

// Told when the container moves or zooms. Not retained by the view.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

class ScrollView : public Layer, public ActionTweenDelegate {
  public:
    // Numbered apart from the widget scroll view's directions.
    enum class Direction { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Length of the animated move back into range, in seconds.
    static constexpr float kBounceDuration = 0.15f;
    // The bounce limits lie this fraction of the view size beyond the container's range.
    static constexpr float kInsetRatio = 0.2f;
    // Past an edge the container follows this fraction of the finger's movement.
    static constexpr float kResistance = 0.35f;
    // Each frame of a fling keeps this fraction of the previous step.
    static constexpr float kDecelerationFactor = 0.95f;
    // A fling ends once both components of its step are at most this many points.
    static constexpr float kDecelerationStop = 1.0f;
    // A finger must move this far (inches) before the container follows it.
    static constexpr float kMoveThresholdInches = 7.0f / 160.0f;

    // A 200 × 200 view over an empty layer; null when it cannot be made.
    static ScrollView* create();
    // A view of size over container (a new empty layer when null); null when it cannot be
    // made or container is another node's child.
    static ScrollView* create(const Size& size, Node* container = nullptr);

    bool init() override;
    bool initWithViewSize(const Size& size, Node* container = nullptr);

    // ---- View and container ---------------------------------------------------------------
    // The visible window; also this node's own content size.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // Replaces the container (the old one and everything in it are removed with cleanup).
    // Null, or a node that is another node's child (logged), changes nothing.
    void setContainer(Node* container);
    // Null after the container was removed, until setContainer.
    Node* getContainer() const { return _container; }
    // The container's size (with a container; otherwise nothing changes).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    // Recomputes the bounce limits from the container's offsets and the view size.
    void updateInset();
    const Vec2& getMaxInset() const { return _maxInset; }
    const Vec2& getMinInset() const { return _minInset; }

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }

    // The view's rectangle in world coordinates, flipped to positive sizes.
    Rect getViewRect() const;
    // True when every ancestor up to the root is visible.
    bool hasVisibleParents() const;

    // ---- Offsets ---------------------------------------------------------------------------
    // The lowest and highest container positions that keep the view covered.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Moves the container (clamped to its offsets when not bounceable), or starts a
    // kBounceDuration move there when animated.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // Moves the container there over duration seconds, replacing a move already running.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    // Stops a running animated move where it is.
    void stopAnimatedScroll();
    bool isAnimatingScroll() const { return _animatedScroll != nullptr; }
    // Brings the container back inside its offsets on the axes of the direction.
    void relocateContainer(bool animated);
    // A fling is slowing down.
    bool isDecelerating() const;
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    // The last drag step, then the fling's step per frame.
    const Vec2& getScrollDistance() const { return _scrollDistance; }

    // ---- Zoom ------------------------------------------------------------------------------
    // The container's scale.
    float getZoomScale() const;
    // Scales the container within [min, max] about the view's middle (or the pinch centre),
    // keeping that point where it is on screen.
    void setZoomScale(float scale);
    void setMinScale(float scale) { _minScale = scale; }
    float getMinScale() const { return _minScale; }
    void setMaxScale(float scale) { _maxScale = scale; }
    float getMaxScale() const { return _maxScale; }
    void updateTweenAction(float value, const std::string& key) override;

    // ---- Touches ---------------------------------------------------------------------------
    // Registers (or removes) the view's own swallowing one-by-one listener.
    void setTouchEnabled(bool enabled);
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // ---- Children: everything but the container goes into the container --------------------
    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    ScrollView() = default;
    ~ScrollView() override;

  private:
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    bool canHoldContainer(Node* container) const;
    // Stops what moves the container and lets go of it; it is leaving this view.
    void forgetContainer();
    void notifyScrolled();
    bool isTouchClaimed(Touch* touch) const;
    void dragTo(Touch* touch);
    void pinchTo();
    void onBeforeDraw();
    void onAfterDraw();

    ScrollViewDelegate* _delegate = nullptr;  // not retained
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    Node* _container = nullptr;  // held as this node's child
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    // Retained: a finger whose end never reaches this view (it left the scene mid-touch) must
    // not leave a dangling pointer that the next pinch reads.
    Vector<Touch*> _touches;
    Size _viewSize;
    float _minScale = 0.0f;
    float _maxScale = 0.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
    // Retained while it runs, so stopping it never reaches a sequence the action manager has
    // already let go of.
    RefPtr<Action> _animatedScroll;
};

}  // namespace extension
}  // namespace engine
