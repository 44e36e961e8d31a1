#include "engine/scene/ActionManager.h"

#include "engine/core/refArray.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/Action.h"

namespace engine {

namespace {

constexpr ssize_t kInitialActionCapacity = 4;

ssize_t countOf(const refArray* actions) { return actions ? actions->count : 0; }

}  // namespace

// One target node and its actions.
struct ActionManager::Element {
    refArray* actions = nullptr;  // in the order added; each retained; null until needed
    Node* target = nullptr;       // retained
    // During the target's turn in update: the index and the action being stepped, and
    // whether that action was removed during its own step (it then holds an extra reference
    // until the step returns).
    ssize_t actionIndex = 0;
    Action* currentAction = nullptr;
    bool currentActionSalvaged = false;
    bool paused = false;
    Element* previous = nullptr;
    Element* next = nullptr;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    while (_firstElement) removeAllActionsFromTarget(_firstElement->target);
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto found = _targets.find(target);
    return found == _targets.end() ? nullptr : found->second.get();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager: refused to add a null action or target");
        return;
    }
    Element* element = find(target);
    if (!element) {
        auto made = std::make_unique<Element>();
        element = made.get();
        element->paused = paused;
        element->target = target;
        target->retain();
        element->previous = _lastElement;
        if (_lastElement) {
            _lastElement->next = element;
        } else {
            _firstElement = element;
        }
        _lastElement = element;
        _targets.emplace(target, std::move(made));
    }
    if (!element->actions) element->actions = refArrayNew(kInitialActionCapacity);
    if (!element->actions) {
        log("ActionManager: no memory for the actions of a node");
        return;
    }
    refArrayAppendObjectWithResize(element->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element || !element->actions) return;
    const ssize_t index = refArrayGetIndexOfObject(element->actions, action);
    if (index >= 0) removeActionAtIndex(index, element);
}

void ActionManager::removeActionAtIndex(ssize_t index, Element* element) {
    Action* action = static_cast<Action*>(element->actions->elements[index]);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();
        element->currentActionSalvaged = true;
    }
    // The array's reference is given back last: the release may destroy the action, and its
    // destructor may call back into the manager.
    refArrayRemoveObjectAtIndex(element->actions, index, false);
    if (element->actionIndex >= index) --element->actionIndex;
    if (element->actions->count == 0) {
        if (element == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteElement(element);
        }
    }
    action->release();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    Element* element = find(target);
    if (!element) return;
    refArray* leaving = element->actions;
    element->actions = nullptr;
    if (leaving && element->currentAction && !element->currentActionSalvaged &&
        refArrayContainsObject(leaving, element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteElement(element);
    }
    // Released after the bookkeeping, for the same reason as a single removal.
    refArrayFree(leaving);
}

void ActionManager::deleteElement(Element* element) {
    if (element == _nextTarget) _nextTarget = element->next;
    if (element->previous) {
        element->previous->next = element->next;
    } else {
        _firstElement = element->next;
    }
    if (element->next) {
        element->next->previous = element->previous;
    } else {
        _lastElement = element->previous;
    }
    refArray* actions = element->actions;
    Node* target = element->target;
    _targets.erase(target);
    refArrayFree(actions);
    target->release();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element || !element->actions) return nullptr;
    for (ssize_t i = 0; i < element->actions->count; ++i) {
        auto* action = static_cast<Action*>(element->actions->elements[i]);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? countOf(element->actions) : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    if (_updating) {
        log("ActionManager: refused a nested update");
        return;
    }
    _updating = true;
    for (Element* element = _firstElement; element; element = _nextTarget) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        const bool served = !element->paused && countOf(element->actions) > 0;
        // Both the index and the count are read again on every pass: steps add and remove.
        for (element->actionIndex = 0; served && element->actionIndex < countOf(element->actions);
             ++element->actionIndex) {
            Action* action = static_cast<Action*>(element->actions->elements[element->actionIndex]);
            if (!action) continue;
            element->currentAction = action;
            element->currentActionSalvaged = false;
            action->step(dt);
            // Stopped while still the current action, so that a removal from inside stop
            // salvages it as well.
            const bool finished = !element->currentActionSalvaged && action->isDone();
            if (finished) action->stop();
            element->currentAction = nullptr;
            if (element->currentActionSalvaged) {
                // Removed during its own step: only the extra reference keeps it.
                action->release();
            } else if (finished) {
                removeAction(action);
            }
        }
        _nextTarget = element->next;
        _currentTarget = nullptr;
        if (served && _currentTargetSalvaged && countOf(element->actions) == 0) {
            deleteElement(element);
        }
    }
    _currentTarget = nullptr;
    _nextTarget = nullptr;
    _updating = false;
}

}  // namespace engine
