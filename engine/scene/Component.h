#pragma once
// A named piece of behaviour attached to a node. The node keeps its components in a
// ComponentContainer and passes its enter and exit notifications and its per-frame update
// on to them. Subclasses override the hooks; in the base class they do nothing.
//
// The owner is not retained: the container clears it when the component leaves.
//
// Main thread only.

#include "engine/core/Ref.h"

#include <string>

namespace engine {

class Node;

class Component : public Ref {
  public:
    // A new autoreleased component; null when it cannot be allocated or init fails.
    static Component* create();

    ~Component() override = default;

    virtual bool init() { return true; }

    // Stored for subclasses; the container steps disabled components too.
    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    // The key in the owner's container: set it before adding the component.
    const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }

    Node* getOwner() const { return _owner; }
    virtual void setOwner(Node* owner) { _owner = owner; }

    // Called once per frame with the owner's delta time while the owner is running.
    virtual void update(float dt);
    virtual void onEnter();
    virtual void onExit();
    // Called after the component joins / before it leaves a container.
    virtual void onAdd();
    virtual void onRemove();

  protected:
    Component() = default;

    Node* _owner = nullptr;  // not retained
    std::string _name;
    bool _enabled = true;
};

}  // namespace engine
