/*
 * Routes events to listeners filed by listener id. Each id holds an EventListenerVector with a
 * fixed-priority list and a scene-graph list; each list entry holds a reference. Registering while
 * a dispatch runs (_inDispatch > 0) only queues the listener. Removing unregisters it at once, but
 * during a dispatch its entry stays in place and is queued; updateListeners files and erases the
 * queued listeners when the outermost dispatch ends. Sorting is lazy: changes set dirty flags per
 * id, and each dispatch sorts its id first. Listeners are called in this order: negative fixed
 * priorities, then scene-graph listeners front-most first, then the remaining fixed priorities.
 */
#include "engine/scene/EventDispatcher.h"

#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/MainThread.h"
#include "engine/core/Vector.h"
#include "engine/log/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneServices.h"

#include <algorithm>

namespace engine {

namespace {

// The director's running scene; none while no director runs.
Scene* runningScene() {
    // With no services object there is no scene, and callers treat null as having no drawing
    // order.
    const SceneServices* services = SceneServices::get();
    return services ? services->getRunningScene() : nullptr;
}

}  // namespace

// Ids for the event types whose id the dispatcher defines itself; getListenerID maps the event
// types to them.
const EventDispatcher::ListenerID EventDispatcher::MOUSE_LISTENER_ID = "__engine_mouse";
const EventDispatcher::ListenerID EventDispatcher::FOCUS_LISTENER_ID = "__engine_focus_event";
const EventDispatcher::ListenerID EventDispatcher::CONTROLLER_LISTENER_ID = "__engine_controller";

namespace {

constexpr size_t kListenerListCapacity = 100;
constexpr size_t kPendingCapacity = 50;
// Positive, so custom listeners run after the scene-graph listeners of their id.
constexpr int kCustomListenerPriority = 1;

// Listeners under these ids belong to the engine itself and survive removeAllEventListeners.
const char* const kInternalListenerIDs[] = {"event_come_to_foreground", "event_come_to_background",
                                            "event_renderer_recreated"};

// Unregistered listeners still sit in the lists until the dispatch ends; this check keeps them
// from being called.
bool isCallable(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// Counts a dispatch in progress for as long as it is in scope, whichever way it is left.
class DispatchDepth {
  public:
    explicit DispatchDepth(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchDepth() { --_depth; }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;

  private:
    int& _depth;
};

}  // namespace

// ---- EventListenerVector ----

bool EventDispatcher::EventListenerVector::empty() const {
    // A list that was never created counts as empty, since push_back makes the lists only when
    // needed.
    return (!_fixedListeners || _fixedListeners->empty()) &&
           (!_sceneGraphListeners || _sceneGraphListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    // Priority 0 selects the scene-graph list, which is why addEventListenerWithFixedPriority
    // refuses 0.
    std::unique_ptr<HeldListenerList>& list =
        listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = std::make_unique<HeldListenerList>();
        list->reserve(kListenerListCapacity);
    }
    list->emplace_back(listener);
}

// ---- Construction ----

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(kPendingCapacity);
    _toRemovedListeners.reserve(kPendingCapacity);
    // removeAllEventListeners skips the ids in this set.
    for (const char* id : kInternalListenerIDs) _internalCustomListenerIDs.insert(id);
}

EventDispatcher::~EventDispatcher() {
    // Emptied first, so the removeAllEventListeners call below removes the engine's own listeners
    // too.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

// ---- Registration ----

bool EventDispatcher::acceptsListener(EventListener* listener) const {
    // A second registration would file the listener twice, and each entry ends in a release.
    if (listener->isRegistered()) {
        log("EventDispatcher: listener is already registered; second registration refused");
        return false;
    }
    // Only a listener that reports itself available is accepted.
    return listener->checkAvailable();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener) return;
    if (!node) {
        log("EventDispatcher: a scene-graph listener needs a node; listener refused");
        return;
    }
    if (!acceptsListener(listener)) return;
    // The node and priority 0 are set before filing, because push_back chooses the list by
    // priority and forceAddEventListener links the listener to the node.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener,
                                                        int fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; listener "
            "refused");
        return;
    }
    if (!acceptsListener(listener)) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // A fixed-priority listener has no node to be resumed with, so it starts unpaused.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    // The returned listener is also kept alive by the reference its list entry holds. It is null
    // when creation fails.
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener) addEventListenerWithFixedPriority(listener, kCustomListenerPriority);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    // Deferred during a dispatch, so the lists being walked are not changed underneath the walk;
    // updateListeners files the listener after the outermost dispatch.
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.emplace_back(listener);
    }
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const ListenerID& id = listener->getListenerID();
    // operator[] creates the slot for a new id; the vector itself is made on the next line.
    std::unique_ptr<EventListenerVector>& listeners = _listenerMap[id];
    if (!listeners) listeners = std::make_unique<EventListenerVector>();
    listeners->push_back(listener);

    // A fixed-priority listener marks only its fixed list for resorting, and has no node to link.
    if (listener->getFixedPriority() != 0) {
        setDirty(id, kDirtyFixedPriority);
        return;
    }
    setDirty(id, kDirtySceneGraphPriority);
    Node* node = listener->getAssociatedNode();
    associateNodeAndEventListener(node, listener);
    // A listener added to a node that is already running is unpaused, and the node's subtree is
    // marked for resorting.
    if (node->isRunning()) resumeEventListenersForTarget(node);
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    _nodeListenersMap[node].push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    // Nothing happens for a node that has no listeners.
    if (found == _nodeListenersMap.end()) return;
    ListenerList& listeners = found->second;
    auto position = std::find(listeners.begin(), listeners.end(), listener);
    if (position != listeners.end()) listeners.erase(position);
    // The node's entry goes once its last listener leaves, so the map holds only nodes that have
    // listeners, as assignNodePriorities and setDirtyForNode expect.
    if (listeners.empty()) _nodeListenersMap.erase(found);
}

