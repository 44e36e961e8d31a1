/*
 * Builds the base UI widget on ProtectedNode: a bright and highlight state that drives the
 * press-state hooks, a one-by-one touch listener that turns hits into touch, click and focus
 * events, and sizes and positions kept either absolutely or as fractions of the parent. Scale is
 * flip-aware, focus is tracked through one static pointer, and widgets clone deeply. A touch runs
 * onTouchBegan, then Moved, then Ended or Cancelled; begin records the camera that hit, and the
 * later steps reuse it. Percentages are recomputed from the parent while the widget is running and
 * no LayoutComponent manages it.
 */
#include "engine/ui/Widget.h"

#include <new>

#include "engine/core/EventFocus.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneServices.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"

namespace engine {
namespace ui {
namespace {

constexpr float kCentreAnchor = 0.5f;

// size / parent per axis, 0 on an axis the parent has no extent on.
Vec2 fractionOf(const Vec2& value, const Size& parent) {
    // E.g. 50 by 20 in a 200 by 100 parent gives (0.25, 0.2); a parent width of 0 gives 0 for x
    // instead of dividing by zero.
    return Vec2(parent.width > 0.0f ? value.x / parent.width : 0.0f,
                parent.height > 0.0f ? value.y / parent.height : 0.0f);
}

}  // namespace

// Set by setFocused and onFocusChange; it is reset to null only in the destructor of the widget it
// points to.
Widget* Widget::_focusedWidget = nullptr;

Widget::Widget() = default;

Widget::~Widget() {
    // The listener's lambdas capture this, so it must leave the dispatcher before the widget goes.
    if (_touchListener) {
        if (EventDispatcher* dispatcher = getEventDispatcher()) {
            dispatcher->removeEventListener(_touchListener.get());
        }
        _touchListener = nullptr;
    }
    // No focus navigation controller is ever made here, so clearing the static is all there
    // is to do when the focused widget goes.
    if (_focusedWidget == this) _focusedWidget = nullptr;
}

Widget* Widget::create() {
    // Allocation failure gives null without throwing, a failed init deletes the half-made widget,
    // and a success is handed back autoreleased.
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    initRenderer();
    setBright(true);
    // This default handler only moves the focused flags; callers may replace it.
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(kCentreAnchor, kCentreAnchor));
    ignoreContentAdaptWithSize(true);
    return true;
}

// ---- State ---------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    // Disabling also routes the widget through onPressStateChangedToDisabled.
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    // Only turning bright resets the style to NORMAL; turning dark leaves _brightStyle as it was.
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlight) {
    // A repeated value does nothing, so a move that stays inside the widget does not fire the
    // pressed hook again.
    if (highlight == _highlight) return;
    _highlight = highlight;
    // While not bright, the highlight is recorded but the disabled look stays.
    if (!_bright) {
        onPressStateChangedToDisabled();
    } else if (_highlight) {
        if (_brightStyle != BrightStyle::HIGHLIGHT) {
            _brightStyle = BrightStyle::HIGHLIGHT;
            onPressStateChangedToPressed();
        }
    } else if (_brightStyle != BrightStyle::NORMAL) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    }
}

// ---- Touch ---------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    // Each enable makes a new listener and each disable drops it, so a swallow choice made through
    // setSwallowTouches is lost across a toggle and restarts at true.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        // Registered with scene graph priority on this node; without a dispatcher the listener is
        // made but not registered.
        if (dispatcher)
            dispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
    } else {
        if (dispatcher && _touchListener) dispatcher->removeEventListener(_touchListener.get());
        _touchListener = nullptr;
    }
}

bool Widget::isSwallowTouches() const {
    // False when touch is off, because there is no listener to ask; setSwallowTouches likewise
    // does nothing then.
    return _touchListener ? _touchListener->isSwallowTouches() : false;
}

void Widget::setSwallowTouches(bool swallow) {
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

// Each add replaces the earlier callback of its kind; there is one slot per kind.
void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback) {
    _touchEventCallback = callback;
}

void Widget::addClickEventListener(const ccWidgetClickCallback& callback) {
    _clickEventListener = callback;
}

void Widget::addEventCallback(const ccWidgetEventCallback& callback) {
    _ccEventCallback = callback;
}

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector) {
    _touchEventListener = target;
    _touchEventSelector = selector;
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec2* hitPoint) const {
    // The test area is the content box from the node's own origin, so the anchor point does not
    // move it; the point is tested in node space.
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, hitPoint);
}

bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    // Climbs from this widget through each enclosing clipping Layout in turn, and the point must
    // lie inside every one. Each widget that had a clipping ancestor ends with _affectByClipping
    // true. E.g. for a button in a clipped list in a clipped panel, the hit must pass the list,
    // then the panel, and then nothing above clips, so the result is true.
    Widget* current = this;
    while (true) {
        current->_affectByClipping = false;
        Layout* clipping = nullptr;
        for (Node* up = current->getParent(); up; up = up->getParent()) {
            auto* layout = dynamic_cast<Layout*>(up);
            if (layout && layout->isClippingEnabled()) {
                clipping = layout;
                break;
            }
        }
        if (clipping == nullptr) return true;
        current->_affectByClipping = true;
        const Camera* camera = Camera::getVisitingCamera();
        // Without a visiting camera, the camera stored on the widget being checked is used.
        if (camera == nullptr) camera = current->_hittedByCamera;
        if (!clipping->hitTest(point, camera, nullptr)) return false;
        current = clipping;
    }
}

bool Widget::isQualifiedForTouch() const {
    if (!isVisible() || !_enabled) return false;
    // Every enclosing widget must be enabled and every enclosing node visible, not just this
    // widget.
    for (const Widget* ancestor = getAncestorWidget(const_cast<Widget*>(this)->getParent());
         ancestor; ancestor = getAncestorWidget(const_cast<Widget*>(ancestor)->getParent())) {
        if (!ancestor->isEnabled()) return false;
    }
    for (const Node* up = getParent(); up; up = up->getParent()) {
        if (!up->isVisible()) return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    // Cleared on each touch, so an earlier hit never carries over.
    _hitted = false;
    if (isQualifiedForTouch()) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr)) {
            // The clipping walk may fall back to the camera of the touch when none visits.
            _hittedByCamera = camera;
            if (isClippingParentContainsPoint(_touchBeganPosition)) {
                _hitted = true;
            } else {
                // A point cut off by a clipping parent counts as a miss, and the stored camera is
                // dropped.
                _hittedByCamera = nullptr;
            }
        }
    }
    if (!_hitted) return false;
    setHighlighted(true);
    // Parents hear BEGAN before this widget's own callbacks run.
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    _touchMovePosition = touch->getLocation();
    // The highlight follows whether the finger is still over the widget, tested with the camera
    // recorded at begin.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read before clearing: a touch that ends outside the widget, with the highlight already
    // turned off by the last move, cancels instead of releasing.
    const bool wasHighlighted = _highlight;
    setHighlighted(false);
    if (wasHighlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (parent == nullptr) return;
    // The parent borrows this widget's hit camera only for the intercept call, and it is cleared
    // afterwards.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hittedByCamera = nullptr;
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // The default intercept forwards to its own parent, so an event climbs to the topmost widget
    // unless a subclass stops it.
    propagateTouchEvent(event, sender, touch);
}

void Widget::pushDownEvent() {
    // The held reference keeps the widget alive while the callbacks run, even if one of them
    // removes or releases it.
    RefPtr<Widget> keep(this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::BEGAN);
    if (_touchEventListener && _touchEventSelector) {
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::BEGAN));
    }
}

void Widget::moveEvent() {
    RefPtr<Widget> keep(this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::MOVED);
    if (_touchEventListener && _touchEventSelector) {
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::MOVED));
    }
}

void Widget::releaseUpEvent() {
    RefPtr<Widget> keep(this);
    // A release on a focus-enabled widget moves focus to it before any touch or click callback
    // runs.
    if (_focusEnabled && _focusedWidget != this) dispatchFocusEvent(_focusedWidget, this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::ENDED);
    if (_touchEventListener && _touchEventSelector) {
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(TouchEventType::ENDED));
    }
    // The click comes last, after both ENDED notifications.
    if (_clickEventListener) _clickEventListener(this);
}

void Widget::cancelUpEvent() {
    RefPtr<Widget> keep(this);
    if (_touchEventCallback) _touchEventCallback(this, TouchEventType::CANCELED);
    if (_touchEventListener && _touchEventSelector) {
        (_touchEventListener->*_touchEventSelector)(this,
                                                    static_cast<int>(TouchEventType::CANCELED));
    }
}

