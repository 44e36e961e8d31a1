/*
 * Drives scene-document timelines. Tables keyed by node hold the timelines (per sequence id, then
 * per property name), the base values, and objects such as sprite frames. Running a sequence stops
 * actions on the root and every registered node, sets each animated property to its first
 * keyframe, queues one eased action per keyframe pair, and resets the other properties to their
 * bases. The root then waits out the sequence and calls sequenceCompleted, which starts any
 * chained sequence and notifies the delegate and the callback target. Callback and sound channels
 * run on the root alongside.
 */
#include "engine/scenefile/SceneAnimationManager.h"

#include <unordered_set>
#include <utility>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ActionEase.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ColorActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/SkewActions.h"
#include "engine/scenefile/SceneActions.h"
#include "engine/scenefile/SceneKeyframe.h"
#include "engine/scenefile/ScenePositioning.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/scenefile/SceneSelectorResolver.h"

namespace scenefile {

SceneAnimationManager::~SceneAnimationManager() {
    // The root is not touched here: when it dies it releases this manager after stopping its
    // own actions, and a dying node must not be asked for anything.
    _rootNode = nullptr;
}

bool SceneAnimationManager::init() {
    _target = nullptr;
    _animationCompleteCallbackFunc = nullptr;
    return true;
}

SceneSequence* SceneAnimationManager::getSequence(int sequenceId) const {
    // Linear scan that returns the first match, so with duplicate ids the earlier sequence wins;
    // null when no sequence has the id.
    for (SceneSequence* sequence : _sequences)
        if (sequence->getSequenceId() == sequenceId) return sequence;
    return nullptr;
}

engine::Size SceneAnimationManager::getContainerSize(engine::Node* node) const {
    // A null node stands for the document root's container. Callers pass node->getParent(), so a
    // node without a parent is positioned against _rootContainerSize.
    return node ? node->getContentSize() : _rootContainerSize;
}

void SceneAnimationManager::addNode(engine::Node* node, const SceneNodeTimelines& timelines) {
    _nodeSequences[node] = timelines;
}

const SceneNodeTimelines* SceneAnimationManager::getNodeTimelines(engine::Node* node) const {
    auto found = _nodeSequences.find(node);
    // The pointer refers into the table. moveAnimationsFromNode erases the source entry, so a
    // pointer taken for that node before the move must not be used after it.
    return found == _nodeSequences.end() ? nullptr : &found->second;
}

void SceneAnimationManager::setBaseValue(const engine::Value& value, engine::Node* node,
                                         const std::string& name) {
    _baseValues[node][name] = value;
}

const engine::Value& SceneAnimationManager::getBaseValue(engine::Node* node,
                                                         const std::string& name) const {
    auto forNode = _baseValues.find(node);
    // engine::Value::Null is returned by reference on any miss, so callers never get a reference
    // to a temporary.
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
    // The value is moved out before erase destroys the entry, then assigned afterwards, so a call
    // with from equal to to still ends with the entry in place. An existing entry for to is
    // overwritten; a missing from leaves to untouched.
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

void SceneAnimationManager::setDelegate(SceneAnimationManagerDelegate* delegate) {
    _delegate = delegate;
    // The cast yields null for a delegate that is not an engine::Ref and for a null delegate, so
    // only Ref delegates end up in _delegateKeeper.
    _delegateKeeper = dynamic_cast<engine::Ref*>(delegate);
}

void SceneAnimationManager::setAnimationCompletedCallback(engine::Ref* target,
                                                          AnimationCompleteHandler handler) {
    _target = target;
    _animationCompleteCallbackFunc = handler;
}

// ---- Playing ------------------------------------------------------------------------------

namespace {

float floatAt(const engine::Value& value, size_t index, float fallback = 0.0f) {
    // Reads one number from a vector value such as [x, y, type]. A non-vector or a short vector
    // gives fallback, so floatAt([10, 20], 2) is 0 by default.
    if (value.getType() != engine::Value::Type::VECTOR) return fallback;
    const engine::ValueVector& vector = value.asValueVector();
    return index < vector.size() ? vector[index].asFloat() : fallback;
}

int intAt(const engine::Value& value, size_t index) {
    if (value.getType() != engine::Value::Type::VECTOR) return 0;
    const engine::ValueVector& vector = value.asValueVector();
    return index < vector.size() ? vector[index].asInt() : 0;
}

std::string stringAt(const engine::Value& value, size_t index) {
    if (value.getType() != engine::Value::Type::VECTOR) return std::string();
    const engine::ValueVector& vector = value.asValueVector();
    return index < vector.size() ? vector[index].asString() : std::string();
}

unsigned char channelOf(const engine::Value& color, const char* name) {
    // Colours are maps with "r", "g" and "b"; a missing channel, or a value that is not a map,
    // counts as 0.
    if (color.getType() != engine::Value::Type::MAP) return 0;
    const engine::ValueMap& map = color.asValueMap();
    auto found = map.find(name);
    return found == map.end() ? 0 : found->second.asByte();
}

}  // namespace

bool SceneAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId,
                                                                    float tweenDuration) {
    // The completion step needs the timeline's length: without a timeline nothing starts.
    SceneSequence* sequence = getSequence(sequenceId);
    if (!sequence) return false;
    // Keeps the sequence alive for the rest of the call, whose last steps read its duration and
    // channels and store it in _runningSequence.
    engine::RefPtr<SceneSequence> keep(sequence);

    // Stopping the root cancels the previous run's pending completion step and channel actions, so
    // restarting mid-way never fires the old sequenceCompleted.
    if (_rootNode) _rootNode->stopAllActions();

    for (auto& [node, timelines] : _nodeSequences) {
        node->stopAllActions();

        std::unordered_set<std::string> animated;
        auto forSequence = timelines.find(sequenceId);
        if (forSequence != timelines.end()) {
            for (auto& [name, track] : forSequence->second) {
                animated.insert(name);
                // With a tween, setFirstFrame tweens to the first keyframe while runAction delays
                // the track by the same amount. For example, with the first keyframe at 0 and a
                // tween of 0.5, the node spends half a second moving to the first value, then the
                // keyframe pairs play.
                setFirstFrame(node, track, tweenDuration);
                runAction(node, track, tweenDuration);
            }
        }

        auto bases = _baseValues.find(node);
        if (bases != _baseValues.end()) {
            for (const auto& [name, value] : bases->second)
                if (!animated.count(name))
                    setAnimatedProperty(name, node, value, nullptr, tweenDuration);
        }
        auto objects = _objects.find(node);
        if (objects != _objects.end()) {
            for (const auto& [name, object] : objects->second)
                if (!animated.count(name))
                    setAnimatedProperty(name, node, engine::Value::Null, object.get(),
                                        tweenDuration);
        }
    }

    if (_rootNode) {
        // The completion step keeps this manager alive while it is pending; the manager does
        // not hold the root, so no cycle forms.
        engine::RefPtr<SceneAnimationManager> self(this);
        // The delay covers the tween plus the sequence: a tween of 0.5 and a sequence of 2 call
        // sequenceCompleted after 2.5 seconds.
        _rootNode->runAction(engine::Sequence::createWithTwoActions(
            engine::DelayTime::create(sequence->getDuration() + tweenDuration),
            engine::CallFunc::create([self]() { self->sequenceCompleted(); })));
        // The callback and sound channels count their keyframe times from now, without the tween
        // delay that the tracks get.
        if (SceneSequenceProperty* channel = sequence->getCallbackChannel())
            if (engine::FiniteTimeAction* action = actionForCallbackChannel(channel))
                _rootNode->runAction(action);
        if (SceneSequenceProperty* channel = sequence->getSoundChannel())
            if (engine::FiniteTimeAction* action = actionForSoundChannel(channel))
                _rootNode->runAction(action);
    }

    // Set even without a root; in that case no completion step exists, and sequenceCompleted is
    // never scheduled from here.
    _runningSequence = sequence;
    return true;
}

void SceneAnimationManager::sequenceCompleted() {
    if (!_runningSequence) return;
    // The name and chained id are copied first, because the chained run below overwrites
    // _runningSequence.
    const std::string name = _runningSequence->getName();
    // -1 means no chained sequence; an id that matches no sequence makes the chained run return
    // false without starting anything.
    const int chainedId = _runningSequence->getChainedSequenceId();
    _runningSequence = nullptr;
    _lastCompletedSequenceName = name;

    // The chained timeline starts first, so the delegate may replace it with another.
    if (chainedId != -1) runAnimationsForSequenceIdTweenDuration(chainedId, 0.0f);
    if (_delegate) _delegate->onSequenceCompleted(name.c_str());
    if (_target && _animationCompleteCallbackFunc) {
        // The target is held for the call, so it stays alive even if its own handler releases it
        // or clears this callback.
        engine::RefPtr<engine::Ref> target = _target;
        (target.get()->*_animationCompleteCallbackFunc)();
    }
}

void SceneAnimationManager::setFirstFrame(engine::Node* node, SceneSequenceProperty* track,
                                          float tweenDuration) {
    const std::string name = track->getName();
    const auto& keyframes = track->getKeyframes();
    // An empty track falls back to the stored base value and object, which may be Null and null.
    if (keyframes.empty()) {
        setAnimatedProperty(name, node, getBaseValue(node, name), getObject(node, name),
                            tweenDuration);
        return;
    }
    SceneKeyframe* first = keyframes.at(0);
    setAnimatedProperty(name, node, first->getValue(), first->getObject(), tweenDuration);
}

void SceneAnimationManager::runAction(engine::Node* node, SceneSequenceProperty* track,
                                      float tweenDuration) {
    const auto& keyframes = track->getKeyframes();
    // Fewer than two keyframes means no segment; setFirstFrame has already applied the value.
    if (keyframes.size() < 2) return;

    engine::Vector<engine::FiniteTimeAction*> actions;
    const float start = keyframes.at(0)->getTime() + tweenDuration;
    // The first keyframe's time plus the tween is waited out once, then the segments follow back
    // to back. Keyframes at 0, 1 and 3 with no tween give a 1 s action and then a 2 s action.
    if (start > 0.0f) actions.pushBack(engine::DelayTime::create(start));

    const std::string name = track->getName();
    for (std::ptrdiff_t i = 0; i + 1 < keyframes.size(); ++i) {
        SceneKeyframe* from = keyframes.at(i);
        SceneKeyframe* to = keyframes.at(i + 1);
        // A pair whose action or ease cannot be built is left out of the sequence.
        if (engine::ActionInterval* action = getAction(from, to, name, node))
            if (engine::ActionInterval* eased =
                    getEaseAction(action, from->getEasingType(), from->getEasingOpt()))
                actions.pushBack(eased);
    }
    if (actions.empty()) return;
    node->runAction(engine::Sequence::create(actions));
}

engine::ActionInterval* SceneAnimationManager::getAction(SceneKeyframe* k0, SceneKeyframe* k1,
                                                         const std::string& propertyName,
                                                         engine::Node* node) {
    // k0 is null only for the one-off keyframe from setAnimatedProperty, whose time is the tween
    // length, so the duration equals that length.
    const float duration = k1->getTime() - (k0 ? k0->getTime() : 0.0f);
    const engine::Value& value = k1->getValue();

    // Each property maps to one action aimed at k1's value. k0's value is not read, since the
    // previous segment has already left the node there.
    if (propertyName == "rotation") return SceneRotateTo::create(duration, value.asFloat());
    if (propertyName == "rotationX") return SceneRotateXTo::create(duration, value.asFloat());
    if (propertyName == "rotationY") return SceneRotateYTo::create(duration, value.asFloat());
    if (propertyName == "opacity") return engine::FadeTo::create(duration, value.asByte());
    if (propertyName == "color")
        return engine::TintTo::create(duration, channelOf(value, "r"), channelOf(value, "g"),
                                      channelOf(value, "b"));
    if (propertyName == "visible") {
        // Visibility does not interpolate: it waits out the whole segment and then switches.
        engine::FiniteTimeAction* change =
            value.asBool() ? static_cast<engine::FiniteTimeAction*>(engine::Show::create())
                           : engine::Hide::create();
        return engine::Sequence::createWithTwoActions(engine::DelayTime::create(duration), change);
    }
    if (propertyName == "displayFrame")
        return engine::Sequence::createWithTwoActions(
            engine::DelayTime::create(duration),
            SceneSetSpriteFrame::create(dynamic_cast<engine::SpriteFrame*>(k1->getObject())));
    if (propertyName == "position") {
        // The position type is the third entry of the node's base position, not of the keyframe; a
        // missing base gives type 0.
        const int positionType = intAt(getBaseValue(node, propertyName), 2);
        const engine::Vec2 point =
            getAbsolutePosition(engine::Vec2(floatAt(value, 0), floatAt(value, 1)), positionType,
                                getContainerSize(node->getParent()), propertyName);
        return engine::MoveTo::create(duration, point);
    }
    if (propertyName == "scale") {
        const int scaleType = intAt(getBaseValue(node, propertyName), 2);
        float x = floatAt(value, 0);
        float y = floatAt(value, 1);
        // Type 1 multiplies by the reader's resolution scale: at a scale of 2, a keyframe of (0.5,
        // 1) becomes (1, 2).
        if (scaleType == 1) {
            x *= SceneReader::getResolutionScale();
            y *= SceneReader::getResolutionScale();
        }
        return engine::ScaleTo::create(duration, x, y);
    }
    if (propertyName == "skew")
        return engine::SkewTo::create(duration, floatAt(value, 0), floatAt(value, 1));

    engine::log("SceneReader: Failed to create animation for property: %s", propertyName.c_str());
    return nullptr;
}

engine::ActionInterval* SceneAnimationManager::getEaseAction(engine::ActionInterval* action,
                                                             int easingType, float easingOpt) {
    // The instant changes keep their own timing whatever the keyframe asks.
    if (dynamic_cast<engine::Sequence*>(action)) return action;
    // The type comes from the keyframe. Only types 2 to 7 use easingOpt, and an unknown type logs
    // a line and plays the action unchanged.
    switch (easingType) {
        case 0:
            // Type 0 jumps to the segment's end value as soon as the segment starts.
            return SceneEaseInstant::create(action);
        case 1:
            return action;
        case 2:
            return engine::EaseIn::create(action, easingOpt);
        case 3:
            return engine::EaseOut::create(action, easingOpt);
        case 4:
            return engine::EaseInOut::create(action, easingOpt);
        case 5:
            return engine::EaseElasticIn::create(action, easingOpt);
        case 6:
            return engine::EaseElasticOut::create(action, easingOpt);
        case 7:
            return engine::EaseElasticInOut::create(action, easingOpt);
        case 8:
            return engine::EaseBounceIn::create(action);
        case 9:
            return engine::EaseBounceOut::create(action);
        case 10:
            return engine::EaseBounceInOut::create(action);
        case 11:
            return engine::EaseBackIn::create(action);
        case 12:
            return engine::EaseBackOut::create(action);
        case 13:
            return engine::EaseBackInOut::create(action);
        default:
            engine::log("SceneReader: Unknown easing type %d", easingType);
            return action;
    }
}

void SceneAnimationManager::setAnimatedProperty(const std::string& propertyName, engine::Node* node,
                                                const engine::Value& value, engine::Ref* object,
                                                float tweenDuration) {
    if (tweenDuration > 0.0f) {
        // adopt takes the reference that new gave, so the keyframe is released when this scope
        // ends; getAction reads its value and object before then.
        auto keyframe = engine::RefPtr<SceneKeyframe>::adopt(new SceneKeyframe());
        keyframe->setValue(value);
        keyframe->setObject(object);
        keyframe->setTime(tweenDuration);
        // The easing type is set, but getEaseAction is not called, so the tween always runs
        // unchanged.
        keyframe->setEasingType(static_cast<int>(SceneKeyframe::EasingType::Linear));
        if (engine::ActionInterval* action = getAction(nullptr, keyframe.get(), propertyName, node))
            node->runAction(action);
        return;
    }

    if (propertyName == "position") {
        const int positionType = intAt(getBaseValue(node, propertyName), 2);
        node->setPosition(getAbsolutePosition(engine::Vec2(floatAt(value, 0), floatAt(value, 1)),
                                              positionType, getContainerSize(node->getParent()),
                                              propertyName));
    } else if (propertyName == "scale") {
        // Missing scale entries default to 1 here, so a short vector leaves that axis at 1 when it
        // reaches setRelativeScale.
        setRelativeScale(node, floatAt(value, 0, 1.0f), floatAt(value, 1, 1.0f),
                         intAt(getBaseValue(node, propertyName), 2), propertyName);
    } else if (propertyName == "skew") {
        node->setSkewX(floatAt(value, 0));
        node->setSkewY(floatAt(value, 1));
    } else if (propertyName == "rotation") {
        node->setRotation(value.asFloat());
    } else if (propertyName == "rotationX") {
        node->setRotationSkewX(value.asFloat());
    } else if (propertyName == "rotationY") {
        node->setRotationSkewY(value.asFloat());
    } else if (propertyName == "opacity") {
        node->setOpacity(value.asByte());
    } else if (propertyName == "color") {
        node->setColor(
            engine::Color3B(channelOf(value, "r"), channelOf(value, "g"), channelOf(value, "b")));
    } else if (propertyName == "visible") {
        node->setVisible(value.asBool());
    } else if (propertyName == "displayFrame") {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (!sprite) {
            engine::log("SceneReader: displayFrame needs a sprite; the node is left unchanged");
            return;
        }
        sprite->setSpriteFrame(dynamic_cast<engine::SpriteFrame*>(object));
    } else {
        // Unknown names are logged and left alone; with no tween, no action is built for them
        // either.
        engine::log("unsupported property name is %s", propertyName.c_str());
    }
}

namespace {

// A channel's keyframes in time: a delay up to each one, then the action make gives for it
// (none when it gives null). Null when nothing at all is to run.
template <class Make>
engine::FiniteTimeAction* keyframeSequence(SceneSequenceProperty* channel, Make make) {
    engine::Vector<engine::FiniteTimeAction*> actions;
    float lastTime = 0.0f;
    for (SceneKeyframe* keyframe : channel->getKeyframes()) {
        // Gaps are measured from the previous keyframe, starting at 0. Keyframes at 0.5, 0.5 and 2
        // give a 0.5 s delay, two actions back to back, a 1.5 s delay and then the last action.
        const float gap = keyframe->getTime() - lastTime;
        lastTime = keyframe->getTime();
        if (gap > 0.0f) actions.pushBack(engine::DelayTime::create(gap));
        if (engine::FiniteTimeAction* action = make(keyframe)) actions.pushBack(action);
    }
    return actions.empty() ? nullptr : engine::Sequence::create(actions);
}

}  // namespace

engine::FiniteTimeAction* SceneAnimationManager::actionForCallbackChannel(
    SceneSequenceProperty* channel) {
    return keyframeSequence(channel, [this](SceneKeyframe* keyframe) -> engine::FiniteTimeAction* {
        // A callback keyframe is [name, targetType]; a missing entry gives an empty name or type
        // 0.
        const std::string name = stringAt(keyframe->getValue(), 0);
        const int targetType = intAt(keyframe->getValue(), 1);
        if (_scriptControlled) {
            engine::FiniteTimeAction* call =
                _keyframeCallFuncs.at(std::to_string(targetType) + ":" + name);
            return call ? call->clone() : nullptr;
        }
        engine::Ref* target = nullptr;
        if (targetType == static_cast<int>(SceneReader::TargetType::DocumentRoot))
            target = _rootNode;
        else if (targetType == static_cast<int>(SceneReader::TargetType::Owner))
            target = _owner;
        // Only the document root and the owner can receive calls; any other type, an empty name or
        // a null target gives no action.
        if (!target || name.empty()) return nullptr;
        auto* resolver = dynamic_cast<SceneSelectorResolver*>(target);
        if (!resolver) return nullptr;
        CallFuncHandler handler = resolver->onResolveSceneCallFuncSelector(target, name.c_str());
        if (!handler) return nullptr;
        // The action holds the target, so the target outlives any release that happens before the
        // keyframe fires.
        engine::RefPtr<engine::Ref> keep(target);
        return engine::CallFuncN::create(
            [keep, handler](engine::Node* node) { (keep.get()->*handler)(node); });
    });
}

engine::FiniteTimeAction* SceneAnimationManager::actionForSoundChannel(
    SceneSequenceProperty* channel) {
    return keyframeSequence(channel, [](SceneKeyframe* keyframe) -> engine::FiniteTimeAction* {
        const engine::Value& value = keyframe->getValue();
        // A sound keyframe is [file, pitch, pan, gain]; when entries are missing, pitch and gain
        // default to 1 and pan to 0.
        return SceneSoundEffect::create(stringAt(value, 0), floatAt(value, 1, 1.0f),
                                        floatAt(value, 2), floatAt(value, 3, 1.0f));
    });
}

}  // namespace scenefile