// ---- Removal ----

void EventDispatcher::unregisterListener(EventListener* listener) {
    // A false flag is what isCallable and the sweep in updateListeners go by.
    listener->setRegistered(false);
    if (Node* node = listener->getAssociatedNode()) {
        dissociateNodeAndEventListener(node, listener);
        listener->setAssociatedNode(nullptr);
    }
    // The claimed fingers belong to this registration; kept, they would go stale once the
    // fingers end while the listener is out of the registry.
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    }
}

void EventDispatcher::queuePendingRemoval(EventListener* listener) {
    // Each entry ends in one release, so a listener is queued once however often it is removed.
    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) ==
        _toRemovedListeners.end()) {
        // The list is searched each time, so this costs linear time in the queue length.
        _toRemovedListeners.push_back(listener);
    }
}

EventDispatcher::EventListenerVector* EventDispatcher::findListeners(
    const ListenerID& listenerID) const {
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second.get();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    // Keeps the listener alive until we are done with it, whichever reference goes first.
    const RefPtr<EventListener> holding = listener;

    bool found = false;
    // Unregisters at once in every case. Outside a dispatch the entry is erased here; inside one
    // it stays for the walks and is queued for erasePendingRemovals.
    auto removeFrom = [this, listener](HeldListenerList* list) {
        if (!list) return false;
        auto position = std::find(list->begin(), list->end(), listener);
        if (position == list->end()) return false;
        unregisterListener(listener);
        if (_inDispatch == 0) {
            list->erase(position);
        } else {
            queuePendingRemoval(listener);
        }
        return true;
    };

    // Every id is searched until the listener is found. acceptsListener files a listener only
    // once, so the loop stops at the first hit.
    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        EventListenerVector* listeners = entry->second.get();
        const bool inSceneGraph = removeFrom(listeners->getSceneGraphPriorityListeners());
        // The fixed list is searched only when the listener was not in the scene-graph list, since
        // a listener is in at most one of them.
        const bool inFixed = !inSceneGraph && removeFrom(listeners->getFixedPriorityListeners());
        if (inSceneGraph || inFixed) {
            found = true;
            setDirty(entry->first, inSceneGraph ? kDirtySceneGraphPriority : kDirtyFixedPriority);
        }
        // A walk in progress may hold this vector; emptied entries go after the dispatch.
        if (_inDispatch == 0 && listeners->empty()) {
            // The id's dirty flag goes with its entry, so the two maps keep the same ids.
            _priorityDirtyFlagMap.erase(entry->first);
            entry = _listenerMap.erase(entry);
        } else {
            ++entry;
        }
        if (found) break;
    }

    // Removed, registered again and removed again within one dispatch, the listener is both
    // a stale list entry and a pending addition: the later registration goes too, or it would
    // be filed without a node when the dispatch ends.
    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending != _toAddedListeners.end()) {
        _toAddedListeners.erase(pending);
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // Drops the node's sort number and dirty mark, so a later sort does not read a node that is
    // leaving.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        const ListenerList listeners = found->second;  // removal edits the node's entry
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    // Pending registrations for the node are not in _nodeListenersMap yet, so they are found by
    // their node here.
    dropPendingAdditions(
        [target](EventListener* listener) { return listener->getAssociatedNode() == target; });

    if (recursive) {
        // Goes through the children as they are now; listeners of nodes that have left the tree
        // are not reached.
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const ListenerID& listenerID) {
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second.get();
        // Unlike removeEventListener, this removes every listener in both lists of the id.
        auto removeAll = [this](HeldListenerList* list) {
            if (!list) return;
            for (auto position = list->begin(); position != list->end();) {
                EventListener* listener = position->get();
                unregisterListener(listener);
                if (_inDispatch == 0) {
                    // Released once the list is whole again.
                    const RefPtr<EventListener> leaving = std::move(*position);
                    position = list->erase(position);
                } else {
                    // Queued, so the outermost dispatch erases them whatever id it carried.
                    queuePendingRemoval(listener);
                    ++position;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());
        // The dirty flag is dropped even during a dispatch; the entry then stays unsorted until
        // updateListeners sweeps it.
        _priorityDirtyFlagMap.erase(listenerID);
        // During a dispatch the vector stays, because a walk may hold pointers into it.
        if (_inDispatch == 0) _listenerMap.erase(found);
    }

    dropPendingAdditions(
        [&listenerID](EventListener* listener) { return listener->getListenerID() == listenerID; });
}

// Unregisters each pending listener that matches and releases the pending entry's reference, so it
// is never filed. Listeners already in the lists are untouched.
void EventDispatcher::dropPendingAdditions(const std::function<bool(EventListener*)>& matches) {
    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        if (!matches(pending->get())) {
            ++pending;
            continue;
        }
        unregisterListener(pending->get());
        const RefPtr<EventListener> leaving = std::move(*pending);
        pending = _toAddedListeners.erase(pending);
    }
}

void EventDispatcher::removeAllEventListeners() {
    // The ids are collected first, because removing by id erases entries of the map being walked.
    std::vector<ListenerID> ids;
    bool internalIdPresent = false;
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            internalIdPresent = true;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const ListenerID& id : ids) removeEventListenersForListenerID(id);
    // Outside a dispatch the removed ids have already been erased, so clearing only drops empty
    // leftovers. It is skipped when an internal id must survive.
    if (_inDispatch == 0 && !internalIdPresent) _listenerMap.clear();
}

