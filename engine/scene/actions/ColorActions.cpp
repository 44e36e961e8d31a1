/*
 * Fades and tints: startWithTarget reads the target's current opacity or color as the start, and
 * each update sets from + (to − from) · t per byte through interpolatedByte. FadeIn and FadeOut
 * are FadeTo with fixed ends of 255 and 0. Each one's reverse is the opposite fade linked back to
 * it, and at start a linked fade aims for the opacity its partner reports instead of the fixed
 * end. FadeTo and TintTo have no reverse.
 */
#include "engine/scene/actions/ColorActions.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;
constexpr float kMaxByte = 255.0f;

// from + delta * t truncated toward zero, held to a byte's range (NaN gives 0).
uint8_t interpolatedByte(int from, int delta, float t) {
    const float value = static_cast<float>(from) + static_cast<float>(delta) * t;
    // Catches negative values and NaN. Example: from 0 with delta 255 at t = -0.1 gives -25.5, so
    // 0; at t = 1.1 it gives 280.5, clamped to 255.
    if (!(value > 0.0f)) return 0;
    if (value >= kMaxByte) return kOpaque;
    // Truncates: from 0 with delta 255 at t = 0.5 gives 127.5, so 127.
    return static_cast<uint8_t>(static_cast<int>(value));
}

}  // namespace

// ---- FadeTo -------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithOpacity(duration, opacity);
    action->autorelease();
    return action;
}

void FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _toOpacity = opacity;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

FadeTo* FadeTo::reverse() const { return nullptr; }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without a target the start opacity keeps its earlier value.
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // The bytes promote to int, so the delta may be negative: from 200 to 50 is -150, and t = 0.5
    // gives 125.
    _target->setOpacity(interpolatedByte(_fromOpacity, _toOpacity - _fromOpacity, t));
}

// ---- FadeIn -------------------------------------------------------------------------------

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithOpacity(duration, kOpaque);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const { return create(_duration); }

FadeTo* FadeIn::reverse() const {
    FadeOut* reversed = FadeOut::create(_duration);
    // setReverseAction takes a non-const action, hence the cast; the link lets the FadeOut end
    // where this FadeIn began.
    reversed->setReverseAction(const_cast<FadeIn*>(this));
    return reversed;
}

void FadeIn::startWithTarget(Node* target) {
    // Set before FadeTo::startWithTarget, and only the target opacity changes; the start is still
    // read from the target.
    _toOpacity = _reverseAction ? _reverseAction->getStartOpacity() : kOpaque;
    FadeTo::startWithTarget(target);
}

void FadeIn::setReverseAction(FadeTo* action) { _reverseAction = action; }

// ---- FadeOut ------------------------------------------------------------------------------

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithOpacity(duration, kTransparent);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const { return create(_duration); }

FadeTo* FadeOut::reverse() const {
    FadeIn* reversed = FadeIn::create(_duration);
    reversed->setReverseAction(const_cast<FadeOut*>(this));
    return reversed;
}

void FadeOut::startWithTarget(Node* target) {
    // As in FadeIn: a linked fade ends at the opacity its partner reports instead of 0.
    _toOpacity = _reverseAction ? _reverseAction->getStartOpacity() : kTransparent;
    FadeTo::startWithTarget(target);
}

void FadeOut::setReverseAction(FadeTo* action) { _reverseAction = action; }

// ---- TintTo -------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->_to = Color3B(red, green, blue);
    action->autorelease();
    return action;
}

TintTo* TintTo::clone() const { return create(_duration, _to.r, _to.g, _to.b); }

TintTo* TintTo::reverse() const { return nullptr; }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    // Each channel is interpolated and clamped on its own.
    _target->setColor(Color3B(interpolatedByte(_from.r, _to.r - _from.r, t),
                              interpolatedByte(_from.g, _to.g - _from.g, t),
                              interpolatedByte(_from.b, _to.b - _from.b, t)));
}

}  // namespace engine
