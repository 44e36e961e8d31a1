/*
 * Implements the instant actions: step ignores dt and applies update(1), and isDone is true from
 * the start, so a single step completes each one. Every create allocates with new and marks the
 * action autoreleased before returning it, and clone and reverse build fresh actions through
 * create. Show and Hide reverse into each other, RemoveSelf and CallFunc reverse into an equal
 * action, and CallFuncN keeps CallFunc's update and changes only execute.
 */
#include "engine/scene/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {

// The progress an instant action applies: it is complete in its one step.
constexpr float kComplete = 1.0f;

template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

bool ActionInstant::isDone() const { return true; }

// However much time passed, the action applies its whole effect at once, at progress 1.
void ActionInstant::step(float) { update(kComplete); }

// ---- Show, Hide ---------------------------------------------------------------------------

Show* Show::create() { return autoreleased(new Show()); }

Show* Show::clone() const { return create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    // Without a target the update does nothing.
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }

Hide* Hide::clone() const { return create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

// ---- RemoveSelf ---------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    return autoreleased(new RemoveSelf(isNeedCleanUp));
}

RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }

RemoveSelf* RemoveSelf::reverse() const { return create(_isNeedCleanUp); }

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

// ---- CallFunc, CallFuncN ------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc();
    action->_function = func;
    return autoreleased(action);
}

CallFunc* CallFunc::clone() const { return create(_function); }

CallFunc* CallFunc::reverse() const { return clone(); }

// The call goes through the virtual execute, so CallFuncN changes what is called by overriding
// execute alone.
void CallFunc::update(float) { execute(); }

void CallFunc::execute() {
    if (_function) _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new CallFuncN();
    action->_functionN = func;
    return autoreleased(action);
}

// CallFunc::reverse returns clone(), which is virtual, so reversing a CallFuncN also yields a
// CallFuncN with the same function.
CallFuncN* CallFuncN::clone() const { return create(_functionN); }

void CallFuncN::execute() {
    // The target is passed as it stands, null when none is set.
    if (_functionN) _functionN(_target);
}

}  // namespace engine