// ---- Pausing ----

void EventDispatcher::setPausedForTarget(Node* target, bool paused) {
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // Paused by node: listeners of other nodes and fixed-priority ones are unaffected.
        for (EventListener* listener : found->second) listener->setPaused(paused);
    }
    // Pending listeners of the node get the same state, which they keep once filed.
    for (const RefPtr<EventListener>& listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(paused);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true);
    if (recursive) {
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false);
    // Marks the node and its descendants for resorting. The next dispatch turns these marks into
    // scene-graph dirty flags on their ids.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

// ---- Ordering ----

void EventDispatcher::setDirtyForNode(Node* node) {
    // Walks the whole subtree whatever the caller's recursive flag is, marking only nodes that
    // have listeners.
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

void EventDispatcher::setDirty(const ListenerID& listenerID, unsigned int flag) {
    // Flags accumulate, so one sort can cover both kinds of change.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

// Runs at the start of each dispatch. It turns the node marks into dirty flags on the ids of those
// nodes' listeners.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    if (_dirtyNodes.empty()) return;
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end()) continue;
        for (EventListener* listener : found->second)
            setDirty(listener->getListenerID(), kDirtySceneGraphPriority);
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const ListenerID& listenerID) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    // A missing or zero flag means the id's lists are already in order.
    if (found == _priorityDirtyFlagMap.end() || found->second == 0) return;
    const unsigned int flag = found->second;
    // Cleared before sorting, so the rescheduling in the scene-graph branch can set it again.
    found->second = 0;

    if (flag & kDirtyFixedPriority) sortEventListenersOfFixedPriority(listenerID);
    if (flag & kDirtySceneGraphPriority) {
        Node* rootNode = runningScene();
        if (rootNode) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // Without a running scene there is no drawing order yet; try again next dispatch.
            _priorityDirtyFlagMap[listenerID] = kDirtySceneGraphPriority;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const ListenerID& listenerID) {
    EventListenerVector* listeners = findListeners(listenerID);
    if (!listeners) return;
    HeldListenerList* fixed = listeners->getFixedPriorityListeners();
    if (!fixed) return;
    // stable_sort keeps listeners of equal priority in the order they were registered.
    std::stable_sort(fixed->begin(), fixed->end(),
                     [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                         return a->getFixedPriority() < b->getFixedPriority();
                     });
    // Counts the leading negative priorities. For example, [-5, -1, 1, 3] gives 2, so entries 0
    // and 1 run before the scene-graph listeners and entries 2 and 3 after them.
    std::ptrdiff_t negatives = 0;
    while (negatives < static_cast<std::ptrdiff_t>(fixed->size()) &&
           (*fixed)[negatives]->getFixedPriority() < 0) {
        ++negatives;
    }
    listeners->setGt0Index(negatives);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = findListeners(listenerID);
    if (!listeners) return;
    HeldListenerList* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraph) return;

    // Numbers are recomputed from the whole running scene on every scene-graph sort.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    assignNodePriorities(rootNode, true);

    // Front-most (highest number) first; nodes outside the running scene count as 0.
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(),
                     [this](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                         // Nodes with no number (0) sort after every numbered node, because
                         // numbering starts at 1.
                         return nodePriority(a->getAssociatedNode()) >
                                nodePriority(b->getAssociatedNode());
                     });
}