// ---- Size and position ---------------------------------------------------------------------

void Widget::setContentSize(const Size& size) {
    if (_contentSize.equals(size)) return;
    ProtectedNode::setContentSize(size);
    _customSize = size;
    // With ignoreSize on and no unified size, the requested size survives only in _customSize, and
    // the shown size becomes the renderer's. E.g. a request of 100 by 40 with a 64 by 64 renderer
    // gives content 64 by 64 and _customSize 100 by 40.
    if (!_unifySize && _ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
    if (!_usingLayoutComponent && _running) {
        Widget* widgetParent = getWidgetParent();
        // The fraction uses the widget parent, else any node parent, else zero, which makes
        // fractionOf return 0.
        const Size parentSize = widgetParent ? widgetParent->getContentSize()
                                : _parent    ? _parent->getContentSize()
                                             : Size::ZERO;
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize);
    }
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent) {
    // Under a LayoutComponent the percent goes to the component only, and _sizePercent is left as
    // it was.
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    if (_running) {
        Widget* widgetParent = getWidgetParent();
        const Size parentSize = widgetParent ? widgetParent->getContentSize()
                                : _parent    ? _parent->getContentSize()
                                             : Size::ZERO;
        // E.g. (0.5, 0.5) in a 200 by 100 parent gives 100 by 50. When not running, the stored
        // custom size is used instead.
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // Restored after setContentSize, which overwrites _customSize with what it was given, the
    // renderer size when ignoring.
    _customSize = size;
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    // A unified size ignores the flag: it reapplies _customSize and leaves _ignoreSize unchanged.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) return;
    _ignoreSize = ignore;
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    // A new texture size shows only when the widget follows its renderer; otherwise the custom
    // size stays.
    setContentSize((_unifySize || _ignoreSize) ? size : _customSize);
}

void Widget::updateSizeAndPosition() {
    updateSizeAndPosition(_parent ? _parent->getContentSize() : Size::ZERO);
}

void Widget::updateSizeAndPosition(const Size& parentSize) {
    // ABSOLUTE keeps the custom size and derives the percent from it; PERCENT derives the size
    // from the percent. Position makes the same split on _positionType.
    if (_sizeType == SizeType::ABSOLUTE) {
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize);
    } else {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        _customSize = size;
    }
    Vec2 position = getPosition();
    if (_positionType == PositionType::ABSOLUTE) {
        // A parent without area on either axis zeroes both position fractions.
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
            _positionPercent = Vec2::ZERO;
        } else {
            _positionPercent = fractionOf(position, parentSize);
        }
    } else {
        position =
            Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    }
    setPosition(position);
}

void Widget::onSizeChanged() {
    // With a LayoutComponent, the children are left to it.
    if (_usingLayoutComponent) return;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child))
            widget->updateSizeAndPosition(_contentSize);
    }
}

void Widget::setPosition(const Vec2& position) {
    // Only a Widget parent updates the percent; under a plain node the old percent stays. E.g.
    // (50, 25) in a 200 by 100 widget parent gives (0.25, 0.25).
    if (!_usingLayoutComponent && _running) {
        if (Widget* widgetParent = getWidgetParent()) {
            const Size& parentSize = widgetParent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
                _positionPercent = Vec2::ZERO;
            } else {
                _positionPercent = fractionOf(position, parentSize);
            }
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent) {
    _positionPercent = percent;
    // When not running, or under a non-widget parent, only the percent is stored.
    if (_running) {
        if (Widget* widgetParent = getWidgetParent()) {
            const Size& parentSize = widgetParent->getContentSize();
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

float Widget::getLeftBoundary() const {
    // E.g. x 100, anchor 0.5 and width 40 give a left edge of 80 and a right edge of 120.
    return getPosition().x - getAnchorPoint().x * _contentSize.width;
}

float Widget::getBottomBoundary() const {
    return getPosition().y - getAnchorPoint().y * _contentSize.height;
}

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr) return;
    // Parameters are keyed by layout type, and the latest one set decides what
    // getLayoutParameter() returns.
    _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const {
    return getLayoutParameter(_layoutParameterType);
}

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    return _layoutParameterDictionary.at(static_cast<int>(type));
}

LayoutComponent* Widget::getOrCreateLayoutComponent() {
    // Found by name and reused; a component is created and attached only when none is found.
    auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::kName));
    if (component == nullptr) {
        component = LayoutComponent::create();
        if (component) addComponent(component);
    }
    return component;
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(_parent); }

