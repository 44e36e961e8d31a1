/*
 * A scrollable, clipping widget that sends its public child operations to one inner container and
 * moves that container in response to drags, flings and requested scrolls or jumps. Each move goes
 * through moveInnerContainer and setInnerContainerPosition, which mark the cached out-of-bounds
 * amount dirty, fire container-moved callbacks and refresh any scroll bars. On release, either a
 * bounce back or an inertial fling starts an auto-scroll. Auto-scroll state is set by
 * startAutoScroll and advanced every frame by update and processAutoScrolling, which brakes
 * sharply the moment the container first leaves its bounds. Touch timing for the fling velocity
 * comes from a process-wide, replaceable millisecond clock.
 */
#include "engine/ui/ScrollView.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/Touch.h"
#include "engine/scene/GLView.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/actions/TweenFunction.h"
#include "engine/ui/ScrollViewBar.h"

namespace engine {
namespace ui {
namespace {

// Used by isOut so that tiny residues left by float arithmetic are not treated as being out of
// bounds, which would start another bounce.
constexpr float kOutOfBoundaryTolerance = 0.0001f;
// Only the most recent five move steps feed the fling velocity; gatherTouchMove evicts older ones.
constexpr size_t kMoveSamples = 5;
// A fling travels 0.7 of one second's worth of release velocity: a velocity of (0, 1000) points
// per second gives a target delta of (0, 700).
constexpr float kFlingDistanceShare = 0.7f;
constexpr float kBounceBackSeconds = 1.0f;
// While braking, processAutoScrolling runs time twenty times faster (dt / 0.05) and scales the
// travel beyond the braking start point by 0.05.
constexpr float kBrakingFactor = 0.05f;

// Shared by every ScrollView. It holds an empty clock until setClock installs one, and
// nowMilliseconds treats an empty clock as meaning steady_clock.
ScrollView::Clock& clockFunction() {
    static ScrollView::Clock clock;
    return clock;
}

// True when either axis of a correction vector is beyond the tolerance.
bool isOut(const Vec2& amount) {
    return std::fabs(amount.x) > kOutOfBoundaryTolerance ||
           std::fabs(amount.y) > kOutOfBoundaryTolerance;
}

}  // namespace

// Replaces the clock for all ScrollViews at once. Passing an empty clock restores steady_clock.
void ScrollView::setClock(Clock clock) { clockFunction() = std::move(clock); }

// Only differences between readings are used (in gatherTouchMove), so the epoch of either source
// does not matter.
int64_t ScrollView::nowMilliseconds() {
    if (clockFunction()) return clockFunction()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Two-phase creation: on init failure the object is deleted and null is returned; on success it is
// handed to autorelease.
ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::ScrollView() {
    setTouchEnabled(true);
    _propagateTouchEvents = false;
}

ScrollView::~ScrollView() = default;

// The inner container holds every user child. White colour, full opacity and cascading let the
// view's own tint and fade reach the content. It is added as a protected child, so the public
// child methods below, which all address the container, never see it.
void ScrollView::initRenderer() {
    Layout::initRenderer();
    _innerContainer = Layout::create();
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_innerContainer, 1, 1);
}

// _innerContainer must already exist here because it is dereferenced unconditionally. Clipping
// hides content that scrolls outside the view's rectangle.
bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) initScrollBar();
    return true;
}

// The per-frame update is what drives auto-scrolling, so a view that has not entered the scene
// never animates.
void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

