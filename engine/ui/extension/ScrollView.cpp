/*
 * Clips a container node to a rectangle and moves it under touch: one finger drags it, two fingers
 * pinch-zoom it. onTouchBegan records each claimed finger in _touches, and the first finger also
 * starts a drag. onTouchMoved sends one finger to dragTo and two to pinchTo. When a dragging
 * finger lifts, deaccelerateScrolling coasts the container with a shrinking step, then
 * relocateContainer brings it back between minContainerOffset and maxContainerOffset, animated by
 * a MoveTo sequence. Children added to the view are passed on to the container. visit wraps the
 * drawing in two renderer commands that set and then restore a scissor box.
 */
#include "engine/ui/extension/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Scheduler.h"
#include "engine/gl/GLDispatch.h"
#include "engine/log/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"

namespace engine {
namespace extension {
namespace {

// Side length of the square view that create() and init() make.
constexpr float kDefaultViewSide = 200.0f;
// Room for every finger a screen reports; only the first two scroll or zoom.
constexpr std::ptrdiff_t kTouchCapacity = 15;
// onTouchBegan refuses a new finger only once more than this many are held, and onTouchMoved acts
// only while exactly one or two are held.
constexpr std::ptrdiff_t kMaxTouches = 2;

// Returns null when there are no scene services, so callers must skip clipping or fall back to a
// default scale.
GLView* openGLView() {
    SceneServices* services = SceneServices::get();
    return services ? services->getOpenGLView() : nullptr;
}

// BOTH counts as horizontal, so every BOTH check also passes here.
bool movesHorizontally(ScrollView::Direction direction) {
    return direction == ScrollView::Direction::HORIZONTAL ||
           direction == ScrollView::Direction::BOTH;
}

bool movesVertically(ScrollView::Direction direction) {
    return direction == ScrollView::Direction::VERTICAL || direction == ScrollView::Direction::BOTH;
}

// Both bounds count as inside: outside(0, 0, 10) is false and outside(-1, 0, 10) is true.
bool outside(float value, float low, float high) { return value < low || value > high; }

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

ScrollView* ScrollView::create() { return create(Size(kDefaultViewSide, kDefaultViewSide)); }

// On a failed init the half-built view is deleted and null is returned; a successful view is
// autoreleased and its ownership goes to the caller.
ScrollView* ScrollView::create(const Size& size, Node* container) {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::~ScrollView() {
    // The animated move runs on the container, which may outlive this view; its last step
    // would call back into a view that is gone.
    forgetContainer();
}

bool ScrollView::init() { return initWithViewSize(Size(kDefaultViewSide, kDefaultViewSide)); }

// Every step after Layer::init depends on the order shown. _container is assigned before addChild,
// so the rerouting addChild sees child == _container and attaches it to the layer itself. When no
// container is given, a Layer anchored at zero is made instead.
bool ScrollView::initWithViewSize(const Size& size, Node* container) {
    if (!Layer::init()) return false;
    if (container != nullptr && !canHoldContainer(container)) return false;
    _container = container;
    if (_container == nullptr) {
        Layer* layer = Layer::create();
        if (layer == nullptr) return false;
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint(Vec2::ZERO);
        _container = layer;
    }
    setViewSize(size);
    setTouchEnabled(true);
    // Reserved so that pushing fingers rarely reallocates.
    _touches.reserve(kTouchCapacity);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.0f;
    addChild(_container);
    // With both limits at 1, setZoomScale clamps every scale to 1, so pinching has no effect until
    // the limits are widened.
    _minScale = _maxScale = 1.0f;
    return true;
}

// ---- View and container --------------------------------------------------------------------

void ScrollView::setViewSize(const Size& size) {
    // Calls Node's version directly, because this class's setContentSize sizes the container
    // instead.
    _viewSize = size;
    Node::setContentSize(size);
}

bool ScrollView::canHoldContainer(Node* container) const {
    // Every child added to the view goes into the container: the view itself would pass
    // them to itself for ever.
    if (container == this) {
        log("ScrollView: refused to be its own container");
        return false;
    }
    // A node that stays another's child would never be this view's: the view would scroll,
    // and later point at, a node whose life it does not share.
    if (container->getParent() != nullptr && container->getParent() != this) {
        log("ScrollView: refused %s as container, it already has a parent",
            container->getDescription().c_str());
        return false;
    }
    return true;
}

// A null or refused container leaves everything as it was. The call below removes the old
// container's children, forgets the old container, and detaches it. updateInset is not rerun here.
void ScrollView::setContainer(Node* container) {
    if (container == nullptr || !canHoldContainer(container)) return;
    // Kept alive across the removal below, in case it is already in this view.
    RefPtr<Node> incoming(container);
    removeAllChildrenWithCleanup(true);
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    // _container already points at the new node, so addChild attaches it to the layer rather than
    // into itself.
    addChild(_container);
    setViewSize(_viewSize);
}

// Sizes the scrolled content, not the view. It then recomputes the bounce bounds that
// deaccelerateScrolling uses.
void ScrollView::setContentSize(const Size& size) {
    if (_container == nullptr) return;
    _container->setContentSize(size);
    updateInset();
}

// Before a container exists, or after it is forgotten, this reports the view's own size.
const Size& ScrollView::getContentSize() const {
    return _container ? _container->getContentSize() : Node::getContentSize();
}

// Widens the offset range on each side by kInsetRatio of the view size. A bounceable coast may run
// that far past the edge before it stops.
void ScrollView::updateInset() {
    if (_container == nullptr) return;
    const Vec2 inset(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _maxInset = maxContainerOffset() + inset;
    _minInset = minContainerOffset() - inset;
}

// Computes the view's world rectangle by multiplying scales up the parent chain. Example: a
// 200-wide view under a parent with scale -1 gets its origin.x moved 200 left and a width of 200.
Rect ScrollView::getViewRect() const {
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view's world origin is its opposite corner.
    if (scaleX < 0.0f) {
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

// Lets onTouchBegan ignore fingers on a view whose ancestors are hidden.
bool ScrollView::hasVisibleParents() const {
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

// ---- Offsets -------------------------------------------------------------------------------

Vec2 ScrollView::minContainerOffset() const {
    // The lowest allowed position. Example: a view 200 wide and a container 600 wide at anchor 0
    // and scale 1 give 200 - 600 = -400, so x may run from -400 to 0. Content narrower than the
    // view gives a minimum above the maximum.
    if (_container == nullptr) return Vec2::ZERO;
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(_viewSize.width - (1.0f - anchor.x) * size.width * _container->getScaleX(),
                _viewSize.height - (1.0f - anchor.y) * size.height * _container->getScaleY());
}

// With anchor zero this is (0, 0), so the content's left and bottom edges sit at the view's
// origin.
Vec2 ScrollView::maxContainerOffset() const {
    if (_container == nullptr) return Vec2::ZERO;
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(anchor.x * size.width * _container->getScaleX(),
                anchor.y * size.height * _container->getScaleY());
}

// Unless the view is bounceable, each axis is clamped, and when min exceeds max the clamp yields
// min. The delegate is told even when nothing moved.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (_container == nullptr) return;
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    Vec2 position = offset;
    if (!_bounceable) {
        const Vec2 low = minContainerOffset();
        const Vec2 high = maxContainerOffset();
        position.x = std::max(low.x, std::min(high.x, position.x));
        position.y = std::max(low.y, std::min(high.y, position.y));
    }
    _container->setPosition(position);
    notifyScrolled();
}

Vec2 ScrollView::getContentOffset() const {
    return _container ? _container->getPosition() : Vec2::ZERO;
}

// Any running animation is stopped first, so only one sequence drives the container. The per-frame
// callback reports positions while the move runs. If the sequence cannot be built, the earlier
// animation is still gone.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (_container == nullptr) return;
    if (_animatedScroll) stopAnimatedScroll();
    Sequence* sequence =
        Sequence::create(MoveTo::create(duration, offset),
                         CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); }));
    if (sequence == nullptr) return;
    _animatedScroll = sequence;
    _container->runAction(sequence);
    schedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
}

// Notifies the delegate even when no animation was running.
void ScrollView::stopAnimatedScroll() {
    if (_animatedScroll) {
        if (ActionManager* actions = getActionManager())
            actions->removeAction(_animatedScroll.get());
        _animatedScroll = nullptr;
    }
    unschedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
    notifyScrolled();
}

// Runs as the last step of the sequence, which ends on its own, so only the bookkeeping is cleared
// here.
void ScrollView::stoppedAnimatedScroll(Node*) {
    _animatedScroll = nullptr;
    unschedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
    notifyScrolled();
}

// A drag stops the position reports but leaves the move action running.
void ScrollView::performedAnimatedScroll(float) {
    if (_dragging) {
        unschedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
        return;
    }
    notifyScrolled();
}

// The two axes clamp in opposite orders, which matters when content is smaller than the view. With
// min.x = min.y = 100 and max = 0, x becomes min(max(p,100),0) = 0, flush left. y becomes
// max(min(p,0),100) = 100, which puts the content's top at the view's top.
void ScrollView::relocateContainer(bool animated) {
    if (_container == nullptr) return;
    const Vec2 position = _container->getPosition();
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    Vec2 target = position;
    if (movesHorizontally(_direction)) target.x = std::min(std::max(position.x, low.x), high.x);
    if (movesVertically(_direction)) target.y = std::max(std::min(position.y, high.y), low.y);
    // Nothing moves and no notification is sent when the container is already in range.
    if (target != position) setContentOffset(target, animated);
}

bool ScrollView::isDecelerating() const {
    const Scheduler* scheduler = getScheduler();
    // The scheduler names its targets by pointer only; nothing is changed through it.
    auto* target = const_cast<ScrollView*>(this);
    return scheduler &&
           scheduler->isScheduled(scheduleSelector(&ScrollView::deaccelerateScrolling), target);
}

// Each frame adds _scrollDistance and then shrinks it by kDecelerationFactor. The coast stops and
// relocates once both components reach kDecelerationStop or less, or the position reaches a bound
// on a moving axis.
void ScrollView::deaccelerateScrolling(float) {
    if (_dragging || _container == nullptr) {
        unschedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollDistance);
    // position is read after the step but before setContentOffset clamps it, so an unbounceable
    // coast that overshoots still meets the >= and <= tests.
    const Vec2 high = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 low = _bounceable ? _minInset : minContainerOffset();
    const Vec2 position = _container->getPosition();
    _scrollDistance = _scrollDistance * kDecelerationFactor;
    setContentOffset(position);

    const bool slow = std::fabs(_scrollDistance.x) <= kDecelerationStop &&
                      std::fabs(_scrollDistance.y) <= kDecelerationStop;
    const bool pastVertical =
        movesVertically(_direction) && (position.y >= high.y || position.y <= low.y);
    const bool pastHorizontal =
        movesHorizontally(_direction) && (position.x >= high.x || position.x <= low.x);
    if (slow || pastVertical || pastHorizontal) {
        unschedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

// Shared by the destructor, removeChild and removeAllChildren. It stops both per-frame callbacks
// but does not detach the container node.
void ScrollView::forgetContainer() {
    if (_animatedScroll) {
        if (ActionManager* actions = getActionManager())
            actions->removeAction(_animatedScroll.get());
        _animatedScroll = nullptr;
    }
    unschedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
    unschedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
    _container = nullptr;
}

void ScrollView::notifyScrolled() {
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

// ---- Zoom ----------------------------------------------------------------------------------

float ScrollView::getZoomScale() const { return _container ? _container->getScale() : 1.0f; }

// The early return compares the unclamped request. The point under the pinch, or the view's centre
// when no pinch is active, is taken into container space before scaling and back out after. The
// offset then shifts by the difference. Example: a point at local x 50 with the container at 0
// sits at world 50. At scale 2 it lands at 100, so the container moves by -50.
void ScrollView::setZoomScale(float scale) {
    if (_container == nullptr || _container->getScale() == scale) return;
    // The pinch centre is kept in this node's space; the zoom keeps it still on screen.
    const Vec2 centre =
        _touchLength == 0.0f
            ? convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f))
            : convertToWorldSpace(_touchPoint);
    const Vec2 before = _container->convertToNodeSpace(centre);
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 after = _container->convertToWorldSpace(before);
    if (_delegate) _delegate->scrollViewDidZoom(this);
    // The delegate may have taken the container away.
    if (_container) setContentOffset(_container->getPosition() + (centre - after));
}

// Lets a tween drive the zoom; the key is ignored, so any tween value becomes the scale.
void ScrollView::updateTweenAction(float value, const std::string&) { setZoomScale(value); }

// ---- Touches -------------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    EventDispatcher* dispatcher = getEventDispatcher();
    if (_touchListener) {
        if (dispatcher) dispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
    _touchEnabled = enabled;
    if (!enabled) {
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
        return;
    }
    auto* listener = EventListenerTouchOneByOne::create();
    if (listener == nullptr || dispatcher == nullptr) return;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    _touchListener = listener;
}

bool ScrollView::isTouchClaimed(Touch* touch) const { return _touches.contains(touch); }

// Returning false refuses the finger, and this listener then gets none of its later events. The
// first finger starts a drag. The second finger records the midpoint and the finger distance in
// container space and turns dragging off, so later moves go to pinchTo.
bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    // A finger that has started dragging keeps the view to itself.
    if (_touches.size() > kMaxTouches || _touchMoved) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    if (!_touches.contains(touch)) _touches.pushBack(touch);

    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    } else if (_touches.size() == 2) {
        const Vec2 first = convertTouchToNodeSpace(_touches.at(0));
        const Vec2 second = convertTouchToNodeSpace(_touches.at(1));
        _touchPoint = (first + second) * 0.5f;
        _touchLength = _container
                           ? _container->convertTouchToNodeSpace(_touches.at(0))
                                 .distance(_container->convertTouchToNodeSpace(_touches.at(1)))
                           : 0.0f;
        _dragging = false;
    }
    return true;
}

// Moves of unclaimed fingers are ignored, and a third finger stops both dragging and pinching.
void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible() || !isTouchClaimed(touch) || _container == nullptr) return;
    if (_touches.size() == 1 && _dragging) {
        dragTo(touch);
    } else if (_touches.size() == 2 && !_dragging) {
        pinchTo();
    }
}

