/*
 * Builds event listeners whose callbacks forward to the layer's virtual handlers and registers
 * them with the event dispatcher at scene-graph priority. Each setter first compares with its
 * flag, so repeating a value does nothing. Changing the touch mode or swallowing rebuilds an
 * enabled touch listener by switching touch off and on.
 */
#include "engine/scene/Layer.h"

#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneServices.h"

#include <new>

namespace engine {

Layer* Layer::create() {
    Layer* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Layer::Layer() {
    // With the anchor ignored for position, the position refers to the lower-left corner.
    _ignoreAnchorPointForPosition = true;
    Node::setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

bool Layer::init() {
    // The window size is read when init runs.
    setContentSize(_services->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

// Returning true claims the touch, so its later events reach this layer.
bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// Without a dispatcher, enabling still sets the flag but no listener exists, and another call with
// true stops at the flag check.
void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!enabled) {
        if (dispatcher && _touchListener) dispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
        return;
    }
    if (_touchListener || !dispatcher) return;
    if (_touchMode == TouchMode::ONE_BY_ONE) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        if (!listener) return;
        // Swallowing is read only when the listener is built, hence the rebuild in
        // setSwallowsTouches.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
    } else {
        // The all-at-once listener takes no swallowing setting.
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        if (!listener) return;
        using Touches = const std::vector<Touch*>&;
        listener->onTouchesBegan = [this](Touches t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](Touches t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](Touches t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](Touches t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = listener;
    }
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(TouchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    if (_touchEnabled) {
        // Off then on removes the old listener and builds one for the new mode.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    // The device's accelerometer is switched even when no dispatcher can deliver samples.
    if (_services) _services->setAccelerometerEnabled(enabled);
    EventDispatcher* dispatcher = getEventDispatcher();
    // Any old listener is removed first, so re-enabling never registers two.
    if (dispatcher && _accelerationListener) dispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (!enabled || !dispatcher) return;
    _accelerationListener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    if (_accelerationListener) {
        dispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
    }
}

// The interval is neither applied nor stored while the accelerometer is off or the layer is not
// running.
void Layer::setAccelerometerInterval(double interval) {
    if (_accelerometerEnabled && _running && _services) {
        _services->setAccelerometerInterval(static_cast<float>(interval));
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    // As with acceleration, the old listener goes first and a new one is built only when enabled
    // with a dispatcher.
    if (dispatcher && _keyboardListener) dispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (!enabled || !dispatcher) return;
    _keyboardListener = EventListenerKeyboard::create();
    if (!_keyboardListener) return;
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeyPressed(key, event);
    };
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
        onKeyReleased(key, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
}

}  // namespace engine