// ---- Children ------------------------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    // Each overload fills in z-order and tag from the child and forwards to the inner container,
    // so added children move with scrolling.
    addChild(child, child->getLocalZOrder(), child->getTag());
}
void ScrollView::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child->getTag());
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    _innerContainer->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChild(child, localZOrder, name);
}
// Lookups search only the inner container; protected children such as the container itself and the
// scroll bars are not found.
Node* ScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}
Vector<Node*>& ScrollView::getChildren() { return _innerContainer->getChildren(); }
const Vector<Node*>& ScrollView::getChildren() const {
    // The cast selects the const overload of getChildren on the container.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}
std::ptrdiff_t ScrollView::getChildrenCount() const { return _innerContainer->getChildrenCount(); }
void ScrollView::removeChild(Node* child, bool cleanup) {
    _innerContainer->removeChild(child, cleanup);
}
void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}
void ScrollView::setLayoutType(Type type) { _innerContainer->setLayoutType(type); }
Layout::Type ScrollView::getLayoutType() const { return _innerContainer->getLayoutType(); }
// Only clears the dirty flag. Arranging the children is left to the inner container's own layout
// type.
void ScrollView::doLayout() { _doLayoutDirty = false; }

// ---- Container geometry --------------------------------------------------------------------

void ScrollView::onSizeChanged() {
    // The top and right boundaries follow the view's size. The container grows to at least the
    // view size and is placed with its top at the view's top: a view 300 high holding a container
    // 1000 high puts the container at y = -700.
    Layout::onSizeChanged();
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size inner = _innerContainer->getContentSize();
    _innerContainer->setContentSize(Size(std::max(inner.width, _contentSize.width),
                                         std::max(inner.height, _contentSize.height)));
    setInnerContainerPosition(
        Vec2(0, _contentSize.height - _innerContainer->getContentSize().height));
    const Vec2 out = getHowMuchOutOfBoundary();
    if (_verticalScrollBar) _verticalScrollBar->onScrolled(out);
    if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(out);
}

// Sizes smaller than the view are raised to the view size on each axis.
void ScrollView::setInnerContainerSize(const Size& size) {
    float width = size.width < _contentSize.width ? _contentSize.width : size.width;
    float height = size.height < _contentSize.height ? _contentSize.height : size.height;
    _innerContainer->setContentSize(Size(width, height));
    Vec2 p = _innerContainer->getPosition();
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    // If the left edge has drifted from 0, x is recomputed from the anchor: an anchor x of 0.5
    // with width 800 gives x = 400.
    if (_innerContainer->getLeftBoundary() != 0.0f) p.x = anchor.x * width;
    // Keeps the top edge pinned to the view's top: with anchor y 0, view height 300 and height
    // 1000, y becomes 300 - 1000 = -700.
    if (_innerContainer->getTopBoundary() != _contentSize.height) {
        p.y = _contentSize.height - (1.0f - anchor.y) * height;
    }
    setInnerContainerPosition(p);
    // The bars are refreshed with a zero out-of-bounds amount rather than a freshly computed one.
    if (_verticalScrollBar) _verticalScrollBar->onScrolled(Vec2::ZERO);
    if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }

// Returning on an unchanged position avoids marking the cache dirty and firing events for a no-op
// move.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (position == _innerContainer->getPosition()) return;
    _innerContainer->setPosition(position);
    _outOfBoundaryAmountDirty = true;
    // With bounce on, a bounce event fires for every side that is out after each position change,
    // not only when it first goes out.
    if (_bounceEnabled) {
        for (MoveDirection d : {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT,
                                MoveDirection::RIGHT}) {
            if (isOutOfBoundary(d)) processScrollEvent(d, true);
        }
    }
    // A callback may release the view, so a reference is held until both callbacks have returned.
    // The legacy target/selector listener is not called here.
    RefPtr<ScrollView> keep(this);
    if (_scrollViewEventCallback) _scrollViewEventCallback(this, EventType::CONTAINER_MOVED);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(EventType::CONTAINER_MOVED));
}

const Vec2& ScrollView::getInnerContainerPosition() const { return _innerContainer->getPosition(); }

// Rebuilding the bars makes the set of existing bars match the new direction.
void ScrollView::setDirection(Direction direction) {
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBar();
        initScrollBar();
    }
}

Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    if (addition == Vec2::ZERO && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;
    Vec2 out;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (left > _leftBoundary) {
        out.x = _leftBoundary - left;
    } else if (right < _rightBoundary) {
        out.x = _rightBoundary - right;
    }
    if (top < _topBoundary) {
        out.y = _topBoundary - top;
    } else if (bottom > _bottomBoundary) {
        out.y = _bottomBoundary - bottom;
    }
    if (addition == Vec2::ZERO) {
        _outOfBoundaryAmount = out;
        _outOfBoundaryAmountDirty = false;
    }
    return out;
}