int EventDispatcher::nodePriority(Node* node) const {
    auto found = _nodePriorityMap.find(node);
    return found == _nodePriorityMap.end() ? 0 : found->second;
}

void EventDispatcher::assignNodePriorities(Node* node, bool isRoot) {
    // Sorting the children first makes their order match the drawing order.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const bool hasListeners = _nodeListenersMap.count(node) != 0;

    // Drawing order: children with negative local z, the node itself, then the other children.
    std::ptrdiff_t i = 0;
    // Children with a negative local z are drawn before their parent, so they are numbered first.
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) {
        assignNodePriorities(children.at(i), false);
    }
    // Only nodes with listeners are collected, grouped by global z. Within a group they keep their
    // tree drawing order.
    if (hasListeners) _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    for (; i < children.size(); ++i) assignNodePriorities(children.at(i), false);

    // Only the root call turns the groups into numbers, after the whole tree has been walked.
    if (!isRoot) return;
    // Global z comes first: every node of a higher global z is drawn after, wherever it sits.
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_globalZOrderNodeMap.size());
    for (const auto& group : _globalZOrderNodeMap) globalZOrders.push_back(group.first);
    // Ascending global z, so later-drawn nodes get higher numbers. For example, A and B at global
    // z 0 and C at 5 get 1, 2 and 3, and the sort then calls C, B, A.
    std::sort(globalZOrders.begin(), globalZOrders.end());
    for (float globalZOrder : globalZOrders) {
        for (Node* member : _globalZOrderNodeMap[globalZOrder])
            _nodePriorityMap[member] = ++_nodePriorityIndex;
    }
    // The groups are cleared so the next sort starts empty; the member pointers are not kept.
    _globalZOrderNodeMap.clear();
}

