#pragma once
// Restarts an interval action every time it finishes, for ever. The time by which a frame
// overshot the end of one cycle is carried into the next, so a loop keeps its rhythm however
// the frames fall; at most one restart happens per frame.
//
// It is never done: it ends when it is removed, and removal leaves the inner action as it
// was (started, with its target).

#include "engine/core/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class RepeatForever : public ActionInterval {
  public:
    // Null (logged) for a null inner action.
    static RepeatForever* create(ActionInterval* inner);

    RepeatForever* clone() const override;
    // The repeat of the inner action's reverse; null when it has none.
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return _inner.get(); }

  private:
    RepeatForever() = default;

    RefPtr<ActionInterval> _inner;
};

}  // namespace engine