// The tested distance is measured along the one axis for a single-direction view, and along both
// axes for BOTH. Resistance damps the step on an axis that is already out of range. Until the
// threshold is passed, _touchPoint stays at touch-down, so the distance grows as the finger moves.
void ScrollView::dragTo(Touch* touch) {
    const Vec2 newPoint = convertTouchToNodeSpace(touch);
    Vec2 move = newPoint - _touchPoint;
    const Vec2 position = _container->getPosition();
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    const bool outsideX = outside(position.x, low.x, high.x);
    const bool outsideY = outside(position.y, low.y, high.y);

    float distance = 0.0f;
    switch (_direction) {
        case Direction::VERTICAL:
            distance = move.y;
            if (outsideY) move.y *= kResistance;
            break;
        case Direction::HORIZONTAL:
            distance = move.x;
            if (outsideX) move.x *= kResistance;
            break;
        default:
            distance = move.length();
            if (outsideY) move.y *= kResistance;
            if (outsideX) move.x *= kResistance;
            break;
    }

    if (!_touchMoved) {
        const SceneServices* services = SceneServices::get();
        const GLView* view = openGLView();
        // Converts points to inches: 10 points at an average view scale of 2 and 320 dpi is 0.0625
        // inch, which is compared with kMoveThresholdInches. The fallback is 160 dpi.
        const float dpi = static_cast<float>(services ? services->getScreenDPI() : 160);
        const float scale = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
        if (std::fabs(distance * scale / dpi) < kMoveThresholdInches) return;
        // The finger has only just shown it means to drag: the step that proved it is not
        // applied, so the container does not jump by the threshold.
        move = Vec2::ZERO;
    }
    _touchPoint = newPoint;
    _touchMoved = true;

    // Locks the off axis so a one-direction view never drifts sideways.
    if (_direction == Direction::VERTICAL) move.x = 0.0f;
    if (_direction == Direction::HORIZONTAL) move.y = 0.0f;
    // The last step becomes the starting speed of the coast when the finger lifts.
    _scrollDistance = move;
    setContentOffset(_container->getPosition() + move);
}

