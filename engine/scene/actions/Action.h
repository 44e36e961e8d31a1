#pragma once
// The root of every action: something that changes a node over time.
//
// The action manager starts an action on a node (startWithTarget), steps it once per frame
// with the frame's delta time (step), asks after each step whether it is done (isDone), and
// stops it (stop) when it is. step turns time into a progress value and hands it to update,
// which makes the change. Containers (sequences, repeats, eases) drive their inner actions
// through the same calls, sometimes through update alone.
//
// An action never owns its target: whoever runs it keeps the node alive (the manager
// retains both). clone and reverse return new autoreleased actions; reverse is null for
// actions that have no reverse. One action object runs on one target at a time; after it
// stopped, startWithTarget re-arms it.
//
// Main thread only.

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>

namespace engine {

class Node;

class Action : public Ref, public Clonable {
  public:
    // The tag of an action nobody tagged.
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    // "<Action | Tag = n", without a closing bracket; every action class keeps this text.
    virtual std::string getDescription() const;

    // Null here: every concrete action makes its own copy.
    Action* clone() const override;
    // Null here and for every action without a reverse.
    virtual Action* reverse() const;

    // Whether the action has finished; the base is done at once.
    virtual bool isDone() const;
    // Binds the action to target (both the current and the first target).
    virtual void startWithTarget(Node* target);
    // Unbinds the current target; the first target stays for the manager's lookups.
    virtual void stop();
    // One frame of dt seconds; nothing here.
    virtual void step(float dt);
    // Applies progress t (0 at the start, 1 at the end); nothing here.
    virtual void update(float t);

    // The node being changed: null before the start and after stop.
    Node* getTarget() const { return _target; }
    // The node given to the most recent startWithTarget, kept after stop.
    Node* getOriginalTarget() const { return _originalTarget; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Spare bits for callers; nothing in the engine reads them.
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

  protected:
    Action() = default;

    Node* _originalTarget = nullptr;  // not owned
    Node* _target = nullptr;          // not owned
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

}  // namespace engine
