/*
 * Sequence holds two retained steps. Every factory folds its inputs into nested two-step sequences
 * through createWithTwoActions. startWithTarget computes the first step's share of the duration.
 * update maps the sequence's progress onto the step it falls in, finishing or rewinding the other
 * step as needed. stop stops only the step driven last.
 */
#include "engine/scene/actions/Sequence.h"

#include "engine/core/DueTime.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr int kFirst = 0;
constexpr int kSecond = 1;

}  // namespace

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        log("Sequence: cannot be made from a null action");
        return nullptr;
    }
    auto* sequence = new Sequence();
    // The duration is the sum of the two, so a chain lasts the total of all its steps.
    sequence->initWithDuration(first->getDuration() + second->getDuration());
    sequence->_actions[kFirst] = first;
    sequence->_actions[kSecond] = second;
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> actions) {
    auto it = actions.begin();
    FiniteTimeAction* first = *it;
    if (!first) return nullptr;
    ++it;
    if (it == actions.end() || !*it) return createWithTwoActions(first, ExtraAction::create());
    FiniteTimeAction* result = first;
    // Example: (a, b, c, nullptr) gives ((a, b), c). The cast below holds because at least one
    // fold step ran.
    for (; it != actions.end() && *it; ++it) result = createWithTwoActions(result, *it);
    return static_cast<Sequence*>(result);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        log("Sequence: cannot be made from no action");
        return nullptr;
    }
    // A lone action is paired with ExtraAction::create(), as in the list form.
    if (actions.size() == 1) return createWithTwoActions(actions.front(), ExtraAction::create());
    FiniteTimeAction* result = actions.front();
    for (std::ptrdiff_t i = 1; i < actions.size(); ++i) {
        result = createWithTwoActions(result, actions.at(i));
    }
    return static_cast<Sequence*>(result);
}

Sequence* Sequence::clone() const {
    return createWithTwoActions(_actions[kFirst]->clone(), _actions[kSecond]->clone());
}

Sequence* Sequence::reverse() const {
    // Both steps are reversed and swapped: the old second step runs first.
    FiniteTimeAction* second = _actions[kSecond]->reverse();
    FiniteTimeAction* first = _actions[kFirst]->reverse();
    if (!second || !first) {
        log("Sequence: cannot reverse a step that has no reverse");
        return nullptr;
    }
    return createWithTwoActions(second, first);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Example: first step 1 s, second 3 s, duration 4, so the split is 0.25.
    _split = _actions[kFirst]->getDuration() / _duration;
    // No step has run yet, so the first update always starts one.
    _last = kNoStep;
}

void Sequence::stop() {
    if (_last != kNoStep) _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // A split missed by the rounding of the summed frame deltas counts as reached: the time
    // into the sequence is measured against the first step's duration.
    const bool splitReached =
        _duration > 0.0f &&
        isDueTimeReached(static_cast<double>(t) * _duration, _actions[kFirst]->getDuration());
    int found;
    float newT;
    // With split 0.25, t = 0.1 gives the first step 0.4, and t = 0.5 gives the second (0.5 − 0.25)
    // / 0.75 ≈ 0.333. When a step has no share of the time (split 0 or 1), it gets 1 directly
    // instead of dividing by zero.
    if (t < _split && !splitReached) {
        found = kFirst;
        newT = _split == 0.0f ? 1.0f : t / _split;
    } else {
        found = kSecond;
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
        // Reached by rounding: the second step starts at its beginning, not just before it.
        if (newT < 0.0f && t < _split) newT = 0.0f;
    }

    if (found == kSecond) {
        if (_last == kNoStep) {
            // The whole first step fell inside one frame: it still runs, completely.
            _actions[kFirst]->startWithTarget(_target);
            _actions[kFirst]->update(1.0f);
            _actions[kFirst]->stop();
        } else if (_last == kFirst) {
            _actions[kFirst]->update(1.0f);
            _actions[kFirst]->stop();
        }
    } else if (_last == kSecond) {
        // Time ran backwards across the split (an ease can do that).
        _actions[kSecond]->update(0.0f);
        _actions[kSecond]->stop();
    }

    // A finished current step is not updated again, for example an instant step after its one
    // update.
    if (found == _last && _actions[found]->isDone()) return;
    // Switching steps, in either direction, restarts the step that takes over.
    if (found != _last) _actions[found]->startWithTarget(_target);
    _actions[found]->update(newT);
    _last = found;
}

}  // namespace engine
