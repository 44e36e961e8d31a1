#pragma once
// Instant actions: they complete in the single step after their start. The family shares
// this file: the base, the visibility switches, self-removal and the call-backs.
//
// An instant action run directly on a node takes effect in the first frame after it is
// added and is stopped and dropped by the manager in that frame. In a sequence it takes
// effect when the sequence reaches it and, being done after its one update, never twice.

#include "engine/scene/actions/FiniteTimeAction.h"

#include <functional>

namespace engine {

class ActionInstant : public FiniteTimeAction {
  public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }

    // Always done, even before the start.
    bool isDone() const override;
    // Ignores dt: update with 1.
    void step(float dt) override;

  protected:
    ActionInstant() = default;
};

// Makes the target visible.
class Show : public ActionInstant {
  public:
    static Show* create();

    Show* clone() const override;
    // A Hide.
    ActionInstant* reverse() const override;
    void update(float t) override;

  private:
    Show() = default;
};

// Makes the target invisible.
class Hide : public ActionInstant {
  public:
    static Hide* create();

    Hide* clone() const override;
    // A Show.
    ActionInstant* reverse() const override;
    void update(float t) override;

  private:
    Hide() = default;
};

// Removes the target from its parent; with cleanup also drops the target's actions and
// scheduled callbacks (this action among them: the manager keeps it alive until its step
// returns).
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool isNeedCleanUp = true);

    RemoveSelf* clone() const override;
    // The same removal.
    RemoveSelf* reverse() const override;
    void update(float t) override;

  private:
    explicit RemoveSelf(bool isNeedCleanUp) : _isNeedCleanUp(isNeedCleanUp) {}

    bool _isNeedCleanUp;
};

// Calls a function without arguments. An empty function makes an action that does nothing.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(const std::function<void()>& func);

    CallFunc* clone() const override;
    // The same call (a clone).
    CallFunc* reverse() const override;
    void update(float t) override;

    // Calls the stored function, when there is one.
    virtual void execute();

  protected:
    CallFunc() = default;

  private:
    std::function<void()> _function;
};

// Calls a function with the node the action runs on.
class CallFuncN : public CallFunc {
  public:
    static CallFuncN* create(const std::function<void(Node*)>& func);

    CallFuncN* clone() const override;
    void execute() override;

  private:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

}  // namespace engine