// Reads the sign of the correction: TOP means the correction would move the content up (out.y >
// 0), and RIGHT means it would move it right.
bool ScrollView::isOutOfBoundary(MoveDirection direction) {
    const Vec2 out = getHowMuchOutOfBoundary();
    switch (direction) {
        case MoveDirection::TOP:
            return out.y > 0;
        case MoveDirection::BOTTOM:
            return out.y < 0;
        case MoveDirection::LEFT:
            return out.x < 0;
        case MoveDirection::RIGHT:
            return out.x > 0;
    }
    return false;
}

// Zeroes the axis the view cannot scroll; BOTH and NONE pass the vector through unchanged.
Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const {
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL) result.x = 0;
    if (_direction == Direction::HORIZONTAL) result.y = 0;
    return result;
}

// Drags pass false so the content stays under the finger while out of bounds. Jumps and the last
// auto-scroll frame pass true so a bounce back can begin.
void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    const Vec2 delta = flattenVectorByDirection(deltaMove);
    setInnerContainerPosition(getInnerContainerPosition() + delta);
    const Vec2 out = getHowMuchOutOfBoundary();
    if (_verticalScrollBar) _verticalScrollBar->onScrolled(out);
    if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(out);
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

// ---- Events --------------------------------------------------------------------------------

void ScrollView::addEventListener(const ccScrollViewCallback& callback) {
    // A single callback slot: a new listener replaces the previous one.
    _scrollViewEventCallback = callback;
}

void ScrollView::addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector) {
    _scrollViewEventListener = target;
    _scrollViewEventSelector = selector;
}

// The legacy selector receives the numeric legacyEvent, then the two callbacks receive type; the
// two values can differ (see processAutoScrolling).
void ScrollView::dispatchEvent(int legacyEvent, EventType type) {
    // A callback may take the view out of the scene.
    RefPtr<ScrollView> keep(this);
    if (_scrollViewEventListener && _scrollViewEventSelector) {
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, legacyEvent);
    }
    if (_scrollViewEventCallback) _scrollViewEventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
}

// The event number is the direction's value offset from 0, or from BOUNCE_TOP for bounces. This
// requires EventType to list the four edge events, and the four bounce events, in the same order
// as MoveDirection.
void ScrollView::processScrollEvent(MoveDirection direction, bool bounce) {
    const int base = bounce ? static_cast<int>(EventType::BOUNCE_TOP) : 0;
    const int number = base + static_cast<int>(direction);
    dispatchEvent(number, static_cast<EventType>(number));
}

// ---- Dragging ------------------------------------------------------------------------------

void ScrollView::scrollChildren(const Vec2& deltaMove) {
    // With bounce on, an axis that is already out moves at half the finger's speed, which gives
    // resistance. Without bounce, the correction is added so the container stops exactly at the
    // edge: with _bottomBoundary 0, the bottom at -30 and m.y 50, out.y is -20 and m.y becomes 30.
    Vec2 m = deltaMove;
    if (_bounceEnabled) {
        const Vec2 out = getHowMuchOutOfBoundary();
        if (out.x != 0) m.x *= 0.5f;
        if (out.y != 0) m.y *= 0.5f;
    } else {
        m = m + getHowMuchOutOfBoundary(m);
    }
    // The edge flags are taken before the move, from the edges plus m, and the matching events
    // fire after SCROLLING.
    const bool toBottom = m.y > 0 && _innerContainer->getBottomBoundary() + m.y >= _bottomBoundary;
    const bool toTop = m.y < 0 && _innerContainer->getTopBoundary() + m.y <= _topBoundary;
    const bool toRight = m.x < 0 && _innerContainer->getRightBoundary() + m.x <= _rightBoundary;
    const bool toLeft = m.x > 0 && _innerContainer->getLeftBoundary() + m.x >= _leftBoundary;
    moveInnerContainer(m, false);
    if (m != Vec2::ZERO)
        dispatchEvent(static_cast<int>(EventType::SCROLLING), EventType::SCROLLING);
    if (toBottom) processScrollEvent(MoveDirection::BOTTOM, false);
    if (toTop) processScrollEvent(MoveDirection::TOP, false);
    if (toLeft) processScrollEvent(MoveDirection::LEFT, false);
    if (toRight) processScrollEvent(MoveDirection::RIGHT, false);
}

