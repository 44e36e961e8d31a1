/*
 * Implements the timeline actions. Every create allocates with new, runs its init (or passes true
 * when there is none) and hands the result to autoreleased, which discards failures. The rotations
 * record the target angle at init, read the node's current angle when started, and interpolate
 * linearly through the currentAngle and applyAngle pair each subclass supplies. The sprite-frame
 * and sound actions act on update, and all sound effects share one function-local player that
 * setPlayer replaces.
 */
#include "engine/scenefile/SceneActions.h"

#include <utility>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/log/Log.h"
#include "engine/scene/Sprite.h"

namespace scenefile {

namespace {

template <class Action>
Action* autoreleased(Action* action, bool initialised) {
    // A failed init releases the object that new made and yields null, so create never returns a
    // half-built action.
    if (!initialised) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

SceneSoundEffect::Player& soundPlayer() {
    // Starts empty, which sends effects to the sound facade; it is built on first use and shared
    // by every SceneSoundEffect.
    static SceneSoundEffect::Player player;
    return player;
}

}  // namespace

// ---- Rotations ----------------------------------------------------------------------------

bool SceneRotateAction::initWithDurationAngle(float duration, float angle) {
    if (!initWithDuration(duration)) return false;
    _dstAngle = angle;
    return true;
}

void SceneRotateAction::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    // The start angle is read when the action starts, not when it is made, so a clone or a reused
    // action follows wherever the node is at that moment.
    _startAngle = currentAngle(target);
    _diffAngle = _dstAngle - _startAngle;
}

void SceneRotateAction::update(float t) {
    // Linear in t: from 350 to 10 the difference is -340, so t = 0.5 gives 180 and t = 1 gives
    // exactly 10.
    if (_target) applyAngle(_target, _startAngle + _diffAngle * t);
}

SceneRotateTo* SceneRotateTo::create(float duration, float angle) {
    auto* action = new SceneRotateTo();
    return autoreleased(action, action->initWithDurationAngle(duration, angle));
}
// The clone keeps only the duration and the target angle; it reads its start angle again when it
// starts.
SceneRotateTo* SceneRotateTo::clone() const { return create(_duration, _dstAngle); }
float SceneRotateTo::currentAngle(engine::Node* node) const { return node->getRotation(); }
void SceneRotateTo::applyAngle(engine::Node* node, float angle) const { node->setRotation(angle); }

SceneRotateXTo* SceneRotateXTo::create(float duration, float angle) {
    auto* action = new SceneRotateXTo();
    return autoreleased(action, action->initWithDurationAngle(duration, angle));
}
SceneRotateXTo* SceneRotateXTo::clone() const { return create(_duration, _dstAngle); }
float SceneRotateXTo::currentAngle(engine::Node* node) const { return node->getRotationSkewX(); }
void SceneRotateXTo::applyAngle(engine::Node* node, float angle) const {
    node->setRotationSkewX(angle);
}

SceneRotateYTo* SceneRotateYTo::create(float duration, float angle) {
    auto* action = new SceneRotateYTo();
    return autoreleased(action, action->initWithDurationAngle(duration, angle));
}
SceneRotateYTo* SceneRotateYTo::clone() const { return create(_duration, _dstAngle); }
float SceneRotateYTo::currentAngle(engine::Node* node) const { return node->getRotationSkewY(); }
void SceneRotateYTo::applyAngle(engine::Node* node, float angle) const {
    node->setRotationSkewY(angle);
}

// ---- Sprite frame -------------------------------------------------------------------------

SceneSetSpriteFrame* SceneSetSpriteFrame::create(engine::SpriteFrame* spriteFrame) {
    auto* action = new SceneSetSpriteFrame();
    action->_spriteFrame = spriteFrame;
    return autoreleased(action, true);
}

SceneSetSpriteFrame* SceneSetSpriteFrame::clone() const { return create(_spriteFrame.get()); }

SceneSetSpriteFrame* SceneSetSpriteFrame::reverse() const { return clone(); }

void SceneSetSpriteFrame::update(float t) {
    (void)t;
    // The type is checked here rather than in create, because the action is built before it has a
    // target.
    auto* sprite = dynamic_cast<engine::Sprite*>(_target);
    if (!sprite) {
        engine::log("SceneReader: displayFrame needs a sprite; the node is left unchanged");
        return;
    }
    sprite->setSpriteFrame(_spriteFrame.get());
}

// ---- Sound --------------------------------------------------------------------------------

SceneSoundEffect* SceneSoundEffect::create(const std::string& soundFile, float pitch, float pan,
                                           float gain) {
    auto* action = new SceneSoundEffect();
    action->_soundFile = soundFile;
    action->_pitch = pitch;
    action->_pan = pan;
    action->_gain = gain;
    return autoreleased(action, true);
}

SceneSoundEffect* SceneSoundEffect::clone() const {
    return create(_soundFile, _pitch, _pan, _gain);
}

SceneSoundEffect* SceneSoundEffect::reverse() const { return clone(); }

void SceneSoundEffect::update(float t) {
    (void)t;
    // Documents carry a pitch, pan and gain per keyframe, but effects have always played
    // plain; playing them now would change how every existing document sounds.
    const Player& player = soundPlayer();
    // The player is looked up at every playback, so a player set later also affects effects that
    // were built earlier.
    if (player)
        player(_soundFile, false, 1.0f, 0.0f, 1.0f);
    else
        sound::SimpleAudioEngine::getInstance()->playEffect(_soundFile.c_str(), false, 1.0f, 0.0f,
                                                            1.0f);
}

// Moving in an empty Player makes the test at playback fail, which routes effects back to
// SimpleAudioEngine.
void SceneSoundEffect::setPlayer(Player player) { soundPlayer() = std::move(player); }

// ---- Instant ease -------------------------------------------------------------------------

SceneEaseInstant* SceneEaseInstant::create(engine::ActionInterval* action) {
    auto* ease = new SceneEaseInstant();
    return autoreleased(ease, ease->initWithAction(action));
}

SceneEaseInstant* SceneEaseInstant::clone() const { return create(_inner.get()); }

SceneEaseInstant* SceneEaseInstant::reverse() const {
    engine::ActionInterval* reversed = _inner ? _inner->reverse() : nullptr;
    // Null when there is no inner action or the inner action has no reverse, as with the timeline
    // rotations.
    return reversed ? create(reversed) : nullptr;
}

// t = 0 already passes 1 to the inner action, so it shows its end state at once; only a negative t
// gives 0.
void SceneEaseInstant::update(float t) { _inner->update(t < 0.0f ? 0.0f : 1.0f); }

}  // namespace scenefile
