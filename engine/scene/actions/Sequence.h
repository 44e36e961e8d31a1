#pragma once
// Two actions one after the other; longer chains nest on the left: (a, b, c) is ((a, b), c).
//
// The sequence runs on its own clock and drives both steps through update alone: the first
// step receives t / split while t is below the split (its share of the duration), the second
// (t - split) / (1 - split) from the split on. A frame that jumps past the split finishes the
// first step (update with 1, then stop) before the second starts, so no step is ever skipped;
// an instant step, done after its one update, is never applied twice. A time into the
// sequence that misses the first step's end only by the rounding of summed frame deltas
// counts as reaching it (engine/core/DueTime.h), so a chained step due at t starts in the
// frame that reaches t, however deep the chain.

#include <initializer_list>

#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
  public:
    // The two steps in order; null (logged) when either is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // A list folded from the left, ending at the first null (callers end it with nullptr).
    // A single action is completed with an ExtraAction; a null first argument gives null.
    // Each argument converts to FiniteTimeAction* here, at the call, so any action type can be
    // passed safely.
    template <typename... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions... rest) {
        return createFromList({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    // The same fold over a vector; null (logged) when it is empty.
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    // The reversed second step, then the reversed first; null when either has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    // Which step received the last update.
    static constexpr int kNoStep = -1;

    Sequence() = default;

    RefPtr<FiniteTimeAction> _actions[2];
    float _split = 0.0f;
    int _last = kNoStep;
};

}  // namespace engine
