/*
 * Builds a black, partly transparent layer whose one-by-one touch listener claims and swallows
 * every touch, so nothing drawn below it receives one.
 */
#include "game/Login/MaskTouchLayer.h"

#include <new>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/EventDispatcher.h"

MaskTouchLayer* MaskTouchLayer::create() {
    auto* layer = new (std::nothrow) MaskTouchLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Reached only when allocation or init failed; deleting a null pointer does nothing.
    delete layer;
    return nullptr;
}

bool MaskTouchLayer::init() {
    if (!engine::LayerColor::init()) return false;
    setColor(engine::Color3B::BLACK);
    setOpacity(kOpacity);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; with swallowing on, lower listeners never see it.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
