/*
 * Turns single touches into item clicks with a one-by-one listener that claims a touch only when
 * it begins on an enabled, visible item. onTouchBegan moves the state from WAITING to
 * TRACKING_TOUCH and records the selected item and camera. Moves repeat the hit test through that
 * camera and switch the selection, and an ended or cancelled touch returns the state to WAITING.
 * The removal hooks clear the selected pointer when its item goes.
 */
#include "engine/scene/Menu.h"

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/SceneServices.h"

#include <cstdarg>
#include <new>

namespace engine {

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

Menu* Menu::create(MenuItem* item, ...) {
    Vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // Reading stops at the first null, so the list must end with one; a null first item gives an
    // empty menu.
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*)) items.pushBack(next);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithItem(MenuItem* item) { return create(item, nullptr); }

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    Menu* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;

    const Size size = _services->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(size);
    setPosition(size.width * 0.5f, size.height * 0.5f);

    int z = 0;
    // Items become children with z orders 0, 1, 2 and so on, in list order.
    for (MenuItem* item : items) addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    // Swallowing keeps a claimed touch from reaching the listeners below. The lambdas capture
    // this, and the listener is tied to this node through scene-graph priority.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) {
        onTouchCancelled(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const { return StringUtils::format("<Menu | Tag = %d>", _tag); }

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit() {
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second touch is refused while one is tracked, so only one touch drives the menu at a time.
    // A touch is also refused when the menu or any ancestor is hidden, when the menu is disabled,
    // or when no camera is visiting.
    if (_state != State::WAITING || !_visible) return false;
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera || !_enabled) return false;
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    _selectedItem = getItemForTouch(touch, camera);
    // Returning false leaves the touch to other listeners.
    if (!_selectedItem) return false;
    _state = State::TRACKING_TOUCH;
    // Later moves hit-test through this same camera.
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    // Sliding off every item leaves no selection, so lifting the finger there activates nothing.
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The callback may remove or destroy the menu; it lives until this handler returns.
    retain();
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem->activate();
    }
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    retain();
    // A cancelled touch unselects the item without activating it.
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    const Vec2 point = touch->getLocation();
    // Children are scanned from last to first, so where items overlap the later child wins;
    // children that are not menu items are skipped. The hit area is the item's content rectangle
    // in its own space, matched through the camera and the world-to-node transform.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size& size = item->getContentSize();
        if (isScreenPointInRect(point, camera, item->getWorldToNodeTransform(),
                                Rect(0, 0, size.width, size.height), nullptr)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace engine