// A press stops any auto-scroll and clears the samples. The timestamp is the baseline for the
// first move's time delta.
void ScrollView::handlePressLogic(Touch* touch) {
    (void)touch;
    _bePressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = nowMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar) _verticalScrollBar->onTouchBegan();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchBegan();
}

// Fails, leaving the points unset, when there is no hit camera or when the current point misses
// the view.
bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec2* current, Vec2* previous) {
    if (_hittedByCamera == nullptr) return false;
    if (!hitTest(touch->getLocation(), _hittedByCamera, current)) return false;
    // Both ends of the step must lie in the view: a finger coming back in from outside
    // would otherwise carry the content by everything it travelled out there.
    return hitTest(touch->getPreviousLocation(), _hittedByCamera, previous);
}

// The step is measured in the view's local space from two hit-tested points, and it is recorded
// for the fling velocity.
void ScrollView::handleMoveLogic(Touch* touch) {
    Vec2 current;
    Vec2 previous;
    if (!calculateCurrAndPrevTouchPoints(touch, &current, &previous)) return;
    const Vec2 delta = current - previous;
    scrollChildren(delta);
    gatherTouchMove(delta);
}

// The final step is recorded before the velocity is taken. A bounce back takes precedence over a
// fling, and a zero velocity starts no fling.
void ScrollView::handleReleaseLogic(Touch* touch) {
    Vec2 current;
    Vec2 previous;
    if (calculateCurrAndPrevTouchPoints(touch, &current, &previous)) {
        gatherTouchMove(current - previous);
    }
    _bePressed = false;
    const bool bounced = startBounceBackIfNeeded();
    if (!bounced && _inertiaScrollEnabled) {
        const Vec2 v = calculateTouchMoveVelocity();
        if (v != Vec2::ZERO) startAttenuatingAutoScroll(v * kFlingDistanceShare, v);
    }
    if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
}

// Press logic runs only for touches that hit this view directly, not for touches being intercepted
// from a child.
bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool result = Layout::onTouchBegan(touch, event);
    if (!_isInterceptTouch && _hitted) handlePressLogic(touch);
    return result;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

// The intercept flag is cleared at the end of each gesture so that the next touch is handled
// directly.
void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

// Converts points to screen pixels using the GL view scale, then to inches using the DPI, falling
// back to 160 DPI and a scale of 1. At 160 DPI and scale 1, an offset of (0, 160) is one inch.
float ScrollView::convertDistanceFromPointToInch(const Vec2& distance) const {
    const SceneServices* services = SceneServices::get();
    const GLView* glView = services ? services->getOpenGLView() : nullptr;
    const float dpi = static_cast<float>(services ? services->getScreenDPI() : 160);
    const float scaleX = glView ? glView->getScaleX() : 1.0f;
    const float scaleY = glView ? glView->getScaleY() : 1.0f;
    const float x = distance.x * scaleX / dpi;
    const float y = distance.y * scaleY / dpi;
    return std::sqrt(x * x + y * y);
}

