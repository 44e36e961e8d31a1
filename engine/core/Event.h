#pragma once
// The base of every event the event dispatcher carries: its kind, whether a listener has
// stopped it, and the node of the listener being called.
//
// Events are short-lived: a source builds one (or reuses one it keeps), hands it to
// EventDispatcher::dispatchEvent and is done with it when that call returns. Main thread only.

#include "engine/core/Ref.h"

namespace engine {

class Node;

class Event : public Ref {
  public:
    // The values are fixed: listener ids and the dispatcher's routing depend on them.
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,  // no source and no listener kind in this system
        FOCUS = 4,
        GAME_CONTROLLER = 5,  // no source and no listener kind in this system
        CUSTOM = 6,
    };

    explicit Event(Type type) : _type(type) {}
    ~Event() override = default;

    Type getType() const { return _type; }

    // Ends the dispatcher's walk over listeners once the current callback returns.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node the listener being called is attached to; null for fixed-priority listeners.
    // Set by the dispatcher; not retained.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

  private:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace engine
