/*
 * Gives the base component a factory and empty hooks; create returns an autoreleased instance, or
 * null after deleting one whose init failed.
 */
#include "engine/scene/Component.h"

#include <new>

namespace engine {

Component* Component::create() {
    Component* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

void Component::update(float) {}

void Component::onEnter() {}

void Component::onExit() {}

void Component::onAdd() {}

void Component::onRemove() {}

}  // namespace engine
