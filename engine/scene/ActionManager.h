#pragma once
// The one manager that steps every running action once per frame, before any other
// per-frame update (the director schedules update at the scheduler's system priority).
// Nodes hand it their actions through runAction and reach it through getActionManager.
//
// It keeps, per target node, the node's actions in the order they were added and a paused
// mark. Nodes are served in the order in which they first received an action (since their
// entry was last dropped); a paused node's actions are neither stepped nor dropped. A
// finished action is stopped, then removed; actions removed by a call (removeAction,
// removeAllActionsFromTarget, a node's cleanup) are not stopped.
//
// Ownership: the manager retains each target node and each action while it runs, so a node
// with running actions stays alive even after it left the scene; the node is released when
// its last action ends.
//
// Re-entrance: an action's step may call any of these operations, on any node: remove
// itself, remove other actions, remove every action of a node, add new actions. The action
// being stepped and the node being served stay alive until the step has returned, and a node
// whose actions all went during its own turn is dropped only after that turn (and only when
// nothing was added to it meanwhile). Actions added to the node being served are stepped in
// the same frame when the loop reaches them.
//
// The calls are virtual so tests can watch what nodes ask of it. Main thread only.

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <sys/types.h>

#include <memory>
#include <unordered_map>

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
  public:
    ActionManager();
    ~ActionManager() override;

    // Starts action on target (startWithTarget) and keeps it until it is done. paused marks a
    // target that has no entry yet (a node passes "not running"); an existing entry keeps
    // its mark. Null action or target: logged, nothing done.
    virtual void addAction(Action* action, Node* target, bool paused);
    // Removes the first occurrence of action from its target, without stopping it; nothing
    // for null or an action not running here.
    virtual void removeAction(Action* action);
    // Removes every action of target without stopping them; nothing for null.
    virtual void removeAllActionsFromTarget(Node* target);
    // The earliest-added action of target with that tag, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    // Sets / clears target's paused mark; nothing for a target without actions (its first
    // action then decides).
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // The per-frame step: every action of every unpaused target, once, with dt.
    virtual void update(float dt);

    // How many actions target has (finished ones leave at the end of their step).
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;

  private:
    struct Element;

    Element* find(const Node* target) const;
    void removeActionAtIndex(ssize_t index, Element* element);
    // One action's step in update, then its stop and removal when it is done. The caller's
    // reference is copied in, so the action outlives a removal from inside its own step.
    void stepAction(Element* element, RefPtr<Action> action, float dt);
    // Drops the entry: out of the table first, then its actions (last to first) and its
    // target are released (any release may call back into the manager).
    void deleteElement(Element* element);

    std::unordered_map<const Node*, std::unique_ptr<Element>> _targets;
    // The entries in the order they were added.
    Element* _firstElement = nullptr;
    Element* _lastElement = nullptr;
    // The entry update is serving, whether it lost all its actions during its turn, and the
    // entry it serves next (moved on when that one is dropped meanwhile).
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    Element* _nextTarget = nullptr;
    bool _updating = false;
};

}  // namespace engine
