#pragma once
// The timelines of one scene document and what the reader records for them: the sequences,
// each animated node's tracks per timeline, the base values and objects of animated
// properties, the document's root and the container size of nodes without a parent. After a
// read it is the user object of the document's root, which keeps it alive.
//
// Playing a timeline stops what runs on the document's nodes, puts every animated property at
// its first keyframe (or back at its base value when the timeline leaves it alone), runs one
// action sequence per track and, on the root, the callback and sound channels and the
// completion step. Main thread only.
//
// The manager never holds its root: the root holds the manager (as user object) and its own
// destruction stops its actions, so the manager's destructor leaves the root alone.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/Vector.h"
#include "engine/scene/actions/FiniteTimeAction.h"
#include "engine/scenefile/SceneSequence.h"

namespace engine {
class ActionInterval;
class Node;
}  // namespace engine

namespace scenefile {

// A node's tracks: sequence id to (property name to track).
using SceneNodeTimelines =
    std::unordered_map<int, engine::Map<std::string, SceneSequenceProperty*>>;

class SceneKeyframe;

// Told when a timeline of the document completes.
class SceneAnimationManagerDelegate {
  public:
    virtual ~SceneAnimationManagerDelegate() = default;
    virtual void onSequenceCompleted(const char* name) = 0;
};

// Called on a completion target after each completed timeline.
using AnimationCompleteHandler = void (engine::Ref::*)();

class SceneAnimationManager : public engine::Ref {
  public:
    SceneAnimationManager() { init(); }
    ~SceneAnimationManager() override;
    // Clears the completion target and handler.
    virtual bool init();

    bool isScriptControlled() const { return _scriptControlled; }
    void setScriptControlled(bool scriptControlled) { _scriptControlled = scriptControlled; }

    // The document's owner, target of owner callbacks; not retained.
    engine::Ref* getOwner() const { return _owner; }
    void setOwner(engine::Ref* owner) { _owner = owner; }

    engine::Vector<SceneSequence*>& getSequences() { return _sequences; }
    // The sequence with that id, or null.
    SceneSequence* getSequence(int sequenceId) const;

    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
    void setAutoPlaySequenceId(int sequenceId) { _autoPlaySequenceId = sequenceId; }

    // The document's first node; not retained.
    engine::Node* getRootNode() const { return _rootNode; }
    void setRootNode(engine::Node* rootNode) { _rootNode = rootNode; }

    void setRootContainerSize(const engine::Size& size) { _rootContainerSize = size; }
    const engine::Size& getRootContainerSize() const { return _rootContainerSize; }
    // The node's content size, or the root container size for a null node.
    engine::Size getContainerSize(engine::Node* node) const;

    // Stores a copy of the node's tracks, replacing what it had.
    void addNode(engine::Node* node, const SceneNodeTimelines& timelines);
    // The node's tracks, or null.
    const SceneNodeTimelines* getNodeTimelines(engine::Node* node) const;

    void setBaseValue(const engine::Value& value, engine::Node* node, const std::string& name);
    // The base value, or the NONE value.
    const engine::Value& getBaseValue(engine::Node* node, const std::string& name) const;
    void setObject(engine::Ref* object, engine::Node* node, const std::string& name);
    engine::Ref* getObject(engine::Node* node, const std::string& name) const;

    // Moves the base values, objects and tracks held for `from` to `to` (replacing what `to`
    // had); `from` keeps none.
    void moveAnimationsFromNode(engine::Node* from, engine::Node* to);

    // Plays the timeline with that id; a tween above 0 blends into its first frames over that
    // many seconds. An id that names no timeline changes nothing and answers false.
    bool runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
    // The completion step: starts the chained timeline (tween 0), then tells the delegate,
    // then the completion target.
    void sequenceCompleted();
    SceneSequence* getRunningSequence() const { return _runningSequence; }
    const std::string& getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }

