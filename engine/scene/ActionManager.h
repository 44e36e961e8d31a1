#pragma once
// The one manager that steps every running action once per frame, before any other
// per-frame update; nodes hand it their actions through runAction.
//
// INTERIM: only the calls a node makes are declared here, and until actions exist the
// manager keeps nothing and steps nothing (every lookup finds no action). The full manager,
// with its table of targets and the per-frame step, replaces this class under the same
// names. The calls are virtual so tests can watch what nodes ask of it.
//
// Main thread only.

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
  public:
    ActionManager() = default;
    ~ActionManager() override = default;

    // Starts action on target; paused marks a target that is not running.
    virtual void addAction(Action* action, Node* target, bool paused);
    // Removes action without stopping it; nothing for null.
    virtual void removeAction(Action* action);
    // Removes every action of target without stopping them; nothing for null.
    virtual void removeAllActionsFromTarget(Node* target);
    // The first action of target with that tag, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // The per-frame step.
    virtual void update(float dt);
};

}  // namespace engine