// ---- Dispatching ----

bool EventDispatcher::hasEventListener(const ListenerID& listenerID) const {
    const EventListenerVector* listeners = findListeners(listenerID);
    return listeners && !listeners->empty();
}

EventDispatcher::ListenerID EventDispatcher::getListenerID(Event* event) const {
    switch (event->getType()) {
        case Event::Type::ACCELERATION:
            return EventListenerAcceleration::LISTENER_ID;
        case Event::Type::CUSTOM:
            // Custom events are filed under their own name, which is the id their listeners
            // register with.
            return static_cast<EventCustom*>(event)->getEventName();
        case Event::Type::KEYBOARD:
            return EventListenerKeyboard::LISTENER_ID;
        case Event::Type::MOUSE:
            return MOUSE_LISTENER_ID;
        case Event::Type::FOCUS:
            return FOCUS_LISTENER_ID;
        case Event::Type::GAME_CONTROLLER:
            return CONTROLLER_LISTENER_ID;
        case Event::Type::TOUCH:
            break;  // touches go to both touch ids
    }
    // An empty id, which dispatchTouchEvent never looks up.
    return ListenerID();
}

void EventDispatcher::dispatchEvent(Event* event) {
    assertMainThread("EventDispatcher::dispatchEvent");
    if (!_isEnabled || !event) return;
    // Runs before the depth count rises. Nested dispatches do it too.
    updateDirtyFlagForSceneGraph();
    // The count stays raised until this function returns, the touch path included.
    DispatchDepth depth(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const ListenerID listenerID = getListenerID(event);
    // Only the event's own id is sorted; other ids keep their dirty flags until they are
    // dispatched.
    sortEventListeners(listenerID);
    if (EventListenerVector* listeners = findListeners(listenerID)) {
        // Each listener sees its own node as the current target. Returning the stopped state ends
        // the walk.
        auto onEvent = [event](EventListener* listener) {
            event->setCurrentTarget(listener->getAssociatedNode());
            if (listener->_onEvent) listener->_onEvent(event);
            return event->isStopped();
        };
        // Mouse listeners are called camera by camera, so only listeners whose node the camera
        // shows receive the event.
        if (event->getType() == Event::Type::MOUSE) {
            dispatchEventToListenersPerCamera(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }
    // This runs at every level, but it returns at once unless this is the outermost dispatch.
    updateListeners(event);
}

// The lists are re-read at every step: callbacks may re-sort them (a nested dispatch), but
// nothing is erased from them before the outermost dispatch ends. Both walks take the fixed
// list in two runs around the scene-graph listeners: the negative priorities before, the rest
// after, *next carrying the position from the one run to the other.

bool EventDispatcher::callNegativeFixedListeners(EventListenerVector* listeners,
                                                 HeldListenerList* fixed, size_t* next,
                                                 const ListenerCallback& onEvent) {
    if (!fixed || fixed->empty()) return false;
    // Stops at the first non-negative priority. *next then points at it, or at the listener that
    // stopped the event.
    for (; static_cast<std::ptrdiff_t>(*next) < listeners->getGt0Index() && *next < fixed->size();
         ++*next) {
        EventListener* listener = (*fixed)[*next].get();
        if (isCallable(listener) && onEvent(listener)) return true;
    }
    return false;
}

void EventDispatcher::callRemainingFixedListeners(HeldListenerList* fixed, size_t next,
                                                  const ListenerCallback& onEvent) {
    if (!fixed) return;
    const size_t size = fixed->size();
    // Bounded by both the size at the start of the walk and the current size of the list.
    for (; next < size && next < fixed->size(); ++next) {
        EventListener* listener = (*fixed)[next].get();
        if (isCallable(listener) && onEvent(listener)) return;
    }
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const ListenerCallback& onEvent) {
    HeldListenerList* fixed = listeners->getFixedPriorityListeners();
    HeldListenerList* sceneGraph = listeners->getSceneGraphPriorityListeners();

    size_t next = 0;
    if (callNegativeFixedListeners(listeners, fixed, &next, onEvent)) return;
    if (sceneGraph) {
        // The size is read again at every step, since a nested dispatch may re-sort the list.
        for (size_t k = 0; k < sceneGraph->size(); ++k) {
            EventListener* listener = (*sceneGraph)[k].get();
            if (isCallable(listener) && onEvent(listener)) return;
        }
    }
    callRemainingFixedListeners(fixed, next, onEvent);
}

void EventDispatcher::dispatchEventToListenersPerCamera(EventListenerVector* listeners,
                                                        const ListenerCallback& onEvent) {
    HeldListenerList* fixed = listeners->getFixedPriorityListeners();
    HeldListenerList* sceneGraph = listeners->getSceneGraphPriorityListeners();

    size_t next = 0;
    if (callNegativeFixedListeners(listeners, fixed, &next, onEvent)) return;

    Scene* scene = runningScene();
    if (sceneGraph && scene) {
        // Which listeners can be called is decided once, before the first camera.
        ListenerList callable;
        for (const RefPtr<EventListener>& listener : *sceneGraph) {
            if (isCallable(listener.get())) callable.push_back(listener.get());
        }
        // Retained for the walk: a callback may take a camera out of the scene.
        Vector<Camera*> cameras;
        for (Camera* camera : scene->getCameras()) cameras.pushBack(camera);
        bool stopped = false;
        // Cameras are visited from the last in the scene's list to the first.
        for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera) {
            // An invisible camera gives none of its listeners the event.
            if (!(*camera)->isVisible()) continue;
            // Set for the callbacks, which can read the camera they are called for; cleared after
            // the loop even when the event was stopped.
            Camera::setVisitingCamera(*camera);
            const unsigned short cameraFlag = (*camera)->getCameraFlag();
            for (EventListener* listener : callable) {
                Node* node = listener->getAssociatedNode();
                // The node must be shown by this camera. A listener whose node several cameras
                // show is called once per camera.
                if (!node || (node->getCameraMask() & cameraFlag) == 0) continue;
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        Camera::setVisitingCamera(nullptr);
        // Once a scene-graph listener stops the event, the remaining fixed listeners are not
        // called.
        if (stopped) return;
    }
    callRemainingFixedListeners(fixed, next, onEvent);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    // Both touch ids are sorted even when only one of them has listeners.
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!findListeners(EventListenerTouchOneByOne::LISTENER_ID) &&
        !findListeners(EventListenerTouchAllAtOnce::LISTENER_ID)) {
        return;
    }

    // Copied, so the claim cleanup below uses the same touches the walk saw.
    const std::vector<Touch*> touches = event->getTouches();
    walkTouchListeners(event, touches);

    const EventTouch::EventCode code = event->getEventCode();
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // Claims are cleaned only after an end or a cancel, once the walk has finished.
        dropEndedTouchesFromClaims(touches);
    }
}

void EventDispatcher::walkTouchListeners(EventTouch* event, const std::vector<Touch*>& touches) {
    EventListenerVector* oneByOneListeners = findListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners =
        findListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    const EventTouch::EventCode code = event->getEventCode();

    // A swallowed finger is taken out of what the all-at-once listeners get; only needed when
    // both kinds are present.
    const bool needsMutableSet = oneByOneListeners && allAtOnceListeners;
    // cursor is the position of the current touch in mutableTouches. It does not advance after a
    // swallow, because the erase moves the next touch into place. For [t0, t1, t2] with t1
    // swallowed, t2 is then found at index 1.
    std::vector<Touch*> mutableTouches(touches);
    size_t cursor = 0;

    if (oneByOneListeners) {
        for (Touch* touch : touches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* base) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                // A listener removed earlier in this dispatch is skipped before any callback.
                if (!listener->isRegistered()) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                std::vector<Touch*>& claimed = listener->_claimedTouches;
                bool isClaimed = false;
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // A claim is kept only if the listener is still registered, since removing
                        // it clears its claims.
                        if (isClaimed && listener->isRegistered()) claimed.push_back(touch);
                    }
                } else {
                    // Moves, ends and cancels go only to listeners that claimed the finger when it
                    // began.
                    if (std::find(claimed.begin(), claimed.end(), touch) == claimed.end())
                        return false;
                    isClaimed = true;
                    // True for ENDED and CANCELLED; both give up the claim.
                    const bool ends = code != EventTouch::EventCode::MOVED;
                    const EventListenerTouchOneByOne::TouchCallback& callback =
                        code == EventTouch::EventCode::MOVED   ? listener->onTouchMoved
                        : code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                               : listener->onTouchCancelled;
                    if (callback) callback(touch, event);
                    // The claim is searched again because the callback may have changed the
                    // claimed list.
                    if (ends && listener->isRegistered()) {
                        auto position = std::find(claimed.begin(), claimed.end(), touch);
                        if (position != claimed.end()) claimed.erase(position);
                    }
                }

                // A stop ends the whole touch dispatch, so the post-dispatch bookkeeping runs
                // here. The walk then returns without calling it again.
                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }
                // Returning true ends this touch's camera walk, so later one-by-one listeners do
                // not receive the touch.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet && cursor < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() +
                                             static_cast<std::ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchEventToListenersPerCamera(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) return;
            // An unswallowed touch stays in mutableTouches, so the cursor moves past it.
            if (!isSwallowed) ++cursor;
        }
    }

    // Skipped when every touch was swallowed.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* base) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!listener->isRegistered()) return false;
            event->setCurrentTarget(listener->getAssociatedNode());
            const EventListenerTouchAllAtOnce::TouchesCallback& callback =
                code == EventTouch::EventCode::BEGAN   ? listener->onTouchesBegan
                : code == EventTouch::EventCode::MOVED ? listener->onTouchesMoved
                : code == EventTouch::EventCode::ENDED ? listener->onTouchesEnded
                                                       : listener->onTouchesCancelled;
            // Receives only the touches that no one-by-one listener swallowed.
            if (callback) callback(mutableTouches, event);
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchEventToListenersPerCamera(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) return;
    }

    // Reached only when no listener stopped the event.
    updateListeners(event);
}

