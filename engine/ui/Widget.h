#pragma once
// The base of every ui control. To a node with protected children (which hold the control's
// renderers) it adds:
// - an enabled / bright / highlighted state whose changes reach subclasses only through the
//   three press-state hooks;
// - an optional swallowing one-by-one touch listener that turns a claimed touch into BEGAN,
//   MOVED, then ENDED or CANCELED callbacks, passes began, moved and ended up to parent
//   widgets, and hit-tests through every clipping layout above;
// - size and position held absolute or as fractions of the parent, flip-aware scale;
// - one layout parameter per layout type for the layout managers;
// - the process-wide keyboard focus and the directional focus search (see Layout for the
//   container half);
// - cloning: createCloneInstance, copyProperties (ending in copySpecialProperties and the
//   layout parameters), copyClonedWidgetChildren.
//
// Main thread only; the focused-widget static is unguarded.

#include <functional>
#include <string>

#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/ui/LayoutParameter.h"

namespace engine {

class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class LayoutComponent;

// What the layout managers ask of the nodes they place.
class LayoutParameterProtocol {
  public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

class Widget : public ProtectedNode, public LayoutParameterProtocol {
  public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;
    using SEL_TouchEvent = void (Ref::*)(Ref*, int);

    // A new autoreleased widget; null when it cannot be made.
    static Widget* create();

    std::string getDescription() const override { return "Widget"; }

    // ---- State ----------------------------------------------------------------------------
    // Stores the flag, then setBright with the same value.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlight; }
    BrightStyle getBrightStyle() const { return _brightStyle; }

    // ---- Touch ----------------------------------------------------------------------------
    // Creates (retained, swallowing, scene-graph priority) or removes the touch listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isSwallowTouches() const;
    void setSwallowTouches(bool swallow);
    void addTouchEventListener(const ccWidgetTouchCallback& callback);
    void addClickEventListener(const ccWidgetClickCallback& callback);
    virtual void addEventCallback(const ccWidgetEventCallback& callback);
    // The selector form of the touch callback: (target, selector) both needed.
    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // Whether point (world) hits the widget's rectangle seen through camera.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec2* hitPoint) const;
    // Whether every clipping layout above contains point.
    bool isClippingParentContainsPoint(const Vec2& point);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Called on the parent widget by a child's touch events; passes them further up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // ---- Size, position, layout -----------------------------------------------------------
    void setContentSize(const Size& size) override;
    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    const Size& getCustomSize() const { return _customSize; }
    virtual const Size& getLayoutSize() const { return _contentSize; }
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    // The image widgets call this after their renderer changed.
    void updateContentSizeWithTextureSize(const Size& size);
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    // Stores the parameter under its own type (retained); null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;
    // The "__ui_layout" component, made and added on first use.
    LayoutComponent* getOrCreateLayoutComponent();
    Widget* getWidgetParent() const;
    static Widget* getAncestorWidget(Node* node);
    void updateChildrenDisplayedRGBA();

    // ---- Flip and scale -------------------------------------------------------------------
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override { return getScaleX(); }
    void setScale(float scaleX, float scaleY) override;

    // ---- Focus ----------------------------------------------------------------------------
    bool isFocused() const { return _focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    static Widget* getCurrentFocusedWidget();
    // Tells both widgets (the gaining one first) and dispatches one EventFocus; nothing when
    // they are the same. A lost widget that is not focused stands for the focused one.
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    // The default focus-change callback: flags and the focused-widget static.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // The widget to focus next from current in direction.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    void requestFocus() { dispatchFocusEvent(getCurrentFocusedWidget(), this); }
    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // ---- Cloning --------------------------------------------------------------------------
    Widget* clone();
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }

    // ---- Node -----------------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    Widget();
    ~Widget() override;

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    void copyProperties(Widget* model);
    virtual void copySpecialProperties(Widget* model) { (void)model; }
    virtual void copyClonedWidgetChildren(Widget* model);

    // Whether the widget takes a touch at all: visible, enabled, every widget ancestor
    // enabled, every ancestor visible.
    bool isQualifiedForTouch() const;
    // The focused-widget static.
    static Widget* _focusedWidget;

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    const Camera* _hittedByCamera = nullptr;  // not owned; set while a touch is claimed
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameterDictionary;  // values retained
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchEventListener = nullptr;  // not owned
    SEL_TouchEvent _touchEventSelector = nullptr;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _ccEventCallback;
    std::string _callbackType;
    std::string _callbackName;
};

}  // namespace ui
}  // namespace engine
