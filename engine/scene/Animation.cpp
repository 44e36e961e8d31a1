/*
 * Builds animations through factory functions that autorelease them. The sum of the frames' delay
 * units is kept in step with the frame list, so the duration needs no walk over the frames.
 * setFrames and addSpriteFrame each update that total themselves.
 */
#include "engine/scene/Animation.h"

#include <new>

#include "engine/log/Log.h"

namespace engine {

namespace {

// A new frame lasts one delay unit.
constexpr float kDefaultDelayUnits = 1.0f;

}  // namespace

Animation* Animation::create() {
    // With nothrow, a failed allocation gives null, and every factory passes that null on.
    Animation* animation = new (std::nothrow) Animation();
    if (animation) animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops) {
    Animation* animation = create();
    if (animation == nullptr) return nullptr;
    animation->setFrames(frames);
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    Animation* animation = create();
    if (animation == nullptr) return nullptr;
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->_delayPerUnit = delay;
    animation->_loops = loops;
    return animation;
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    _frames = frames;
    _totalDelayUnits = 0.0f;
    // E.g. frames of 1, 2 and 1 units give a total of 4; with a delay per unit of 0.1, one loop
    // lasts 0.4 seconds.
    for (AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        log("Animation: a null sprite frame is not added");
        return;
    }
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, kDefaultDelayUnits, ValueMap());
    // A frame that cannot be made leaves both the frames and the total unchanged.
    if (frame == nullptr) return;
    _frames.pushBack(frame);
    _totalDelayUnits += kDefaultDelayUnits;
}

Animation* Animation::clone() const {
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    // create copies the frames, delay and loops; the restore flag has to be copied separately.
    if (copy) copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace engine
