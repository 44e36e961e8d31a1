#include "engine/scenefile/SceneAnimationManager.h"

#include "engine/scene/Node.h"

namespace scenefile {

bool SceneAnimationManager::init() { return true; }

SceneSequence* SceneAnimationManager::getSequence(int sequenceId) const {
    for (SceneSequence* sequence : _sequences)
        if (sequence->getSequenceId() == sequenceId) return sequence;
    return nullptr;
}

engine::Size SceneAnimationManager::getContainerSize(engine::Node* node) const {
    return node ? node->getContentSize() : _rootContainerSize;
}

void SceneAnimationManager::addNode(engine::Node* node, const SceneNodeTimelines& timelines) {
    _nodeSequences[node] = timelines;
}

const SceneNodeTimelines* SceneAnimationManager::getNodeTimelines(engine::Node* node) const {
    auto found = _nodeSequences.find(node);
    return found == _nodeSequences.end() ? nullptr : &found->second;
}

void SceneAnimationManager::setBaseValue(const engine::Value& value, engine::Node* node,
                                         const std::string& name) {
    _baseValues[node][name] = value;
}

const engine::Value& SceneAnimationManager::getBaseValue(engine::Node* node,
                                                         const std::string& name) const {
    auto forNode = _baseValues.find(node);
    if (forNode == _baseValues.end()) return engine::Value::Null;
    auto found = forNode->second.find(name);
    return found == forNode->second.end() ? engine::Value::Null : found->second;
}

void SceneAnimationManager::setObject(engine::Ref* object, engine::Node* node,
                                      const std::string& name) {
    _objects[node][name] = object;
}

engine::Ref* SceneAnimationManager::getObject(engine::Node* node, const std::string& name) const {
    auto forNode = _objects.find(node);
    if (forNode == _objects.end()) return nullptr;
    auto found = forNode->second.find(name);
    return found == forNode->second.end() ? nullptr : found->second.get();
}

namespace {

template <class Table>
void moveEntry(Table& table, engine::Node* from, engine::Node* to) {
    auto found = table.find(from);
    if (found == table.end()) return;
    auto moved = std::move(found->second);
    table.erase(found);
    table[to] = std::move(moved);
}

}  // namespace

void SceneAnimationManager::moveAnimationsFromNode(engine::Node* from, engine::Node* to) {
    moveEntry(_baseValues, from, to);
    moveEntry(_objects, from, to);
    moveEntry(_nodeSequences, from, to);
}

bool SceneAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId,
                                                                    float tweenDuration) {
    (void)tweenDuration;
    SceneSequence* sequence = getSequence(sequenceId);
    if (!sequence) return false;
    _runningSequence = sequence;
    return true;
}

}  // namespace scenefile