// Handles touches that reach a child. A child keeps its press until the finger travels more than
// _childFocusCancelOffsetInInch along a scrollable axis; after that, the child loses its highlight
// and the view scrolls.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE) return;
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            _isInterceptTouch = true;
            _touchBeganPosition = location;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED: {
            _touchMovePosition = location;
            const Vec2 began = sender->getTouchBeganPosition();
            Vec2 offset;
            if (_direction == Direction::VERTICAL)
                offset = Vec2(0, std::fabs(began.y - location.y));
            if (_direction == Direction::HORIZONTAL) {
                offset = Vec2(std::fabs(began.x - location.x), 0);
            }
            // The signed offset is fine for BOTH because only its length is used.
            if (_direction == Direction::BOTH) offset = began - location;
            if (convertDistanceFromPointToInch(offset) > _childFocusCancelOffsetInInch) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            _touchEndPosition = location;
            handleReleaseLogic(touch);
            // When the child does not swallow touches the flag stays set, so the view's own
            // onTouchEnded skips a second release and then clears it.
            if (sender->isSwallowTouches()) _isInterceptTouch = false;
            break;
    }
}

// ---- Auto scroll ---------------------------------------------------------------------------

void ScrollView::gatherTouchMove(const Vec2& delta) {
    // Keeps the two deques paired and at most five long. Each time delta is in seconds since the
    // previous sample, or since the press for the first one.
    while (_touchMoveDisplacements.size() >= kMoveSamples) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = nowMilliseconds();
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Average velocity over the kept samples: (0, 100) over 0.1 s gives (0, 1000) points per second.
// It is zero when no time elapsed, or when the samples span at least _touchTotalTimeThreshold, so
// a pause before release cancels the fling.
Vec2 ScrollView::calculateTouchMoveVelocity() const {
    float total = 0;
    for (float t : _touchMoveTimeDeltas) total += t;
    if (total == 0 || total >= _touchTotalTimeThreshold) return Vec2::ZERO;
    Vec2 sum;
    for (const Vec2& d : _touchMoveDisplacements) sum = sum + d;
    return sum / total;
}

// The duration is the fourth root of speed / 5: a speed of 1000 gives 200, then about 14.14, then
// about 3.76 seconds.
void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

// If the scroll starts out of bounds and its delta leaves the same side still out on some axis
// (same sign before and after), braking starts at once. A bounce back targets exactly the
// correction, so the product is 0 and it is not braked.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated) {
    const Vec2 d = flattenVectorByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = d;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0;
    _autoScrollBraking = false;
    // Braking that begins on the first frame measures its cut from where the container is,
    // never from the origin.
    _autoScrollBrakingStartPosition = getInnerContainerPosition();
    const Vec2 current = getHowMuchOutOfBoundary();
    if (isOut(current)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getHowMuchOutOfBoundary(d);
        if (current.x * after.x > 0 || current.y * after.y > 0) _autoScrollBraking = true;
    }
}

// The destination is turned into a delta from the current position.
void ScrollView::startAutoScrollToDestination(const Vec2& destination, float timeInSec,
                                              bool attenuated) {
    startAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

// Scrolls by exactly the correction over one second with easing; returns whether a bounce started.
bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) return false;
    const Vec2 out = getHowMuchOutOfBoundary();
    if (!isOut(out)) return false;
    startAutoScroll(out, kBounceBackSeconds, true);
    return true;
}

// Resets the state without dispatching AUTOSCROLL_ENDED.
void ScrollView::stopAutoScroll() {
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0;
    _autoScrollAccumulatedTime = 0;
}

// Progress within this distance of 1 counts as finished.
float ScrollView::getAutoScrollStopEpsilon() const { return std::numeric_limits<float>::epsilon(); }

// Braking is latched once on. Going out of bounds from inside turns it on and records where it
// began; staying out starts nothing new; coming back inside clears the flag so the next exit
// brakes again.
bool ScrollView::isNecessaryAutoScrollBrake() {
    if (_autoScrollBraking) return true;
    const Vec2 out = getHowMuchOutOfBoundary();
    if (!isOut(out)) {
        _autoScrollCurrentlyOutOfBoundary = false;
        return false;
    }
    if (_autoScrollCurrentlyOutOfBoundary) return false;
    _autoScrollCurrentlyOutOfBoundary = true;
    _autoScrollBraking = true;
    _autoScrollBrakingStartPosition = getInnerContainerPosition();
    return true;
}