    // Takes the new delegate in place of the old; one that is a Ref is retained while set.
    void setDelegate(SceneAnimationManagerDelegate* delegate);
    SceneAnimationManagerDelegate* getDelegate() const { return _delegate; }
    // The target (retained) and handler called after each completed timeline.
    void setAnimationCompletedCallback(engine::Ref* target, AnimationCompleteHandler handler);

    // Call actions for callback keyframes of script-controlled documents, under
    // "<target type>:<name>".
    engine::Map<std::string, engine::FiniteTimeAction*>& getKeyframeCallFuncs() {
        return _keyframeCallFuncs;
    }

    // The steps of playing, open to the loaders and tests.
    void setFirstFrame(engine::Node* node, SceneSequenceProperty* track, float tweenDuration);
    void runAction(engine::Node* node, SceneSequenceProperty* track, float tweenDuration);
    // The action of one keyframe segment (from k0, null meaning time 0, to k1); null for a
    // property no action animates.
    engine::ActionInterval* getAction(SceneKeyframe* k0, SceneKeyframe* k1,
                                      const std::string& propertyName, engine::Node* node);
    // The segment's action wrapped in the ease of the easing type.
    engine::ActionInterval* getEaseAction(engine::ActionInterval* action, int easingType,
                                          float easingOpt);
    void setAnimatedProperty(const std::string& propertyName, engine::Node* node,
                             const engine::Value& value, engine::Ref* object, float tweenDuration);
    engine::FiniteTimeAction* actionForCallbackChannel(SceneSequenceProperty* channel);
    engine::FiniteTimeAction* actionForSoundChannel(SceneSequenceProperty* channel);

    // What a script-controlled document records instead of binding. The nodes are the
    // document's own and are not retained: the root, which holds this manager, may be one of
    // them, and holding it here would keep both alive for ever.
    engine::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
    std::vector<engine::Node*>& getDocumentOutletNodes() { return _documentOutletNodes; }
    engine::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
    std::vector<engine::Node*>& getDocumentCallbackNodes() { return _documentCallbackNodes; }
    engine::ValueVector& getDocumentCallbackControlEvents() {
        return _documentCallbackControlEvents;
    }
    engine::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }
    const std::string& getDocumentControllerName() const { return _documentControllerName; }
    void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }

  private:
    bool _scriptControlled = false;
    engine::Ref* _owner = nullptr;  // not retained
    engine::Vector<SceneSequence*> _sequences;
    std::unordered_map<engine::Node*, SceneNodeTimelines> _nodeSequences;
    std::unordered_map<engine::Node*, std::unordered_map<std::string, engine::Value>> _baseValues;
    std::unordered_map<engine::Node*, std::unordered_map<std::string, engine::RefPtr<engine::Ref>>>
        _objects;  // the objects retained; a null object is kept as an entry
    int _autoPlaySequenceId = 0;
    engine::Node* _rootNode = nullptr;  // not retained
    engine::Size _rootContainerSize;
    SceneSequence* _runningSequence = nullptr;  // not retained; held by _sequences
    engine::ValueVector _documentOutletNames;
    std::vector<engine::Node*> _documentOutletNodes;  // not retained
    engine::ValueVector _documentCallbackNames;
    std::vector<engine::Node*> _documentCallbackNodes;  // not retained
    engine::ValueVector _documentCallbackControlEvents;
    engine::ValueVector _keyframeCallbacks;
    std::string _documentControllerName;
    engine::Map<std::string, engine::FiniteTimeAction*> _keyframeCallFuncs;
    std::string _lastCompletedSequenceName;
    SceneAnimationManagerDelegate* _delegate = nullptr;
    engine::RefPtr<engine::Ref> _delegateKeeper;  // the delegate, when it is a Ref
    engine::RefPtr<engine::Ref> _target;          // the completion target, retained
    AnimationCompleteHandler _animationCompleteCallbackFunc = nullptr;
};

}  // namespace scenefile
