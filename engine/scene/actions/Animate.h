#pragma once
// Plays an animation on a sprite: as time passes, every frame whose start has come is set on
// the sprite in order (several in one step when time jumps; a start or a loop's end counts as
// come by the due-time rule of engine/core/DueTime.h), and a frame that carries user
// data is announced at once through the director's event dispatcher as the custom event
// "AnimationFrameDisplayedNotification" (user data: an AnimationFrame::DisplayedEventInfo).
// With the animation's restore flag the sprite gets its earlier frame back when the action
// stops.
//
// The frames' start times are fixed when the action is made: frames added to the animation
// later are never reached. The target must be a Sprite; any other node is left alone (logged
// once at the start).
//
// Main thread only.

#include <memory>
#include <vector>

#include "engine/core/EventCustom.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationFrame.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/actions/ActionInterval.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
  public:
    // The event announcing a frame with user data.
    static constexpr const char* kFrameDisplayedEventName = "AnimationFrameDisplayedNotification";

    // Autoreleased; null (logged) for a null animation.
    static Animate* create(Animation* animation);

    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation.get(); }
    void setAnimation(Animation* animation) { _animation = animation; }
    // Index of the frame shown last.
    int getCurrentFrameIndex() const { return _currFrameIndex; }

    Animate* clone() const override;
    // The frames (cloned) played last to first, with the same settings.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  protected:
    Animate() = default;
    ~Animate() override;

  private:
    Sprite* targetSprite() const;
    void announce(AnimationFrame* frame);

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    RefPtr<SpriteFrame> _origFrame;
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    RefPtr<Animation> _animation;
    std::unique_ptr<EventCustom> _frameDisplayedEvent;
    AnimationFrame::DisplayedEventInfo _frameDisplayedEventInfo;
};

}  // namespace engine