// The result stays steady while the fingers stay still. Example: a start length of 100 at scale 1
// and fingers spread to 150 give scale 1.5. At scale 1.5 the same fingers measure 100 in container
// space, and 100 × 1.5 / 100 keeps 1.5.
void ScrollView::pinchTo() {
    // Two fingers that landed on one point give no scale to start from.
    if (_touchLength == 0.0f) return;
    const float length = _container->convertTouchToNodeSpace(_touches.at(0))
                             .distance(_container->convertTouchToNodeSpace(_touches.at(1)));
    setZoomScale(length * getZoomScale() / _touchLength);
}

// Coasting starts only when the single finger that dragged lifts, and it starts with that finger's
// last step. Flags reset only once every finger is gone.
void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!isVisible()) return;
    if (isTouchClaimed(touch)) {
        if (_touches.size() == 1 && _touchMoved)
            schedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
        _touches.eraseObject(touch);
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

// Unlike a lift, a cancel never starts a coast.
void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!isVisible()) return;
    if (isTouchClaimed(touch)) _touches.eraseObject(touch);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

// ---- Children ------------------------------------------------------------------------------

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (_container != nullptr && child != _container) {
        _container->addChild(child, localZOrder, tag);
        return;
    }
    Layer::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (_container != nullptr && child != _container) {
        _container->addChild(child, localZOrder, name);
        return;
    }
    Layer::addChild(child, localZOrder, name);
}

