#pragma once
// The components of one node, by name. Made by the node's first addComponent and owned by
// the node, which empties it (removeAll) before deleting it.
//
// The container holds one reference on each component and sets itself as the component's
// owner while it is in. Calls go to the components in the table's own order, which is not
// defined.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/scene/Component.h"

#include <string>
#include <unordered_map>

namespace engine {

class Node;

class ComponentContainer {
  public:
    explicit ComponentContainer(Node* owner);
    // Frees the table only: the owner has already removed the components.
    ~ComponentContainer() = default;

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The component under name, or null.
    Component* get(const std::string& name) const;

    // Adds component under its name (retained), makes it owned and calls its onAdd. False,
    // with nothing changed, when the name is taken or component is null.
    bool add(Component* component);

    // Takes the component under name out: onRemove, no owner, released. False when there is
    // none.
    bool remove(const std::string& name);
    bool remove(Component* component);

    // Removes every component and stops the owner's per-frame update; nothing when empty.
    void removeAll();

    bool isEmpty() const { return _components.empty(); }

    // Steps every component with dt. Components added or removed by an update take effect
    // from the next step; one removed during this step is not stepped after it left.
    void visit(float dt);

    void onEnter();
    void onExit();

  private:
    std::unordered_map<std::string, RefPtr<Component>> _components;
    Node* _owner;  // not retained; owns this
};

}  // namespace engine
