/*
 * Wraps one interval action in an easing curve. Each ease takes the inner action's duration,
 * forwards start and stop to it, and on update passes progress through a tweenfunc curve before
 * handing it to the inner update. Nothing here calls the inner step, so the ease's own stepping
 * decides the time. Each concrete ease is created through initialised. It clones by cloning its
 * inner action with the same parameter, and reverses by reversing the inner action and choosing
 * the mirrored curve.
 */
#include "engine/scene/actions/ActionEase.h"

#include "engine/log/Log.h"
#include "engine/scene/actions/TweenFunction.h"

namespace engine {

namespace {

// Hands back a new ease autoreleased once it holds its inner action; null without one.
template <class Ease>
Ease* initialised(Ease* ease, ActionInterval* action) {
    // A failed init with a null inner action releases the only reference, so the new ease is not
    // leaked. On success the ease goes to the autorelease pool.
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

}  // namespace

// ---- ActionEase ---------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log("ActionEase: cannot ease a null action");
        return false;
    }
    // Copying the inner duration makes the ease's progress reach 1 exactly when the inner action's
    // would.
    initWithDuration(action->getDuration());
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The ease is bound first, then the inner action, both to the same node.
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Stop runs the other way round: the inner action first, then the ease.
    _inner->stop();
    ActionInterval::stop();
}

// The base ease is linear: progress passes through unchanged.
void ActionEase::update(float t) { _inner->update(t); }

// ---- EaseIn -------------------------------------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* ease = new EaseIn();
    ease->_rate = rate;
    return initialised(ease, action);
}

// Cloning the inner action gives the copy its own inner state, so the two can run on different
// nodes.
EaseIn* EaseIn::clone() const { return create(_inner->clone(), _rate); }

ActionEase* EaseIn::reverse() const {
    // When the inner action has no reverse, this is null. create then returns null, so the whole
    // reverse is null.
    ActionInterval* reversed = _inner->reverse();
    // The inverse rate mirrors the curve: rate 2 reverses to 0.5.
    return EaseIn::create(reversed, 1.0f / _rate);
}

void EaseIn::update(float t) { _inner->update(tweenfunc::easeIn(t, _rate)); }

// ---- EaseOut ------------------------------------------------------------------------------

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* ease = new EaseOut();
    ease->_rate = rate;
    return initialised(ease, action);
}

EaseOut* EaseOut::clone() const { return create(_inner->clone(), _rate); }

ActionEase* EaseOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return EaseOut::create(reversed, 1.0f / _rate);
}

void EaseOut::update(float t) { _inner->update(tweenfunc::easeOut(t, _rate)); }

// ---- EaseInOut ----------------------------------------------------------------------------

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* ease = new EaseInOut();
    ease->_rate = rate;
    return initialised(ease, action);
}

EaseInOut* EaseInOut::clone() const { return create(_inner->clone(), _rate); }

ActionEase* EaseInOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // The in-out curve is its own mirror, so the reverse keeps the same type and rate.
    return EaseInOut::create(reversed, _rate);
}

void EaseInOut::update(float t) { _inner->update(tweenfunc::easeInOut(t, _rate)); }

// ---- EaseElasticIn ------------------------------------------------------------------------

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    auto* ease = new EaseElasticIn();
    ease->_period = period;
    return initialised(ease, action);
}

EaseElasticIn* EaseElasticIn::clone() const { return create(_inner->clone(), _period); }

ActionEase* EaseElasticIn::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // Elastic in and out swap on reverse and keep the same period.
    return EaseElasticOut::create(reversed, _period);
}

void EaseElasticIn::update(float t) { _inner->update(tweenfunc::elasticEaseIn(t, _period)); }

// ---- EaseElasticOut -----------------------------------------------------------------------

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* ease = new EaseElasticOut();
    ease->_period = period;
    return initialised(ease, action);
}

EaseElasticOut* EaseElasticOut::clone() const { return create(_inner->clone(), _period); }

ActionEase* EaseElasticOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return EaseElasticIn::create(reversed, _period);
}

void EaseElasticOut::update(float t) { _inner->update(tweenfunc::elasticEaseOut(t, _period)); }

// ---- EaseElasticInOut ---------------------------------------------------------------------

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    auto* ease = new EaseElasticInOut();
    ease->_period = period;
    return initialised(ease, action);
}

EaseElasticInOut* EaseElasticInOut::clone() const { return create(_inner->clone(), _period); }

ActionEase* EaseElasticInOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // Elastic in-out is its own mirror, so only the inner action is reversed.
    return EaseElasticInOut::create(reversed, _period);
}

void EaseElasticInOut::update(float t) { _inner->update(tweenfunc::elasticEaseInOut(t, _period)); }

// ---- EaseBounceIn -------------------------------------------------------------------------

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
    auto* ease = new EaseBounceIn();
    return initialised(ease, action);
}

EaseBounceIn* EaseBounceIn::clone() const { return create(_inner->clone()); }

ActionEase* EaseBounceIn::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // Bounce in reverses to bounce out, and bounce out back to bounce in.
    return EaseBounceOut::create(reversed);
}

void EaseBounceIn::update(float t) { _inner->update(tweenfunc::bounceEaseIn(t)); }

// ---- EaseBounceOut ------------------------------------------------------------------------

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    auto* ease = new EaseBounceOut();
    return initialised(ease, action);
}

EaseBounceOut* EaseBounceOut::clone() const { return create(_inner->clone()); }

ActionEase* EaseBounceOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return EaseBounceIn::create(reversed);
}

// bounceTime itself is the out curve, so no separate out function is called.
void EaseBounceOut::update(float t) { _inner->update(tweenfunc::bounceTime(t)); }

// ---- EaseBounceInOut ----------------------------------------------------------------------

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) {
    auto* ease = new EaseBounceInOut();
    return initialised(ease, action);
}

EaseBounceInOut* EaseBounceInOut::clone() const { return create(_inner->clone()); }

ActionEase* EaseBounceInOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // Bounce in-out is its own mirror and keeps its type.
    return EaseBounceInOut::create(reversed);
}

void EaseBounceInOut::update(float t) { _inner->update(tweenfunc::bounceEaseInOut(t)); }

// ---- EaseBackIn ---------------------------------------------------------------------------

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* ease = new EaseBackIn();
    return initialised(ease, action);
}

EaseBackIn* EaseBackIn::clone() const { return create(_inner->clone()); }

ActionEase* EaseBackIn::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // Back in and back out swap on reverse.
    return EaseBackOut::create(reversed);
}

void EaseBackIn::update(float t) { _inner->update(tweenfunc::backEaseIn(t)); }

// ---- EaseBackOut --------------------------------------------------------------------------

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* ease = new EaseBackOut();
    return initialised(ease, action);
}

EaseBackOut* EaseBackOut::clone() const { return create(_inner->clone()); }

ActionEase* EaseBackOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    return EaseBackIn::create(reversed);
}

void EaseBackOut::update(float t) { _inner->update(tweenfunc::backEaseOut(t)); }

// ---- EaseBackInOut ------------------------------------------------------------------------

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) {
    auto* ease = new EaseBackInOut();
    return initialised(ease, action);
}

EaseBackInOut* EaseBackInOut::clone() const { return create(_inner->clone()); }

ActionEase* EaseBackInOut::reverse() const {
    ActionInterval* reversed = _inner->reverse();
    // Back in-out is its own mirror and keeps its type.
    return EaseBackInOut::create(reversed);
}

void EaseBackInOut::update(float t) { _inner->update(tweenfunc::backEaseInOut(t)); }

}  // namespace engine