// Removing the container forgets it first, so no animation or coast still drives it. Children
// added afterwards go on the layer.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child == nullptr) return;
    if (_container != nullptr && child != _container) {
        _container->removeChild(child, cleanup);
        return;
    }
    if (child == _container) forgetContainer();
    Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Empties the container, forgets it, and then removes the container and any other direct children
// from the layer.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_container != nullptr) {
        _container->removeAllChildrenWithCleanup(cleanup);
        forgetContainer();
    }
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// ---- Drawing -------------------------------------------------------------------------------

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The scissor box is set when the before command runs and undone when the after command runs.
    // The children's commands are queued between the two, at this node's global z-order.
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    pushModelView();

    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (_children.empty()) {
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
    } else {
        // In the order the children are stored: unlike a plain node, this view does not sort.
        const std::ptrdiff_t firstNonNegative = visitNegativeZ(_children, renderer, flags);
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
        visitFrom(_children, firstNonNegative, renderer, flags);
    }

    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this] { onAfterDraw(); };
    renderer->addCommand(&_afterDrawCommand);

    popModelView();
}

// Without an outer scissor, this enables the scissor test on the view rectangle. Inside another
// clipped view, it intersects with the outer box and saves it for onAfterDraw. Example: a frame
// spanning x 0 to 200 inside an outer box spanning 100 to 300 gives x 100 and width 100.
void ScrollView::onBeforeDraw() {
    if (!_clippingToBounds) return;
    GLView* view = openGLView();
    if (view == nullptr) return;
    _scissorRestored = false;
    const Rect frame = getViewRect();
    if (!view->isScissorEnabled()) {
        gles::enable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width,
                                 frame.size.height);
        return;
    }
    _scissorRestored = true;
    _parentScissorRect = view->getScissorRect();
    const float x = std::max(frame.getMinX(), _parentScissorRect.getMinX());
    const float y = std::max(frame.getMinY(), _parentScissorRect.getMinY());
    const float width = std::min(frame.getMaxX(), _parentScissorRect.getMaxX()) - x;
    const float height = std::min(frame.getMaxY(), _parentScissorRect.getMaxY()) - y;
    // A view lying wholly outside the box around it shows nothing; leaving that box in force
    // would let its container draw unclipped inside the outer view.
    if (width > 0.0f && height > 0.0f)
        view->setScissorInPoints(x, y, width, height);
    else
        view->setScissorInPoints(frame.origin.x, frame.origin.y, 0.0f, 0.0f);
}

// Undoes whichever case onBeforeDraw took: it puts back the outer box, or turns the scissor test
// off.
void ScrollView::onAfterDraw() {
    if (!_clippingToBounds) return;
    GLView* view = openGLView();
    if (view == nullptr) return;
    if (_scissorRestored) {
        view->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                 _parentScissorRect.size.width, _parentScissorRect.size.height);
    } else {
        gles::disable(GL_SCISSOR_TEST);
    }
}

}  // namespace extension
}  // namespace engine
