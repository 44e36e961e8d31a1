#pragma once
// The timelines of one scene document and what the reader records for them: the sequences,
// each animated node's tracks per timeline, the base values and objects of animated
// properties, the document's root and the container size of nodes without a parent. After a
// read it is the user object of the document's root, which keeps it alive.
//
// This is the part the reader fills; playing the timelines builds on it. Main thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/Vector.h"
#include "engine/scenefile/SceneSequence.h"

namespace engine {
class Node;
}

namespace scenefile {

// A node's tracks: sequence id to (property name to track).
using SceneNodeTimelines =
    std::unordered_map<int, engine::Map<std::string, SceneSequenceProperty*>>;

class SceneAnimationManager : public engine::Ref {
  public:
    SceneAnimationManager() { init(); }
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

    // Makes the timeline with that id the running one; false when there is none. Stepping it
    // as actions is the playing half's work.
    bool runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
    SceneSequence* getRunningSequence() const { return _runningSequence; }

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
};

}  // namespace scenefile