void EventDispatcher::dropEndedTouchesFromClaims(const std::vector<Touch*>& touches) {
    // A listener that was disabled or paused while holding a finger was not asked about its
    // end; its claim must not outlive the finger, or a later finger allocated at the same
    // address would count as claimed.
    auto drop = [&touches](const RefPtr<EventListener>& base) {
        // Only one-by-one listeners hold claims; others in the list are left alone.
        if (base->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) return;
        std::vector<Touch*>& claimed =
            static_cast<EventListenerTouchOneByOne*>(base.get())->_claimedTouches;
        claimed.erase(std::remove_if(claimed.begin(), claimed.end(),
                                     [&touches](Touch* touch) {
                                         return std::find(touches.begin(), touches.end(), touch) !=
                                                touches.end();
                                     }),
                      claimed.end());
    };
    if (EventListenerVector* listeners = findListeners(EventListenerTouchOneByOne::LISTENER_ID)) {
        if (HeldListenerList* list = listeners->getSceneGraphPriorityListeners())
            std::for_each(list->begin(), list->end(), drop);
        if (HeldListenerList* list = listeners->getFixedPriorityListeners())
            std::for_each(list->begin(), list->end(), drop);
    }
    // Pending registrations can hold claims too, made before they were queued again.
    std::for_each(_toAddedListeners.begin(), _toAddedListeners.end(), drop);
}

