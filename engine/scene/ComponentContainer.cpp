#include "engine/scene/ComponentContainer.h"

#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <utility>

namespace engine {

namespace {

// The components as they are now, each retained while the snapshot lives, so updates and
// notifications can add and remove components without pulling the table from under the walk.
Vector<Component*> snapshot(const std::unordered_map<std::string, RefPtr<Component>>& components) {
    Vector<Component*> result(static_cast<std::ptrdiff_t>(components.size()));
    for (const auto& entry : components) result.pushBack(entry.second.get());
    return result;
}

}  // namespace

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {}

Component* ComponentContainer::get(const std::string& name) const {
    auto found = _components.find(name);
    return found == _components.end() ? nullptr : found->second.get();
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    if (_components.count(component->getName()) != 0) return false;
    _components.emplace(component->getName(), component);
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto found = _components.find(name);
    if (found == _components.end()) return false;
    const RefPtr<Component> component = std::move(found->second);
    _components.erase(found);
    component->onRemove();
    component->setOwner(nullptr);
    return true;
}

bool ComponentContainer::remove(Component* component) {
    return component != nullptr && remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_components.empty()) return;
    std::unordered_map<std::string, RefPtr<Component>> leaving;
    leaving.swap(_components);
    for (auto& entry : leaving) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
    }
    leaving.clear();
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float dt) {
    if (_components.empty()) return;
    // A component may remove the owner from its parent; it must live to the end of the step.
    const RefPtr<Node> owner(_owner);
    Vector<Component*> components = snapshot(_components);
    for (Component* component : components) {
        if (component->getOwner() == owner) component->update(dt);
    }
}

void ComponentContainer::onEnter() {
    Vector<Component*> components = snapshot(_components);
    for (Component* component : components) component->onEnter();
}

void ComponentContainer::onExit() {
    Vector<Component*> components = snapshot(_components);
    for (Component* component : components) component->onExit();
}

}  // namespace engine