// With a total time of 0 and nothing accumulated, 0/0 is NaN, which counts as finished. A nonzero
// accumulated time over 0 gives infinity, which min clamps to 1.
void ScrollView::processAutoScrolling(float dt) {
    const float f = isNecessaryAutoScrollBrake() ? kBrakingFactor : 1.0f;
    _autoScrollAccumulatedTime += dt * (1.0f / f);
    const float quotient = _autoScrollAccumulatedTime / _autoScrollTotalTime;
    float p = std::isnan(quotient) ? 1.0f : std::min(1.0f, quotient);
    if (_autoScrollAttenuate) p = tweenfunc::quintEaseOut(p);
    Vec2 n = _autoScrollStartPosition + _autoScrollTargetDelta * p;
    bool reachedEnd = std::fabs(p - 1.0f) <= getAutoScrollStopEpsilon();
    // When not braking f is 1, so the formula leaves n unchanged. When braking, only 5% of the
    // travel beyond the braking start is applied.
    if (_bounceEnabled) {
        n = _autoScrollBrakingStartPosition + (n - _autoScrollBrakingStartPosition) * f;
    } else {
        // Without bounce, a frame that would overshoot is clamped to the edge and ends the scroll.
        const Vec2 out = getHowMuchOutOfBoundary(n - getInnerContainerPosition());
        if (isOut(out)) {
            n = n + out;
            reachedEnd = true;
        }
    }
    // _autoScrolling is cleared before the final move so that a bounce back started by that move
    // can set it again. The end event carries the CONTAINER_MOVED number for legacy listeners and
    // fires before the last move.
    if (reachedEnd) {
        _autoScrolling = false;
        dispatchEvent(static_cast<int>(EventType::CONTAINER_MOVED), EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(n - getInnerContainerPosition(), reachedEnd);
}

// Runs only while an auto-scroll is active.
void ScrollView::update(float dt) {
    if (_autoScrolling) processAutoScrolling(dt);
}

// ---- Scrolling to a place ------------------------------------------------------------------

void ScrollView::scrollToBottom(float t, bool a) {
    // Targets are container positions: bottom is y 0, top is y = view height - container height
    // (300 - 1000 = -700), left is x 0, right is view width - container width. The corner variants
    // do nothing unless the direction is BOTH.
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, 0), t, a);
}
void ScrollView::scrollToTop(float t, bool a) {
    startAutoScrollToDestination(
        Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height),
        t, a);
}
void ScrollView::scrollToLeft(float t, bool a) {
    startAutoScrollToDestination(Vec2(0, getInnerContainerPosition().y), t, a);
}
void ScrollView::scrollToRight(float t, bool a) {
    startAutoScrollToDestination(
        Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y), t,
        a);
}
void ScrollView::scrollToTopLeft(float t, bool a) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(0, _contentSize.height - getInnerContainerSize().height), t,
                                 a);
}
void ScrollView::scrollToTopRight(float t, bool a) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(_contentSize.width - getInnerContainerSize().width,
                                      _contentSize.height - getInnerContainerSize().height),
                                 t, a);
}
void ScrollView::scrollToBottomLeft(float t, bool a) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2::ZERO, t, a);
}
void ScrollView::scrollToBottomRight(float t, bool a) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(_contentSize.width - getInnerContainerSize().width, 0), t, a);
}
// 0% is the top (minY) and 100% is y 0: with minY -700, 50% gives -700 + 350 = -350.
void ScrollView::scrollToPercentVertical(float percent, float t, bool a) {
    const float minY = _contentSize.height - getInnerContainerSize().height;
    startAutoScrollToDestination(
        Vec2(getInnerContainerPosition().x, minY - minY * percent / 100.0f), t, a);
}
// 0% is x 0 (the left edge) and 100% is -w, the right edge.
void ScrollView::scrollToPercentHorizontal(float percent, float t, bool a) {
    const float w = getInnerContainerSize().width - _contentSize.width;
    startAutoScrollToDestination(Vec2(-w * percent / 100.0f, getInnerContainerPosition().y), t, a);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float t, bool a) {
    if (_direction != Direction::BOTH) return;
    const float minY = _contentSize.height - getInnerContainerSize().height;
    const float w = getInnerContainerSize().width - _contentSize.width;
    startAutoScrollToDestination(Vec2(-w * percent.x / 100.0f, minY - minY * percent.y / 100.0f), t,
                                 a);
}