Widget* Widget::getAncestorWidget(Node* node) {
    for (Node* up = node; up; up = up->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(up)) return widget;
    }
    return nullptr;
}

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

// ---- Flip and scale ------------------------------------------------------------------------

void Widget::setFlippedX(bool flippedX) {
    // getScaleX reports the scale without the flip sign, so it is read before the flag changes and
    // written back under the new flag. E.g. scale 2, then setFlippedX(true): the stored value is
    // -2 and getScaleX still gives 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

float Widget::getScaleX() const { return _flippedX ? -_scaleX : _scaleX; }

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

float Widget::getScaleY() const { return _flippedY ? -_scaleY : _scaleY; }

void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    // Only the single-value form sets Z, and it does so without the flip handling that X and Y
    // get; the two-value form leaves Z alone.
    ProtectedNode::setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// ---- Focus ---------------------------------------------------------------------------------

void Widget::setFocused(bool focus) {
    _focused = focus;
    // Passing false clears only the flag, not the static pointer.
    if (focus) _focusedWidget = this;
}

Widget* Widget::getCurrentFocusedWidget() { return _focusedWidget; }

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    // Only the flags and the static pointer change here; no event goes out.
    if (widgetLostFocus) widgetLostFocus->_focused = false;
    if (widgetGetFocus) {
        widgetGetFocus->_focused = true;
        _focusedWidget = widgetGetFocus;
    }
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
    // If the widget named to lose focus no longer has it, the widget actually focused loses it
    // instead.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus) return;
    // The gaining widget's handler runs before the losing one's, and then one EventFocus goes to
    // the scene's dispatcher when there is one.
    if (widgetGetFocus && widgetGetFocus->onFocusChanged) {
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    }
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged) {
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    }
    if (SceneServices* services = SceneServices::get()) {
        if (EventDispatcher* dispatcher = services->getEventDispatcher()) {
            EventFocus event(widgetLoseFocus, widgetGetFocus);
            dispatcher->dispatchEvent(&event);
        }
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // A custom chooser wins and moves focus at once; a null answer falls back to the layout
    // search.
    if (onNextFocusedWidget) {
        if (Widget* chosen = onNextFocusedWidget(direction)) {
            dispatchFocusEvent(this, chosen);
            return chosen;
        }
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // An unfocused plain widget returns current unchanged; otherwise the enclosing layout picks,
    // and failing that the current layout does.
    if (!isFocused() && currentLayout == nullptr) return current;
    if (auto* parentLayout = dynamic_cast<Layout*>(_parent)) {
        return parentLayout->findNextFocusedWidget(direction, current);
    }
    if (currentLayout == nullptr) return current;
    return currentLayout->findNextFocusedWidget(direction, current);
}

// ---- Cloning -------------------------------------------------------------------------------

Widget* Widget::clone() {
    // createCloneInstance is the virtual step that makes an instance of the right type; properties
    // are copied before the children, and each child is cloned in full.
    Widget* copy = createCloneInstance();
    if (copy == nullptr) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() { return create(); }

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            // Children that are not widgets are not copied.
            if (Widget* copy = widget->clone()) addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // _ignoreSize is set before setContentSize so the copy follows the same rule, and _customSize
    // is restored afterwards because setContentSize overwrites it.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // Scale is copied without its sign and the flip flags are applied afterwards, so each flip
    // takes effect once.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The callbacks and the selector target are shared with the model rather than duplicated, so
    // lambdas that captured the model still act on it.
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    // The focused flag is copied, but the static focused pointer does not move to the copy.
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    copySpecialProperties(model);
    for (const auto& entry : model->_layoutParameterDictionary) {
        // Each layout parameter is cloned, and the last one inserted becomes the copy's current
        // type, which may differ from the model's.
        setLayoutParameter(entry.second->clone());
    }
}

// ---- Node ----------------------------------------------------------------------------------

void Widget::onEnter() {
    // Sizes and positions are resolved against the parent before the base class enters.
    if (!_usingLayoutComponent) updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    // Stops this widget's scheduled update when it leaves the scene.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Hidden widgets return before adaptRenderers, so renderers are adjusted only for widgets that
    // are drawn.
    if (!_visible) return;
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

}  // namespace ui
}  // namespace engine