// ---- After a dispatch ----

void EventDispatcher::updateListeners(Event* event) {
    // Only the outermost dispatch tidies; nested ones leave every entry in place.
    if (_inDispatch > 1) return;

    // Erases the unregistered entries of the ids this event used. An erased entry also leaves the
    // removal queue, so erasePendingRemovals does not search for it. Lists that end up empty are
    // dropped, so the vector's empty() can become true.
    auto eraseUnregistered = [this](const ListenerID& listenerID) {
        EventListenerVector* listeners = findListeners(listenerID);
        if (!listeners) return;
        auto sweep = [this](HeldListenerList* list) {
            for (auto position = list->begin(); position != list->end();) {
                if ((*position)->isRegistered()) {
                    ++position;
                    continue;
                }
                const RefPtr<EventListener> leaving = std::move(*position);
                position = list->erase(position);
                auto pending = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(),
                                         leaving.get());
                if (pending != _toRemovedListeners.end()) _toRemovedListeners.erase(pending);
            }
        };
        if (HeldListenerList* list = listeners->getSceneGraphPriorityListeners()) {
            sweep(list);
            if (list->empty()) listeners->clearSceneGraphListeners();
        }
        if (HeldListenerList* list = listeners->getFixedPriorityListeners()) {
            sweep(list);
            if (list->empty()) listeners->clearFixedListeners();
        }
    };

    // A touch dispatch used both touch ids, so both are swept.
    if (event->getType() == Event::Type::TOUCH) {
        eraseUnregistered(EventListenerTouchOneByOne::LISTENER_ID);
        eraseUnregistered(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        eraseUnregistered(getListenerID(event));
    }

    // Drops every id left with no listeners, along with its dirty flag.
    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        if (entry->second->empty()) {
            _priorityDirtyFlagMap.erase(entry->first);
            entry = _listenerMap.erase(entry);
        } else {
            ++entry;
        }
    }

    if (!_toAddedListeners.empty()) {
        HeldListenerList added;
        // The queue is emptied before filing, so what is filed is exactly the listeners queued
        // during the dispatch.
        added.swap(_toAddedListeners);
        _toAddedListeners.reserve(kPendingCapacity);
        // Filed now; forceAddEventListener marks their ids dirty, so the next dispatch sorts them
        // in.
        for (const RefPtr<EventListener>& listener : added) forceAddEventListener(listener.get());
    }

    // Removals queued under other ids than this event's are erased here.
    if (!_toRemovedListeners.empty()) erasePendingRemovals();
}