// Cancels any auto-scroll and moves at once, letting a bounce back start if the destination is out
// of bounds.
void ScrollView::jumpToDestination(const Vec2& destination) {
    _autoScrolling = false;
    moveInnerContainer(destination - getInnerContainerPosition(), true);
}

void ScrollView::jumpToBottom() { jumpToDestination(Vec2(getInnerContainerPosition().x, 0)); }
void ScrollView::jumpToTop() {
    jumpToDestination(
        Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height));
}
void ScrollView::jumpToLeft() { jumpToDestination(Vec2(0, getInnerContainerPosition().y)); }
void ScrollView::jumpToRight() {
    jumpToDestination(
        Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y));
}
void ScrollView::jumpToTopLeft() {
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2(0, _contentSize.height - getInnerContainerSize().height));
}
void ScrollView::jumpToTopRight() {
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2(_contentSize.width - getInnerContainerSize().width,
                           _contentSize.height - getInnerContainerSize().height));
}
void ScrollView::jumpToBottomLeft() {
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2::ZERO);
}
void ScrollView::jumpToBottomRight() {
    if (_direction != Direction::BOTH) return;
    jumpToDestination(Vec2(_contentSize.width - getInnerContainerSize().width, 0));
}
void ScrollView::jumpToPercentVertical(float percent) {
    const float minY = _contentSize.height - getInnerContainerSize().height;
    jumpToDestination(Vec2(getInnerContainerPosition().x, minY - minY * percent / 100.0f));
}
void ScrollView::jumpToPercentHorizontal(float percent) {
    const float w = getInnerContainerSize().width - _contentSize.width;
    jumpToDestination(Vec2(-w * percent / 100.0f, getInnerContainerPosition().y));
}
void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction != Direction::BOTH) return;
    const float minY = _contentSize.height - getInnerContainerSize().height;
    const float w = getInnerContainerSize().width - _contentSize.width;
    jumpToDestination(Vec2(-w * percent.x / 100.0f, minY - minY * percent.y / 100.0f));
}

// ---- Scroll bars ---------------------------------------------------------------------------

void ScrollView::initScrollBar() {
    // A direction other than HORIZONTAL, including NONE, gets a vertical bar, and one other than
    // VERTICAL gets a horizontal bar. Only missing bars are created, and a failed create is
    // skipped.
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar == nullptr) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar) addProtectedChild(_verticalScrollBar, 2);
    }
    if (_direction != Direction::VERTICAL && _horizontalScrollBar == nullptr) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar) addProtectedChild(_horizontalScrollBar, 2);
    }
}

// Clearing the pointers lets initScrollBar create fresh bars later.
void ScrollView::removeScrollBar() {
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

// Calls with an unchanged value are ignored, so existing bars keep their settings.
void ScrollView::setScrollBarEnabled(bool enabled) {
    if (_scrollBarEnabled == enabled) return;
    if (_scrollBarEnabled) removeScrollBar();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) initScrollBar();
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& position) {
    if (_direction != Direction::HORIZONTAL) setScrollBarPositionFromCornerForVertical(position);
    if (_direction != Direction::VERTICAL) setScrollBarPositionFromCornerForHorizontal(position);
}
void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& position) {
    if (_verticalScrollBar) _verticalScrollBar->setPositionFromCorner(position);
}
Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const {
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}
void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& position) {
    if (_horizontalScrollBar) _horizontalScrollBar->setPositionFromCorner(position);
}
Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const {
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

// Applies one call to each bar that exists.
#define DDZ_FOR_EACH_BAR(call)                                \
    do {                                                      \
        if (_verticalScrollBar) _verticalScrollBar->call;     \
        if (_horizontalScrollBar) _horizontalScrollBar->call; \
    } while (false)

void ScrollView::setScrollBarWidth(float width) { DDZ_FOR_EACH_BAR(setWidth(width)); }
void ScrollView::setScrollBarColor(const Color3B& color) { DDZ_FOR_EACH_BAR(setColor(color)); }
void ScrollView::setScrollBarOpacity(uint8_t opacity) { DDZ_FOR_EACH_BAR(setOpacity(opacity)); }
void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    DDZ_FOR_EACH_BAR(setAutoHideEnabled(enabled));
}
void ScrollView::setScrollBarAutoHideTime(float seconds) {
    DDZ_FOR_EACH_BAR(setAutoHideTime(seconds));
}

