#pragma once
// One frame of a frame-by-frame animation: the sprite frame shown, how many delay units it
// lasts, and the data announced (through "AnimationFrameDisplayedNotification") when it is
// shown; an empty map announces nothing.
//
// Main thread only.

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Node;

class AnimationFrame : public Ref, public Clonable {
  public:
    // What the frame-displayed event's user data points to.
    struct DisplayedEventInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Autoreleased; the sprite frame is retained and the user info copied.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits,
                                  const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame.get(); }
    void setSpriteFrame(SpriteFrame* frame) { _spriteFrame = frame; }
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // A new frame with a clone of the sprite frame, the same delay and a copy of the data.
    AnimationFrame* clone() const override;

  protected:
    AnimationFrame() = default;
    ~AnimationFrame() override = default;

  private:
    RefPtr<SpriteFrame> _spriteFrame;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

}  // namespace engine
