/*
 * Builds animation frames: create fills a new frame and hands it to the autorelease pool, and
 * clone makes a frame from a clone of the sprite frame, so the copy's sprite frame can be changed
 * apart from the original's; a null sprite frame stays null.
 */
#include "engine/scene/AnimationFrame.h"

#include <new>

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits,
                                       const ValueMap& userInfo) {
    AnimationFrame* frame = new (std::nothrow) AnimationFrame();
    if (frame == nullptr) return nullptr;
    frame->_spriteFrame = spriteFrame;
    frame->_delayUnits = delayUnits;
    frame->_userInfo = userInfo;
    frame->autorelease();
    return frame;
}

AnimationFrame* AnimationFrame::clone() const {
    SpriteFrame* spriteFrame = _spriteFrame ? _spriteFrame->clone() : nullptr;
    return create(spriteFrame, _delayUnits, _userInfo);
}

}  // namespace engine