#undef DDZ_FOR_EACH_BAR

// The getters read the vertical bar when present, otherwise the horizontal one, and return
// defaults when there is no bar.
float ScrollView::getScrollBarWidth() const {
    const ScrollViewBar* bar = _verticalScrollBar ? _verticalScrollBar : _horizontalScrollBar;
    return bar ? bar->getWidth() : 0.0f;
}
Color3B ScrollView::getScrollBarColor() const {
    const ScrollViewBar* bar = _verticalScrollBar ? _verticalScrollBar : _horizontalScrollBar;
    return bar ? bar->getColor() : Color3B::WHITE;
}
uint8_t ScrollView::getScrollBarOpacity() const {
    const ScrollViewBar* bar = _verticalScrollBar ? _verticalScrollBar : _horizontalScrollBar;
    return bar ? bar->getOpacity() : 255;
}
bool ScrollView::isScrollBarAutoHideEnabled() const {
    const ScrollViewBar* bar = _verticalScrollBar ? _verticalScrollBar : _horizontalScrollBar;
    return bar ? bar->isAutoHideEnabled() : false;
}
float ScrollView::getScrollBarAutoHideTime() const {
    const ScrollViewBar* bar = _verticalScrollBar ? _verticalScrollBar : _horizontalScrollBar;
    return bar ? bar->getAutoHideTime() : 0.0f;
}

// ---- Focus and cloning ---------------------------------------------------------------------

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // Linear layouts search for focus inside the inner container, where the children are.
    const Type type = getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

Widget* ScrollView::createCloneInstance() { return create(); }

// Only Widget children are cloned, and they are added through addChild, so they land in this
// view's inner container.
void ScrollView::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) addChild(widget->clone());
    }
}

// A model that is not a ScrollView is ignored before anything is copied. Direction is set first,
// so the bars exist for the settings copied last. The size is applied after the position and may
// move the container again. Listeners and callbacks are shared with the model rather than
// duplicated.
void ScrollView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (model == nullptr) return;
    Layout::copySpecialProperties(widget);
    setDirection(model->_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    setInnerContainerSize(model->getInnerContainerSize());
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _bePressed = model->_bePressed;
    _childFocusCancelOffsetInInch = model->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = model->_touchMoveDisplacements;
    _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    _scrollViewEventListener = model->_scrollViewEventListener;
    _scrollViewEventSelector = model->_scrollViewEventSelector;
    _scrollViewEventCallback = model->_scrollViewEventCallback;
    _ccEventCallback = model->_ccEventCallback;
    setScrollBarEnabled(model->_scrollBarEnabled);
    if (_scrollBarEnabled) {
        if (_direction != Direction::HORIZONTAL) {
            setScrollBarPositionFromCornerForVertical(
                model->getScrollBarPositionFromCornerForVertical());
        }
        if (_direction != Direction::VERTICAL) {
            setScrollBarPositionFromCornerForHorizontal(
                model->getScrollBarPositionFromCornerForHorizontal());
        }
        setScrollBarWidth(model->getScrollBarWidth());
        setScrollBarColor(model->getScrollBarColor());
        setScrollBarAutoHideEnabled(model->isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(model->getScrollBarAutoHideTime());
    }
}

}  // namespace ui
}  // namespace engine