void EventDispatcher::erasePendingRemovals() {
    // Looked up by the listener's own id. An entry already erased, by the sweep or by a removal by
    // id, is simply not found.
    for (EventListener* listener : _toRemovedListeners) {
        EventListenerVector* listeners = findListeners(listener->getListenerID());
        if (!listeners) continue;
        // The entry's reference, taken out of the list; released at the end of the pass.
        auto takeFrom = [listener](HeldListenerList* list) {
            RefPtr<EventListener> taken;
            if (!list) return taken;
            auto position = std::find(list->begin(), list->end(), listener);
            if (position == list->end()) return taken;
            taken = std::move(*position);
            list->erase(position);
            return taken;
        };
        // The scene-graph list is searched first; the fixed list only when the listener was not
        // there. A list emptied by the removal is dropped.
        RefPtr<EventListener> taken = takeFrom(listeners->getSceneGraphPriorityListeners());
        if (taken) {
            if (listeners->getSceneGraphPriorityListeners()->empty())
                listeners->clearSceneGraphListeners();
        } else if ((taken = takeFrom(listeners->getFixedPriorityListeners()))) {
            if (listeners->getFixedPriorityListeners()->empty()) listeners->clearFixedListeners();
        }
    }
    // Each queued listener has now been erased from its list or was already gone.
    _toRemovedListeners.clear();
}

}  // namespace engine
