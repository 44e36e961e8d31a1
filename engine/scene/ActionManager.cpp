#include "engine/scene/ActionManager.h"

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/Action.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr size_t kInitialActionCapacity = 4;

}  // namespace

// One target node and its actions.
struct ActionManager::Element {
    std::vector<RefPtr<Action>> actions;  // in the order added
    RefPtr<Node> target;
    // During the target's turn in update: the index and the action being stepped, and
    // whether that action was removed during its own step (update holds it until the step
    // has returned, so it is then neither stopped nor removed a second time).
    ssize_t actionIndex = 0;
    Action* currentAction = nullptr;
    bool currentActionSalvaged = false;
    bool paused = false;
    Element* previous = nullptr;
    Element* next = nullptr;
};

namespace {

// Lets the actions go from the last to the first. Each release may destroy an action whose
// destructor calls back into the manager, so the list is a local one by then.
void releaseLastToFirst(std::vector<RefPtr<Action>> actions) {
    while (!actions.empty()) actions.pop_back();
}

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    while (_firstElement) removeAllActionsFromTarget(_firstElement->target.get());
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
        element->actions.reserve(kInitialActionCapacity);
        element->previous = _lastElement;
        if (_lastElement) {
            _lastElement->next = element;
        } else {
            _firstElement = element;
        }
        _lastElement = element;
        _targets.emplace(target, std::move(made));
    }
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    const auto found = std::find(element->actions.begin(), element->actions.end(), action);
    if (found != element->actions.end()) {
        removeActionAtIndex(found - element->actions.begin(), element);
    }
}

void ActionManager::removeActionAtIndex(ssize_t index, Element* element) {
    // The list's reference is given back last, when leaving goes: the release may destroy
    // the action, and its destructor may call back into the manager.
    const RefPtr<Action> leaving = std::move(element->actions[static_cast<size_t>(index)]);
    element->actions.erase(element->actions.begin() + index);
    if (leaving == element->currentAction) element->currentActionSalvaged = true;
    if (element->actionIndex >= index) --element->actionIndex;
    if (element->actions.empty()) {
        if (element == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteElement(element);
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    Element* element = find(target);
    if (!element) return;
    std::vector<RefPtr<Action>> leaving = std::move(element->actions);
    element->actions.clear();
    if (element->currentAction &&
        std::find(leaving.begin(), leaving.end(), element->currentAction) != leaving.end()) {
        element->currentActionSalvaged = true;
    }
    if (element == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteElement(element);
    }
    // Released after the bookkeeping, for the same reason as a single removal.
    releaseLastToFirst(std::move(leaving));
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
    std::vector<RefPtr<Action>> actions = std::move(element->actions);
    const RefPtr<Node> target = std::move(element->target);
    _targets.erase(target.get());
    releaseLastToFirst(std::move(actions));
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (const RefPtr<Action>& action : element->actions) {
        if (action->getTag() == tag) return action.get();
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? static_cast<ssize_t>(element->actions.size()) : 0;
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
        // The node stays alive for its whole turn, whoever lets go of it meanwhile.
        const RefPtr<Node> served =
            element->paused || element->actions.empty() ? RefPtr<Node>() : element->target;
        // Both the index and the count are read again on every pass: steps add and remove.
        for (element->actionIndex = 0;
             served && element->actionIndex < static_cast<ssize_t>(element->actions.size());
             ++element->actionIndex) {
            stepAction(element, element->actions[static_cast<size_t>(element->actionIndex)], dt);
        }
        _nextTarget = element->next;
        _currentTarget = nullptr;
        if (served && _currentTargetSalvaged && element->actions.empty()) deleteElement(element);
    }
    _currentTarget = nullptr;
    _nextTarget = nullptr;
    _updating = false;
}

void ActionManager::stepAction(Element* element, RefPtr<Action> action, float dt) {
    // action holds its own reference until the step has returned: the step may remove it.
    element->currentAction = action.get();
    element->currentActionSalvaged = false;
    action->step(dt);
    // Stopped while still the current action, so that a removal from inside stop is seen
    // as well.
    const bool finished = !element->currentActionSalvaged && action->isDone();
    if (finished) action->stop();
    const bool removed = element->currentActionSalvaged;
    element->currentAction = nullptr;
    element->currentActionSalvaged = false;
    if (finished && !removed) removeAction(action.get());
}

}  // namespace engine
