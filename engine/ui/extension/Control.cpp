/*
 * Implements the extension control base. init sets the flags and installs a swallowing touch
 * listener whose four callbacks forward to the virtual touch handlers, so subclasses take touches
 * by overriding those handlers. A registration splits its event mask into single bits and stores
 * one Invocation per bit in _dispatchTable. A send walks the set bits from low to high and invokes
 * a copy of each bit's list. Every state setter ends in needsLayout, the hook subclasses override
 * to redraw.
 */
#include "engine/ui/extension/Control.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Touch.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {
namespace extension {

// ---- Invocation ---------------------------------------------------------------------------

Invocation* Invocation::create(Ref* target, Control::Handler action, Control::EventType event) {
    // The nothrow new yields null instead of throwing. The result is autoreleased, so a holder
    // must retain it to keep it, as the Vector in _dispatchTable does.
    auto* invocation = new (std::nothrow) Invocation(target, action, event);
    if (invocation == nullptr) return nullptr;
    invocation->autorelease();
    return invocation;
}

void Invocation::invoke(Ref* sender) {
    // The member function is called on the target with the single event bit this invocation was
    // made for. The target is not retained, so it must still be alive.
    if (_target == nullptr || _action == nullptr) return;
    (_target->*_action)(sender, _controlEvent);
}

// ---- Control ------------------------------------------------------------------------------

Control* Control::create() {
    // A failed init deletes the half-made control. delete on a null pointer does nothing.
    auto* control = new (std::nothrow) Control();
    if (control && control->init()) {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

Control::~Control() = default;

bool Control::init() {
    if (!Layer::init()) return false;
    // init runs on a fully built object, so these setters reach subclass overrides of needsLayout.
    // ControlButton's override returns at once until its own init sets _parentInited.
    _state = State::NORMAL;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // The node's destructor takes the listener out again.
    if (EventDispatcher* dispatcher = getEventDispatcher()) {
        dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return true;
}

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    // Enabling always resets the state value to NORMAL, whatever it was before, and disabling sets
    // DISABLED.
    _state = enabled ? State::NORMAL : State::DISABLED;
    needsLayout();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    needsLayout();
}

void Control::setOpacityModifyRGB(bool modify) {
    _isOpacityModifyRGB = modify;
    // Only direct children are told. Each child's own setOpacityModifyRGB decides whether the
    // change goes any deeper.
    for (Node* child : getChildren()) child->setOpacityModifyRGB(modify);
}

// The base refuses every touch: returning false from began leaves the touch unclaimed by this
// listener.
bool Control::onTouchBegan(Touch*, Event*) { return false; }
void Control::onTouchMoved(Touch*, Event*) {}
void Control::onTouchEnded(Touch*, Event*) {}
void Control::onTouchCancelled(Touch*, Event*) {}

const Vector<Invocation*>& Control::dispatchListforControlEvent(EventType event) {
    // operator[] inserts an empty list for an event that has none, so the returned reference is
    // always valid. A combined mask gets a key of its own: TOUCH_DOWN|DRAG_INSIDE looks up key 3,
    // which registrations never fill.
    return _dispatchTable[static_cast<int>(event)];
}

void Control::sendActionsForControlEvents(EventType events) {
    // A handler may release the last reference to this control.
    RefPtr<Control> keepAlive(this);
    // Example: TOUCH_DOWN|TOUCH_UP_INSIDE is 1|32 = 33. Bit 1 is handled at i=0 and bit 32 at i=5.
    // Set bits from 512 upward are ignored.
    const int bits = static_cast<int>(events);
    for (int i = 0; i < kEventBitCount; ++i) {
        const int bit = 1 << i;
        if ((bits & bit) == 0) continue;
        // find is used rather than operator[], so sending never creates empty entries.
        auto found = _dispatchTable.find(bit);
        if (found == _dispatchTable.end()) continue;
        // Walk a retained copy: a handler may unregister (and so release) invocations of
        // this very list while it runs.
        const Vector<Invocation*> snapshot = found->second;
        for (Invocation* invocation : snapshot) invocation->invoke(this);
    }
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
    const int bits = static_cast<int>(events);
    for (int i = 0; i < kEventBitCount; ++i) {
        const int bit = 1 << i;
        if ((bits & bit) == 0) continue;
        // One Invocation per set bit, each carrying only its own bit, so the handler learns which
        // single event fired. Registering the same pair twice stores it twice, and it is then
        // called twice.
        Invocation* invocation = Invocation::create(target, action, static_cast<EventType>(bit));
        // An allocation failure skips that bit silently; the other bits are still registered.
        if (invocation == nullptr) continue;
        _dispatchTable[bit].pushBack(invocation);
    }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action,
                                                     EventType events) {
    const int bits = static_cast<int>(events);
    for (int i = 0; i < kEventBitCount; ++i) {
        const int bit = 1 << i;
        if ((bits & bit) != 0) removeTargetWithActionForControlEvent(target, action, bit);
    }
}

void Control::removeTargetWithActionForControlEvent(Ref* target, Handler action, int bit) {
    auto found = _dispatchTable.find(bit);
    if (found == _dispatchTable.end()) return;
    Vector<Invocation*>& list = found->second;
    // Both null empties the whole list for this bit.
    if (target == nullptr && action == nullptr) {
        list.clear();
        return;
    }
    // Matches are gathered first and erased afterwards, because erasing inside the range-for would
    // invalidate its iterators.
    std::vector<Invocation*> doomed;
    for (Invocation* invocation : list) {
        const bool targetMatches = target == nullptr || invocation->getTarget() == target;
        const bool actionMatches = action == nullptr || invocation->getAction() == action;
        if (targetMatches && actionMatches) doomed.push_back(invocation);
    }
    for (Invocation* invocation : doomed) list.eraseObject(invocation);
}

// Converts the touch into this control's own node space.
Vec2 Control::getTouchLocation(Touch* touch) { return convertToNodeSpace(touch->getLocation()); }

bool Control::isTouchInside(Touch* touch) {
    // getBoundingBox is expressed in the parent's space, so the touch is converted there first.
    // With no parent, the world location is used unchanged.
    Node* parent = getParent();
    const Vec2 location =
        parent != nullptr ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(location);
}

bool Control::hasVisibleParents() const {
    // Checks ancestors only; callers such as ControlButton::onTouchBegan test the control's own
    // visibility separately.
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

Rect unionOfRects(const Rect& a, const Rect& b) {
    // Example: a = (0,0,10,10) and b = (5,5,10,10) give min corner (0,0) and max corner (15,15),
    // so the result is (0,0,15,15). A Rect::ZERO argument still counts as a point at the origin.
    const float x = std::min(a.getMinX(), b.getMinX());
    const float y = std::min(a.getMinY(), b.getMinY());
    const float right = std::max(a.getMaxX(), b.getMaxX());
    const float top = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x, y, right - x, top - y);
}

}  // namespace extension
}  // namespace engine
