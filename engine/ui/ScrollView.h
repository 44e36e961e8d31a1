/*
 * Declares the scroll view's public controls along with the protected steps and state behind them.
 * A single set of fields holds the timed movement: its start position, target offset, total and
 * elapsed time, whether it eases out, and whether it is braking. So only one such movement can be
 * stored at a time. Recent finger moves are kept in two deques, one of displacements and one of
 * time gaps, with the previous move's timestamp beside them. Events go to two kinds of listener, a
 * member-function pointer on a target the view does not own and a std::function, matching
 * dispatchEvent's int and EventType arguments.
 */
#pragma once
// A clipping layout that shows a window onto a larger inner container and lets a finger drag
// that container vertically, horizontally or both. Every ordinary child operation goes to the
// inner container. The container is kept inside the view's bounds, or may overshoot and spring
// back when bounce is on. A drag that began on a child widget is taken over once the finger has
// moved far enough. After a release the container keeps moving (a fling with the velocity of
// the last few moves), and the same timed movement serves bounce-back and scroll-to.
//
// Time: the per-frame update advances the timed movement; the fling velocity is measured with
// a monotonic millisecond clock that tests replace with virtual time (setClock).
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

// Only pointers to the bar appear below, so a declaration is enough. ScrollViewBar.h itself
// includes this header for ScrollView::Direction, so including it back here would be circular.
class ScrollViewBar;

class ScrollView : public Layout {
  public:
    // BOTH (3) is VERTICAL (1) and HORIZONTAL (2) combined as bits, and NONE (0) has neither.
    // ScrollViewBar::init rotates a bar only for HORIZONTAL.
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class MoveDirection { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
    // The numbers line up with MoveDirection: each SCROLL_TO_ value equals its MoveDirection, and
    // each BOUNCE_ value is 5 higher. For example, LEFT is 2, SCROLL_TO_LEFT is 2 and BOUNCE_LEFT
    // is 7.
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        AUTOSCROLL_ENDED = 10
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
    using SEL_ScrollViewEvent = void (Ref::*)(Ref*, int);
    using Clock = std::function<int64_t()>;

    // The constructor and destructor are protected, so code outside this class and its subclasses
    // can obtain a ScrollView only through create.
    static ScrollView* create();

    // The millisecond clock fling samples are timed with; an empty function brings back the
    // monotonic system clock.
    static void setClock(Clock clock);
    // Returns a reading of the clock installed by setClock, as int64_t milliseconds.
    // _touchMovePreviousTimestamp holds one such reading.
    static int64_t nowMilliseconds();

    std::string getDescription() const override { return "ScrollView"; }

    // ---- Container ------------------------------------------------------------------------
    Layout* getInnerContainer() const { return _innerContainer; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // The vector that, added after moving the container by addition, brings it back inside.
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);
    bool isOutOfBoundary(MoveDirection direction);

    // ---- Scrolling to a place -------------------------------------------------------------
    virtual void stopAutoScroll();
    bool isAutoScrolling() const { return _autoScrolling; }
    // Each scroll-to call takes a duration in seconds. Each jumpTo counterpart below takes no
    // time, and jumpToDestination is the protected step that moves to a destination without a
    // duration.
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec,
                                              bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    // ---- Behaviour ------------------------------------------------------------------------
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    // By the field initialisers below, inertia starts on and bounce starts off.
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    // The value is in inches, not points, and defaults to 0.04375. convertDistanceFromPointToInch
    // is the declared conversion for a distance measured in points.
    void setChildFocusCancelOffsetInInch(float inches) { _childFocusCancelOffsetInInch = inches; }
    float getChildFocusCancelOffsetInInch() const { return _childFocusCancelOffsetInInch; }

    // ---- Events ---------------------------------------------------------------------------
    virtual void addEventListener(const ccScrollViewCallback& callback);
    // The target is stored in _scrollViewEventListener and is not owned, so it has to stay alive
    // while registered. The selector receives the event as an int.
    void addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector);

    // ---- Scroll bars ----------------------------------------------------------------------
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    // Both bar pointers start as nullptr in the fields below.
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }
    // ScrollViewBar maps (x, y) by axis. For example, (10, 30) on the vertical bar puts it 10 in
    // from the right edge and keeps 30 free at each end of its track. The horizontal bar swaps the
    // two parts.
    void setScrollBarPositionFromCorner(const Vec2& position);
    void setScrollBarPositionFromCornerForVertical(const Vec2& position);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& position);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    // ScrollViewBar::setWidth turns a width into a scale of the body's unscaled width. For
    // example, 6 on a 12-wide body gives 0.5, and both caps get the same scale.
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    Color3B getScrollBarColor() const;
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float seconds);
    float getScrollBarAutoHideTime() const;

    // ---- Children (the inner container's) -------------------------------------------------
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    std::ptrdiff_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // ---- Node and widget ------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

  protected:
    ScrollView();
    ~ScrollView() override;

    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void initScrollBar();
    virtual void removeScrollBar();
    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    virtual void scrollChildren(const Vec2& deltaMove);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;

    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    bool startBounceBackIfNeeded();
    bool isNecessaryAutoScrollBrake();
    void processAutoScrolling(float dt);
    void gatherTouchMove(const Vec2& delta);
    Vec2 calculateTouchMoveVelocity() const;
    Vec2 flattenVectorByDirection(const Vec2& vector) const;
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec2* current, Vec2* previous);
    float convertDistanceFromPointToInch(const Vec2& distance) const;
    void processScrollEvent(MoveDirection direction, bool bounce);
    void dispatchEvent(int legacyEvent, EventType type);
    void jumpToDestination(const Vec2& destination);

    // Starts as null. ScrollViewBar::onScrolled returns early while getInnerContainer still gives
    // null, so a bar can be refreshed before the container exists.
    Layout* _innerContainer = nullptr;  // protected child
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0;
    float _bottomBoundary = 0;
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    bool _bePressed = false;
    float _childFocusCancelOffsetInInch = 0.04375f;
    // Kept side by side with _touchMoveTimeDeltas. Because calculateTouchMoveVelocity is const,
    // computing a velocity only reads these deques and never trims them.
    std::deque<Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0;
    float _autoScrollAccumulatedTime = 0;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    bool _scrollBarEnabled = true;
    // Each bar is made with this view as its parent, and the bar keeps that pointer without owning
    // it.
    ScrollViewBar* _verticalScrollBar = nullptr;    // protected child
    ScrollViewBar* _horizontalScrollBar = nullptr;  // protected child
    Ref* _scrollViewEventListener = nullptr;        // not owned
    SEL_ScrollViewEvent _scrollViewEventSelector = nullptr;
    ccScrollViewCallback _scrollViewEventCallback;
};

}  // namespace ui
}  // namespace engine
