#pragma once
// The receiving end of events: the callbacks of one kind of event plus the bookkeeping the
// event dispatcher needs (registration, priority, attached node, paused and enabled switches).
//
// A listener starts unregistered, paused and enabled. Registration with the dispatcher sets
// the priority and the node; a fixed-priority registration unpauses it at once, a scene-graph
// one when its node runs. The dispatcher calls a listener only while it is enabled, not paused
// and registered, and holds one reference from registration until it erases the listener.
// Main thread only.

#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace engine {

class Event;
class Node;

class EventListener : public Ref {
  public:
    // The values are fixed; 0, 4, 6 and 7 belong to no listener kind here.
    enum class Type {
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        ACCELERATION = 5,
        CUSTOM = 8,
    };

    // The event stream a listener belongs to; the dispatcher files listeners under it.
    using ListenerID = std::string;

    ~EventListener() override = default;

    // Whether the callbacks the kind needs are set; the dispatcher refuses listeners that
    // are not available.
    virtual bool checkAvailable();

    // A fresh copy of the callbacks: unregistered, paused, enabled, with no node or priority.
    virtual EventListener* clone() = 0;

    // The owner's switch.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Kept by the dispatcher.
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _isRegistered; }
    int getFixedPriority() const { return _fixedPriority; }  // 0: ordered by its node
    Node* getAssociatedNode() const { return _node; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

  protected:
    EventListener() = default;

    // Stores the callback, the type and the id: unregistered, paused, enabled. Never fails.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    // Called by the dispatcher for every event that is not a touch event.
    std::function<void(Event*)> _onEvent;

  private:
    friend class EventDispatcher;

    void setPaused(bool paused) { _paused = paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }

    Type _type = Type::CUSTOM;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;  // not retained; the node removes its listeners before it goes
    bool _paused = true;
    bool _isEnabled = true;
};

}  // namespace engine
