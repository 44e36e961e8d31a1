#pragma once
// The one registry of event listeners and the road every event takes to them.
//
// Listeners are filed under their listener id. Each is ordered either by a fixed non-zero
// priority (lower first) or by its node's place in the drawing order of the running scene
// (front-most first). An event goes to the negative fixed priorities, then the scene-graph
// listeners, then the positive fixed priorities, until a listener stops it. Touch events take
// their own road: one-by-one listeners claim fingers in their began phase, and a swallowing
// listener hides a claimed finger from everyone behind it; all-at-once listeners then get the
// fingers that are left. Scene-graph listeners of touches are asked once per visible camera
// that sees their node, the camera drawn last first.
//
// Callbacks may change the registry while a dispatch runs: additions wait and removals only
// unregister until the outermost dispatch ends, then both are applied.
//
// Ownership: the dispatcher holds one reference to every listener from its registration
// until it is erased from its list. Nodes are never retained: the node tree removes a node's
// listeners (removeEventListenersForTarget) before the node goes away.
//
// Main thread only, no lock; re-entry from callbacks is expected.

#include "engine/core/EventListener.h"
#include "engine/core/EventListenerRegistry.h"
#include "engine/core/RefPtr.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Touch;

class EventDispatcher : public EventListenerRegistry {
  public:
    using ListenerID = EventListener::ListenerID;

    // Ids of event kinds that have no listener kind in this system.
    static const ListenerID MOUSE_LISTENER_ID;       // "__engine_mouse"
    static const ListenerID FOCUS_LISTENER_ID;       // "__engine_focus_event"
    static const ListenerID CONTROLLER_LISTENER_ID;  // "__engine_controller"

    // Empty and disabled; the director enables it when it receives its view.
    EventDispatcher();
    // Removes every listener, internal ids included.
    ~EventDispatcher() override;

    // While disabled, registration and removal work but nothing is delivered.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Registers listener, ordered by node's place in the running scene; it stays paused until
    // the node runs and is paused and resumed with it. Listeners that are not available (see
    // EventListener::checkAvailable) are refused silently; a null node or a listener that is
    // already registered is refused with a log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers listener at a fixed priority (lower first; negative ones come before the
    // scene-graph listeners). Priority 0 is refused with a log line: it marks scene-graph
    // listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) override;
    // Creates a custom listener for eventName, registers it at fixed priority 1 and returns it
    // (autoreleased; the dispatcher keeps it alive).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // Unregisters one listener; nothing for null or a listener the dispatcher does not hold.
    void removeEventListener(EventListener* listener) override;
    // Unregisters the listeners of node, and of its descendants when recursive.
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Unregisters every listener filed under listenerID.
    void removeEventListenersForListenerID(const ListenerID& listenerID);
    // Unregisters every listener except those under the internal ids (coming to foreground,
    // to background, renderer recreated).
    void removeAllEventListeners();

    // Pause and resume the listeners of node (and its descendants when recursive). Resuming
    // also marks the node for re-sorting.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Marks node and its descendants that have listeners: their ids are re-sorted at the next
    // dispatch. The node tree calls it when a z order changes.
    void setDirtyForNode(Node* node);

    // Delivers event synchronously to the listeners of its kind or name.
    void dispatchEvent(Event* event);

    // Whether listenerID has any listener filed (registered or waiting to be erased).
    bool hasEventListener(const ListenerID& listenerID) const;

  private:
    // Dirty bits of a listener id: which of its lists must be sorted again.
    static constexpr unsigned int kDirtyFixedPriority = 1;
    static constexpr unsigned int kDirtySceneGraphPriority = 2;

    using ListenerList = std::vector<EventListener*>;
    // A list whose every entry holds one reference: a registration, filed or waiting.
    using HeldListenerList = std::vector<RefPtr<EventListener>>;

    // The listeners of one id: a list ordered by fixed priority and one ordered by the scene
    // graph, each made on first use.
    class EventListenerVector {
      public:
        bool empty() const;
        // Priority 0 goes to the scene-graph list, any other to the fixed list.
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { _sceneGraphListeners.reset(); }
        void clearFixedListeners() { _fixedListeners.reset(); }

        HeldListenerList* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        HeldListenerList* getSceneGraphPriorityListeners() const {
            return _sceneGraphListeners.get();
        }
        // After a fixed sort: how many listeners at the head of the fixed list are negative.
        std::ptrdiff_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(std::ptrdiff_t index) { _gt0Index = index; }

      private:
        std::unique_ptr<HeldListenerList> _fixedListeners;
        std::unique_ptr<HeldListenerList> _sceneGraphListeners;
        std::ptrdiff_t _gt0Index = 0;
    };

    // A walk's callback: true ends the walk.
    using ListenerCallback = std::function<bool(EventListener*)>;

    // The refusals both add operations share: a listener already registered (logged) and one
    // without the callbacks its kind needs (silent).
    bool acceptsListener(EventListener* listener) const;
    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    // Clears the registered flag, the node and (for one-by-one touch listeners) the claimed
    // touches of a listener that leaves the registry.
    void unregisterListener(EventListener* listener);
    // Puts listener on the pending removals unless it is already there.
    void queuePendingRemoval(EventListener* listener);
    // Unregisters, takes off the pending additions and releases every pending listener that
    // matches.
    void dropPendingAdditions(const std::function<bool(EventListener*)>& matches);
    // Pauses or resumes the listeners of target alone, the filed and the pending ones.
    void setPausedForTarget(Node* target, bool paused);
    EventListenerVector* findListeners(const ListenerID& listenerID) const;

    void setDirty(const ListenerID& listenerID, unsigned int flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const ListenerID& listenerID, Node* rootNode);
    void assignNodePriorities(Node* node, bool isRoot);
    int nodePriority(Node* node) const;

    ListenerID getListenerID(Event* event) const;
    void dispatchTouchEvent(EventTouch* event);
    void walkTouchListeners(EventTouch* event, const std::vector<Touch*>& touches);
    void dropEndedTouchesFromClaims(const std::vector<Touch*>& touches);
    void dispatchEventToListeners(EventListenerVector* listeners, const ListenerCallback& onEvent);
    void dispatchEventToListenersPerCamera(EventListenerVector* listeners,
                                           const ListenerCallback& onEvent);
    // The fixed list's run of negative priorities from *next on, leaving *next after the last
    // listener called; true when a callback ended the walk.
    static bool callNegativeFixedListeners(EventListenerVector* listeners, HeldListenerList* fixed,
                                           size_t* next, const ListenerCallback& onEvent);
    // The fixed list from next to its end (as long as it was when the run began).
    static void callRemainingFixedListeners(HeldListenerList* fixed, size_t next,
                                            const ListenerCallback& onEvent);
    // The after-dispatch step: erases what was removed and adds what waited.
    void updateListeners(Event* event);
    void erasePendingRemovals();

    std::unordered_map<ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<ListenerID, unsigned int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, ListenerList> _nodeListenersMap;  // scene-graph listeners by node
    std::unordered_map<Node*, int> _nodePriorityMap;  // drawing-order numbers of the last sort
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;  // numbering scratch
    HeldListenerList _toAddedListeners;  // waiting for the outermost dispatch to end
    // Unregistered, still in their lists (whose entries hold the references).
    ListenerList _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

}  // namespace engine
