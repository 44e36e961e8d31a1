#pragma once
// A frame-by-frame animation: frames in play order, the seconds one delay unit lasts, how
// many times the frames play in one run, and whether the sprite gets its earlier frame back
// when the playing action stops. Animate plays it on a sprite.
//
// Main thread only.

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/AnimationFrame.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref, public Clonable {
  public:
    // No frames, delay per unit 0, one loop, no restore; autoreleased.
    static Animation* create();
    // The frames (retained), delay per unit and loops; autoreleased.
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops = 1);
    // One frame of delay 1 per sprite frame; autoreleased.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);

    // Appends a frame of one delay unit; nothing (logged) for a null frame.
    void addSpriteFrame(SpriteFrame* frame);

    // One loop, in seconds: total delay units × delay per unit.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the frames; the total delay follows them.
    void setFrames(const Vector<AnimationFrame*>& frames);

    // A new animation over the same frame objects, with the same settings.
    Animation* clone() const override;

  protected:
    Animation() = default;
    ~Animation() override = default;

  private:
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 1;
};

}  // namespace engine
